// The lock that keeps a second copy of the game from running: only a running holder keeps the
// next copy out, whatever a lock file left behind holds; a folder that cannot be written is
// told apart from a running copy, and the player is told which folder, or which file when the
// file is what stands in the way; a link at the lock's name never has its target written.
#include "mainwindow/Application.h"
#include "mainwindow/SingleInstanceLock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Failure = SingleInstanceLock::Failure;

// Points the lock at a folder of the test's own while it lives.
class LockFolderOverride {
public:
    explicit LockFolderOverride(const QString& folder)
        : m_had(qEnvironmentVariableIsSet("DUNSMARROW_LOCK_DIR")),
          m_previous(qgetenv("DUNSMARROW_LOCK_DIR"))
    {
        qputenv("DUNSMARROW_LOCK_DIR", folder.toLocal8Bit());
    }
    ~LockFolderOverride()
    {
        if (m_had) {
            qputenv("DUNSMARROW_LOCK_DIR", m_previous);
        } else {
            qunsetenv("DUNSMARROW_LOCK_DIR");
        }
    }

private:
    bool m_had;
    QByteArray m_previous;
};

void WriteFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// The id of a process that has ended.
qint64 DeadProcessId()
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(SingleInstanceLock, OnlyARunningHolderKeepsTheNextCopyOut)
{
    // What stands in the lock's place before the copy starts. It returns whatever must stay
    // alive while the copy tries (a holder), or nothing.
    using Setup = std::function<std::shared_ptr<void>(const QString& folder, const QString& file)>;
    struct Case {
        const char* name;
        Setup setup;
        Failure expected;
        bool needsOrdinaryUser; // the superuser writes into any folder
    };
    const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid()));
    const Case cases[] = {
        {"no lock file", [](const QString&, const QString&) { return nullptr; }, Failure::None, false},
        {"an empty lock file",
         [](const QString&, const QString& file) {
             WriteFile(file, {});
             return nullptr;
         },
         Failure::None, false},
        {"a lock file of garbage",
         [](const QString&, const QString& file) {
             WriteFile(file, QByteArray("\x01\xff not a process\n\n\n", 20));
             return nullptr;
         },
         Failure::None, false},
        {"a lock file naming another host",
         [pid](const QString&, const QString& file) {
             WriteFile(file, pid + "\ndunsmarrow\nsome-other-host\n");
             return nullptr;
         },
         Failure::None, false},
        {"the lock file of a copy that has ended",
         [](const QString&, const QString& file) {
             WriteFile(file, QByteArray::number(DeadProcessId()) + "\ndunsmarrow\n" +
                                 QSysInfo::machineHostName().toUtf8() + "\n");
             return nullptr;
         },
         Failure::None, false},
        {"a running copy holds it",
         [](const QString&, const QString&) {
             auto holder = std::make_shared<SingleInstanceLock>();
             EXPECT_TRUE(holder->TryEnter());
             return std::static_pointer_cast<void>(holder);
         },
         Failure::HeldByAnotherCopy, false},
        {"an older copy holds it with its own kind of lock file",
         [](const QString&, const QString& file) {
             auto holder = std::make_shared<QLockFile>(file);
             holder->setStaleLockTime(0);
             EXPECT_TRUE(holder->tryLock(0));
             return std::static_pointer_cast<void>(holder);
         },
         Failure::HeldByAnotherCopy, false},
        {"the folder's place is taken by a file",
         [](const QString& folder, const QString&) {
             WriteFile(folder, "not a folder");
             return nullptr;
         },
         Failure::FolderNotWritable, false},
        {"a folder at the lock file's name",
         [](const QString&, const QString& file) {
             QDir().mkpath(file);
             return nullptr;
         },
         Failure::FileNotUsable, false},
        {"a link at the lock file's name",
         [](const QString& folder, const QString& file) {
             WriteFile(QDir(folder).filePath(QStringLiteral("elsewhere")), "kept");
             QFile::link(QDir(folder).filePath(QStringLiteral("elsewhere")), file);
             return nullptr;
         },
         Failure::FileNotUsable, false},
        {"a lock file the player may not write",
         [](const QString&, const QString& file) {
             WriteFile(file, {});
             QFile::setPermissions(file, QFile::ReadOwner);
             return nullptr;
         },
         Failure::FileNotUsable, true},
        {"a read-only folder",
         [](const QString& folder, const QString&) {
             QDir().mkpath(folder);
             QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
             return nullptr;
         },
         Failure::FolderNotWritable, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsOrdinaryUser && ::geteuid() == 0) {
            continue;
        }
        QTemporaryDir temp;
        const QString folder = temp.filePath(QStringLiteral("locks"));
        const QString file = QDir(folder).filePath(QStringLiteral("DunsmarrowMutex.lock"));
        LockFolderOverride where(folder);
        if (c.expected != Failure::FolderNotWritable) {
            QDir().mkpath(folder);
        }
        const std::shared_ptr<void> holder = c.setup(folder, file);

        SingleInstanceLock lock;
        EXPECT_EQ(lock.FilePath(), file);
        EXPECT_EQ(lock.TryEnter(), c.expected == Failure::None);
        EXPECT_EQ(lock.LastFailure(), c.expected);
        const QString message = Application::LockRefusal(lock);
        if (c.expected == Failure::None) {
            EXPECT_TRUE(lock.Held());
            QFile written(file);
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            EXPECT_EQ(written.readLine().trimmed(), pid) << "the file names its holder";
            // Given up on leaving, the lock is free for the next copy.
            lock.Leave();
            EXPECT_FALSE(QFile::exists(file));
            SingleInstanceLock next;
            EXPECT_TRUE(next.TryEnter());
        } else if (c.expected == Failure::HeldByAnotherCopy) {
            EXPECT_EQ(message, QStringLiteral("Error, another copy of Dunsmarrow is already running!"));
            EXPECT_TRUE(QFile::exists(file)) << "the holder's file is left alone";
        } else if (c.expected == Failure::FileNotUsable) {
            // The file is what the player must see to, not its folder.
            EXPECT_TRUE(message.contains(QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(file))))
                << message.toStdString();
            EXPECT_TRUE(message.contains(QStringLiteral("that file cannot be used"))) << message.toStdString();
            EXPECT_FALSE(lock.FailureDetail().isEmpty());
        } else {
            EXPECT_TRUE(message.contains(QDir::toNativeSeparators(folder))) << message.toStdString();
            EXPECT_TRUE(message.contains(QStringLiteral("cannot be written"))) << message.toStdString();
            EXPECT_FALSE(lock.FailureDetail().isEmpty());
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }
}

