#pragma once
// A runnable folder of the test's own: copies of the shipped "game.data" and "game.key" beside a
// link to the shipped pictures, opened as the game database, with the program's files over it
// for the windows and the battlefield under test. The shipped database is never written.

#include "foundation/modDatabase.h"
#include "platform/GameFiles.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

class GameFolder {
public:
    GameFolder()
    {
        const QString run = testsupport::RunDir();
        EXPECT_TRUE(QFile::copy(run + QStringLiteral("/game.data"), Path(QStringLiteral("game.data"))));
        QFile::setPermissions(Path(QStringLiteral("game.data")), QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_TRUE(QFile::copy(run + QStringLiteral("/game.key"), Path(QStringLiteral("game.key"))));
        EXPECT_TRUE(QFile::link(run + QStringLiteral("/resources"), Path(QStringLiteral("resources"))));
        m_files = std::make_shared<GameFiles>(m_dir.path());
        m_open = modDatabase::OpenGameDatabase(m_files->Folder());
        EXPECT_TRUE(m_open) << "the shipped game.data opens with game.key";
    }
    ~GameFolder() { modDatabase::CloseGameDatabase(); }
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    bool Open() const { return m_open; }
    QString Path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    // The program's files over the folder.
    const std::shared_ptr<GameFiles>& Files() const { return m_files; }

private:
    QTemporaryDir m_dir;
    std::shared_ptr<GameFiles> m_files;
    bool m_open = false;
};
