// The program as a process: one copy at a time, and the messages and exit status of a start that
// cannot open its game database or set up its battle. Each test runs the executable from a
// folder of its own (a copy of the executable beside a copy of the game's files), so the shipped
// game.data is never written, and keeps its lock file in a folder of its own.
#include "platform/Database.h"
#include "support/BrokenGameData.h"
#include "support/DamagedFile.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

namespace {

// A process exit code is kept modulo 256, so a program that exits with -1 is seen here as 255.
constexpr int kRefusedStatus = 255; // -1 as a process status

class GameFolder {
public:
    // A runnable folder: the executable, game.key, resources/, and game.data unless left out.
    explicit GameFolder(bool withDatabase = true)
    {
        const QString run = testsupport::RunDir();
        const QString exe = QDir(m_dir.path()).filePath(QStringLiteral("dunsmarrow"));
        // The executable is copied into the temporary folder so that each test runs its own copy
        // beside its own files.
        EXPECT_TRUE(QFile::copy(QStringLiteral(DUNSMARROW_EXE), exe));
        // The copy gets the original's permission bits so that it can still be started.
        QFile::setPermissions(exe, QFile::permissions(QStringLiteral(DUNSMARROW_EXE)));
        EXPECT_TRUE(QFile::copy(run + QStringLiteral("/game.key"), Path(QStringLiteral("game.key"))));
        if (withDatabase) {
            EXPECT_TRUE(QFile::copy(run + QStringLiteral("/game.data"), Path(QStringLiteral("game.data"))));
            // The copy of the database becomes readable and writable by its owner alone, whatever
            // the shipped file's mode, so Break and the game can both write to it.
            QFile::setPermissions(Path(QStringLiteral("game.data")), QFile::ReadOwner | QFile::WriteOwner);
        }
        // The resources are linked rather than copied; the game finds them through the link.
        EXPECT_TRUE(QFile::link(run + QStringLiteral("/resources"), Path(QStringLiteral("resources"))));
        // The lock folder is made up front, so a start passes a folder that already exists unless
        // a test hands it another path.
        QDir().mkpath(LockFolder());
    }

    QString Path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    QByteArray DatabaseHash() const { return testsupport::FileHash(Path(QStringLiteral("game.data"))); }

    // Breaks the copy of game.data, opened with the copy of game.key.
    bool Break(const std::function<bool(Database&)>& breakage) const
    {
        QFile keyFile(Path(QStringLiteral("game.key")));
        EXPECT_TRUE(keyFile.open(QIODevice::ReadOnly));
        Database database;
        // The key is the first line of game.key with surrounding whitespace removed, the same key
        // the game reads.
        if (!database.Connect(Path(QStringLiteral("game.data")), keyFile.readLine().trimmed().toStdString())) {
            ADD_FAILURE() << database.ErrorMessage();
            return false;
        }
        // The breakage reports its own success; a false result fails the test with the database's
        // last error attached.
        const bool broken = breakage(database);
        EXPECT_TRUE(broken) << database.ErrorMessage();
        return broken;
    }
    QString LockFolder() const { return Path(QStringLiteral("lock")); }
    QString LockFile() const { return QDir(LockFolder()).filePath(QStringLiteral("DunsmarrowMutex.lock")); }

    // Starts a copy of the game without a player: offscreen, message boxes to standard error.
    std::unique_ptr<QProcess> Start(const QString& lockFolder, const QByteArray& key = {}) const
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("DUNSMARROW_NONINTERACTIVE"), QStringLiteral("1"));
        env.insert(QStringLiteral("DUNSMARROW_LOCK_DIR"), lockFolder);
        // An inherited key is always removed, so the game sees DUNSMARROW_DB_KEY only when the
        // test passes a key that is not empty.
        env.remove(QStringLiteral("DUNSMARROW_DB_KEY"));
        if (!key.isEmpty()) {
            env.insert(QStringLiteral("DUNSMARROW_DB_KEY"), QString::fromUtf8(key));
        }
        process->setProcessEnvironment(env);
        // The working directory is the test folder, which the game opens its files relative to.
        process->setWorkingDirectory(m_dir.path());
        process->start(Path(QStringLiteral("dunsmarrow")), {});
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    }

private:
    QTemporaryDir m_dir;
};

