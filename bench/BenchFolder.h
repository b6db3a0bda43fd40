#pragma once
// A working copy of the runnable folder for the benchmarks: the database and the key copied,
// the pictures linked, the program's files over it, and (unless asked not to) opened as the
// game's database for the life of the object. The shipped database is never written.

#include "foundation/modDatabase.h"
#include "platform/GameFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

class BenchFolder {
public:
    explicit BenchFolder(bool openDatabase = true)
    {
        const QDir run(QStringLiteral(DUNSMARROW_RUN_DIR));
        const QDir work(m_dir.path());
        QFile::copy(run.filePath(QStringLiteral("game.data")), work.filePath(QStringLiteral("game.data")));
        QFile::setPermissions(work.filePath(QStringLiteral("game.data")), QFile::ReadOwner | QFile::WriteOwner);
        QFile::copy(run.filePath(QStringLiteral("game.key")), work.filePath(QStringLiteral("game.key")));
        QFile::link(run.filePath(QStringLiteral("resources")), work.filePath(QStringLiteral("resources")));
        m_files = std::make_shared<GameFiles>(m_dir.path());
        m_open = openDatabase && modDatabase::OpenGameDatabase(m_files->Folder());
    }
    ~BenchFolder() { modDatabase::CloseGameDatabase(); }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    bool Open() const { return m_open; }
    QString Path() const { return m_dir.path(); }
    const std::shared_ptr<GameFiles>& Files() const { return m_files; }

private:
    QTemporaryDir m_dir;
    std::shared_ptr<GameFiles> m_files;
    bool m_open = false;
};
