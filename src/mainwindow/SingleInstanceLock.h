#pragma once
// The system-wide lock "DunsmarrowMutex" that keeps a second copy of the game from running.
// It is a lock file in the user's runtime folder (DUNSMARROW_LOCK_DIR overrides the folder, so
// that tests do not collide with a game in play). The holder keeps an OS lock on the file; the
// lock of a copy that crashed is taken over at the next start.

#include <QString>
#include <memory>

class QLockFile;

class SingleInstanceLock {
public:
    explicit SingleInstanceLock(const QString& name = QStringLiteral("DunsmarrowMutex"));
    ~SingleInstanceLock();

    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // Takes the lock without waiting; false when another copy holds it.
    bool TryEnter();
    // Releases the lock when held.
    void Leave();
    bool Held() const { return m_held; }
    QString FilePath() const;

    // The folder of the lock file: DUNSMARROW_LOCK_DIR, else the user's runtime folder, else the
    // temporary folder.
    static QString LockFolder();

private:
    std::unique_ptr<QLockFile> m_file;
    bool m_held = false;
};
