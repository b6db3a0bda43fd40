#pragma once
// A working copy of the runnable folder for the benchmarks: the database and the key copied,
// the pictures linked, made the application's folder and (unless asked not to) opened as the
// game's database for the life of the object. The shipped database is never written.

#include "foundation/modDatabase.h"
#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
        SetAppFolder(m_dir.path());
        m_open = openDatabase && modDatabase::OpenGameDatabase();
    }
    ~BenchFolder()
    {
        modDatabase::CloseGameDatabase();
        SetAppFolder(QString());
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    bool Open() const { return m_open; }
    QString Path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    bool m_open = false;
};
