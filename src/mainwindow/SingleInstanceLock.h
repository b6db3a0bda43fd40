#pragma once
// The system-wide lock "DunsmarrowMutex" that keeps a second copy of the game from running.
// It is a lock file in the user's runtime folder (DUNSMARROW_LOCK_DIR overrides the folder, so
// that tests do not collide with a game in play).
//
// The holder keeps the kernel's exclusive lock (flock) on the file for as long as it runs. The
// kernel lets go of it when the holder ends in whatever way, a crash or kill -9 included, so the
// lock is held exactly while its holder lives: never given up by age (a game runs for hours),
// and never kept by a file that a dead copy left behind, whatever that file holds (nothing, a
// half-written line, another host's name). The file's text (process id, program, host) is only
// there for people and older copies of the game to read; it is written only into a plain file
// with no other name, so that a link planted in the lock's folder never has its target emptied.

#include <QString>

class SingleInstanceLock {
public:
    // Why TryEnter did not take the lock.
    enum class Failure {
        None,
        HeldByAnotherCopy, // a running copy holds it
        FolderNotWritable, // the lock file cannot be made in its folder
        FileNotUsable,     // the lock file's name is taken by something that cannot be the lock:
                           // a folder, a link, a file that may not be written
    };

    explicit SingleInstanceLock(const QString& name = QStringLiteral("DunsmarrowMutex"));
    ~SingleInstanceLock();

    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // Takes the lock without waiting; false when it could not, with LastFailure() saying why.
    bool TryEnter();
    // Releases the lock when held.
    void Leave();
    bool Held() const { return m_fd >= 0; }
    Failure LastFailure() const { return m_failure; }
    // The system's reason when the folder or the file could not be used (empty otherwise).
    QString FailureDetail() const { return m_detail; }
    QString FilePath() const { return m_path; }

    // The folder of the lock file: DUNSMARROW_LOCK_DIR, else the user's runtime folder, else the
    // temporary folder.
    static QString LockFolder();

private:
    QString m_path;
    int m_fd = -1;
    Failure m_failure = Failure::None;
    QString m_detail;
};