// Waits until the copy has taken the lock: the lock file names its process.
bool WaitForLockHolder(const GameFolder& folder, const QProcess& holder, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    // Polls every 50 ms and gives up early if the holder exits, since a process that has ended can
    // no longer take the lock.
    while (timer.elapsed() < timeoutMs && holder.state() == QProcess::Running) {
        QFile file(folder.LockFile());
        // The first line of the lock file must equal the holder's process ID. A file that is
        // missing or half written simply fails this check until the next poll.
        if (file.open(QIODevice::ReadOnly) && file.readLine().trimmed().toLongLong() == holder.processId()) {
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

void Stop(QProcess& process)
{
    // Killing the process stands in for a crash, which is why the next test can expect a stale
    // lock file to still be there.
    process.kill(); // a copy that dies without closing leaves its lock file behind
    process.waitForFinished(10000);
}

TEST(Program, ASecondCopyIsRefusedWhileOneRunsAndACrashedCopysLockIsTakenOver)
{
    GameFolder folder;
    auto first = folder.Start(folder.LockFolder());
    ASSERT_TRUE(WaitForLockHolder(folder, *first)) << first->readAllStandardError().toStdString();

    // While the first copy holds the lock, a second start in the same folder must exit at once
    // with the refused status and the message.
    auto second = folder.Start(folder.LockFolder());
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), kRefusedStatus);
    EXPECT_TRUE(second->readAllStandardError().contains("Error, another copy of Dunsmarrow is already running!"));
    EXPECT_EQ(first->state(), QProcess::Running) << "the running copy is left alone";

    Stop(*first);
    // The lock file left by the killed copy must still exist. The third start has to take over
    // that stale lock instead of being refused by it.
    ASSERT_TRUE(QFileInfo::exists(folder.LockFile()));
    auto third = folder.Start(folder.LockFolder());
    EXPECT_TRUE(WaitForLockHolder(folder, *third)) << third->readAllStandardError().toStdString();
    Stop(*third);
}

TEST(Program, AGameDatabaseThatCannotBeOpenedEndsTheStart)
{
    struct Case {
        const char* name;
        bool withDatabase;
        QByteArray key;
        const char* cause; // how the player is told what is wrong with which file
    };
    // One case uses a wrong key on a real database and the other has no database at all. Each
    // expects its own cause to be named in the message.
    for (const Case& c : {Case{"wrong key", true, "not-the-key", "cannot be read with the key"},
                          Case{"no game.data", false, {}, "game.data is missing from the folder"}}) {
        SCOPED_TRACE(c.name);
        GameFolder folder(c.withDatabase);
        auto game = folder.Start(folder.LockFolder(), c.key);
        ASSERT_TRUE(game->waitForFinished(20000));
        EXPECT_EQ(game->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(game->exitCode(), kRefusedStatus);
        const QByteArray told = game->readAllStandardError();
        EXPECT_TRUE(told.contains("Dunsmarrow cannot start: ")) << told.toStdString();
        EXPECT_TRUE(told.contains(c.cause)) << told.toStdString();
        // A missing database must not be created by the failed start.
        EXPECT_EQ(QFileInfo::exists(folder.Path(QStringLiteral("game.data"))), c.withDatabase)
            << "a missing database is never created";
        // The lock is released on the way out: the next start takes it.
        auto next = folder.Start(folder.LockFolder(), c.key);
        ASSERT_TRUE(next->waitForFinished(20000));
        // If the failed start had kept the lock, this second start would report "already running";
        // its absence shows the lock was released.
        EXPECT_FALSE(next->readAllStandardError().contains("already running"));
    }
}

TEST(Program, ABattleThatCannotBeSetUpEndsTheStartAndWritesNothing)
{
    // Each scenario from testsupport breaks the database in its own way. The file's hash before
    // and after the start shows the game wrote nothing while refusing.
    for (const testsupport::UnplayableScenario& c : testsupport::UnplayableScenarios()) {
        SCOPED_TRACE(c.name);
        GameFolder folder;
        ASSERT_TRUE(folder.Break(c.breakage));
        const QByteArray before = folder.DatabaseHash();
        auto game = folder.Start(folder.LockFolder());
        ASSERT_TRUE(game->waitForFinished(20000));
        EXPECT_EQ(game->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(game->exitCode(), kRefusedStatus);
        const QByteArray said = game->readAllStandardError();
        EXPECT_TRUE(said.contains(QByteArray("The battle could not be set up: ") + c.says)) << said.toStdString();
        EXPECT_EQ(folder.DatabaseHash(), before) << "nothing is written";
    }
}

TEST(Program, ADamagedPageOfTheScenarioEndsTheStart)
{
    GameFolder folder;
    int page = 0;
    // Break is used here only to open the database and look up the first page of the Orders table.
    // A page number above 0 means it was found, and the damage is then done to the raw file.
    ASSERT_TRUE(folder.Break([&page](Database& database) {
        page = testsupport::RootPage(database, "Orders");
        return page > 0;
    }));
    ASSERT_TRUE(testsupport::DamagePage(folder.Path(QStringLiteral("game.data")), page));
    auto game = folder.Start(folder.LockFolder());
    ASSERT_TRUE(game->waitForFinished(20000));
    EXPECT_EQ(game->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(game->exitCode(), kRefusedStatus);
    const QByteArray said = game->readAllStandardError();
    EXPECT_TRUE(said.contains("The battle could not be set up: the table Orders cannot be read. "
                              "game.data is damaged."))
        << said.toStdString();
}

TEST(Program, ARowThatCannotBeUsedIsReportedAndTheGameGoesOn)
{
    GameFolder folder;
    // A single bad row, here a negative Men value for one unit, must be reported while the battle
    // still starts.
    ASSERT_TRUE(folder.Break(testsupport::Sql("UPDATE InitialUnits SET Men = -5000 WHERE ID = 1790;")));
    auto game = folder.Start(folder.LockFolder());
    QByteArray said;
    QElapsedTimer timer;
    timer.start();
    // Standard error is gathered in pieces until the report appears, the game exits, or 20 s pass,
    // because the game keeps running and never closes the stream.
    while (timer.elapsed() < 20000 && game->state() == QProcess::Running && !said.contains("Men is -5000")) {
        game->waitForReadyRead(200);
        said += game->readAllStandardError();
    }
    EXPECT_TRUE(said.contains("A row of the scenario cannot be used and is left out of the battle:\n"
                              "InitialUnits, unit 1790 (Horse Artillery Brigade): Men is -5000; it must be 0 or more."))
        << said.toStdString();
    // The game must still be running a second later, showing the bad row did not end it.
    EXPECT_FALSE(game->waitForFinished(1000)) << "the game runs on";
    Stop(*game);
}

TEST(Program, ALockFolderThatCannotBeWrittenIsNamedAndTheDatabaseIsLeftAlone)
{
    GameFolder folder;
    // A plain file named not-a-folder makes any lock folder beneath it impossible to create, so
    // the lock step fails before any other check.
    QFile blocker(folder.Path(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString lockFolder = folder.Path(QStringLiteral("not-a-folder/lock"));
    QFile data(folder.Path(QStringLiteral("game.data")));
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    // The database's bytes are kept so that the end of the test can show the refused start left
    // them unchanged.
    const QByteArray before = data.readAll();
    data.close();

    auto game = folder.Start(lockFolder);
    ASSERT_TRUE(game->waitForFinished(20000));
    EXPECT_EQ(game->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(game->exitCode(), kRefusedStatus);
    const QString shown = QString::fromLocal8Bit(game->readAllStandardError());
    EXPECT_TRUE(shown.contains(QStringLiteral("cannot be written"))) << shown.toStdString();
    // The message must name the lock folder in the platform's own path separators, and must not be
    // mistaken for another copy running.
    EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(lockFolder))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("already running"))) << shown.toStdString();
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    EXPECT_EQ(data.readAll(), before);
}

// The database key beside the program is its owner's alone, and the copies tests and tools make
// of it (with QFile::copy) stay so.
TEST(Program, TheKeyFileIsReadableByItsOwnerAlone)
{
    // The owner must hold both read and write, and group and others must hold neither.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther;
    const QString shipped = testsupport::RunDir() + QStringLiteral("/game.key");
    GameFolder folder;
    // The shipped key and the copy GameFolder makes with QFile::copy are both checked.
    for (const QString& key : {shipped, folder.Path(QStringLiteral("game.key"))}) {
        SCOPED_TRACE(key.toStdString());
        const QFileDevice::Permissions permissions = QFile::permissions(key);
        EXPECT_EQ(permissions & ownerOnly, ownerOnly);
        EXPECT_EQ(permissions & others, QFileDevice::Permissions());
    }
}

#ifdef DUNSMARROW_RUNNER
// The headless runner refuses an option value it cannot read whole, with its usage and a failing
// status, before any battle is fought.
TEST(HeadlessRunner, MalformedNumbersAreRefused)
{
    // Each entry is either a value the runner cannot read whole, a number out of range, a missing
    // value, or an option it does not know.
    const std::vector<QStringList> refused = {
        {"--seed", "abc"},   {"--seed", "-1"},  {"--seed", "12x"},
        {"--seed", ""},      {"--seed", "18446744073709551616"},
        {"--speed", "0"},    {"--speed", "61"}, {"--speed", " 5"}, {"--speed", "5.5"},
        {"--side", "3"},     {"--side", "one"}, {"--days", "0"},   {"--days", "3days"},
        {"--days", "99999999999"}, {"--seed"},  {"--colour", "blue"},
    };
    for (const QStringList& arguments : refused) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcess runner;
        runner.start(QStringLiteral(DUNSMARROW_RUNNER), arguments);
        ASSERT_TRUE(runner.waitForFinished(20000));
        EXPECT_EQ(runner.exitStatus(), QProcess::NormalExit);
        // Every refusal must exit normally with status 2 and print the usage text.
        EXPECT_EQ(runner.exitCode(), 2);
        EXPECT_TRUE(runner.readAllStandardError().contains("usage: dunsmarrow_runner"));
        // The absence of "headless battle" on standard output shows no battle was started.
        EXPECT_FALSE(runner.readAllStandardOutput().contains("headless battle")) << "no battle was fought";
    }
}
#endif

} // namespace