TEST(SingleInstanceLock, AHardLinkAtTheLockFilesNameKeepsItsTargetAsItWas)
{
    // A file of the player's, linked under the lock's name by someone else: the lock works, and
    // the file is neither emptied nor written.
    QTemporaryDir temp;
    const QString target = temp.filePath(QStringLiteral("journal.txt"));
    const QString folder = temp.filePath(QStringLiteral("locks"));
    ASSERT_TRUE(QDir().mkpath(folder));
    WriteFile(target, "Dear diary\n");
    LockFolderOverride where(folder);
    SingleInstanceLock lock;
    ASSERT_EQ(::link(QFile::encodeName(target).constData(), QFile::encodeName(lock.FilePath()).constData()), 0);

    EXPECT_TRUE(lock.TryEnter());
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("Dear diary\n"));
    SingleInstanceLock second;
    EXPECT_FALSE(second.TryEnter()) << "the lock is held all the same";
    lock.Leave();
    EXPECT_TRUE(QFile::exists(target));
}

TEST(SingleInstanceLock, ALiveHolderKeepsItsLockUntilItLeaves)
{
    QTemporaryDir temp;
    LockFolderOverride where(temp.path());
    SingleInstanceLock first;
    ASSERT_TRUE(first.TryEnter());
    EXPECT_TRUE(first.TryEnter()) << "entering again while holding it";
    {
        SingleInstanceLock second;
        EXPECT_FALSE(second.TryEnter());
        EXPECT_EQ(second.LastFailure(), Failure::HeldByAnotherCopy);
    } // a refused copy takes nothing away from the holder
    SingleInstanceLock third;
    EXPECT_FALSE(third.TryEnter());
    first.Leave();
    EXPECT_TRUE(third.TryEnter());
}

} // namespace
