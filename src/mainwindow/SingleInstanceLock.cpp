#include "mainwindow/SingleInstanceLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Who holds the lock, in the lines older copies of the game read: process id, program, host.
void WriteHolder(int fd)
{
    const QString program = QCoreApplication::instance()
                                ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                                : QCoreApplication::applicationName();
    const QByteArray text = QByteArray::number(static_cast<qint64>(::getpid())) + '\n' +
                            program.toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
    // Only for people to read: the kernel's lock is what counts, so a failed write changes nothing.
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written =
            ::pwrite(fd, text.constData(), static_cast<size_t>(text.size()), 0);
    }
}

} // namespace

QString SingleInstanceLock::LockFolder()
{
    const QString overridden = qEnvironmentVariable("DUNSMARROW_LOCK_DIR");
    if (!overridden.isEmpty()) {
        return overridden;
    }
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) {
        return runtime;
    }
    return QDir::tempPath();
}

SingleInstanceLock::SingleInstanceLock(const QString& name)
    : m_path(QDir(LockFolder()).filePath(name + QStringLiteral(".lock")))
{
}

SingleInstanceLock::~SingleInstanceLock()
{
    Leave();
}

bool SingleInstanceLock::TryEnter()
{
    if (Held()) {
        return true;
    }
    m_failure = Failure::None;
    m_detail.clear();
    QDir().mkpath(QFileInfo(m_path).absolutePath()); // a folder that cannot be made fails below
    const QByteArray path = QFile::encodeName(m_path);
    auto folderFails = [this](int error) {
        m_failure = Failure::FolderNotWritable;
        m_detail = SystemReason(error);
        return false;
    };
    auto fileFails = [this](const QString& reason) {
        m_failure = Failure::FileNotUsable;
        m_detail = reason;
        return false;
    };
    // A copy that is leaving removes the file it held. A file opened just before that is no
    // longer the lock once we have locked it, so go again with the file now at the path.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Never through a link: the file is emptied and written once locked.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            const int error = errno;
            if (error == EINTR) {
                continue;
            }
            struct stat present {};
            if (error == ELOOP) {
                return fileFails(QStringLiteral("it is a link"));
            }
            if (::lstat(path.constData(), &present) == 0 && error != EROFS) {
                // The folder is fine: the name is taken by something that cannot be opened.
                return fileFails(S_ISDIR(present.st_mode) ? QStringLiteral("it is a folder")
                                                          : SystemReason(error));
            }
            return folderFails(error);
        }
        int locked = 0;
        do {
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK) {
                m_failure = Failure::HeldByAnotherCopy;
                return false;
            }
            return folderFails(error); // a file system that keeps no locks
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) != 0) {
            const int error = errno;
            ::close(fd);
            return folderFails(error);
        }
        if (!S_ISREG(held.st_mode)) {
            ::close(fd);
            return fileFails(QStringLiteral("it is not a file"));
        }
        if (::lstat(path.constData(), &named) != 0 || !SameFile(held, named)) {
            ::close(fd); // the file was removed or replaced while we locked it
            continue;
        }
        m_fd = fd;
        // A file with another name too (a hard link planted in the folder) is some other file
        // as well: it is locked, but never emptied or written.
        if (held.st_nlink == 1) {
            WriteHolder(fd);
        }
        return true;
    }
    // The file keeps changing under us: other copies are starting and leaving at this moment.
    m_failure = Failure::HeldByAnotherCopy;
    return false;
}

void SingleInstanceLock::Leave()
{
    if (m_fd < 0) {
        return;
    }
    // Removed while still locked, so that a copy that opened it meanwhile sees that it is no
    // longer the lock; a folder that refuses the removal leaves a file that locks nothing.
    const QByteArray path = QFile::encodeName(m_path);
    struct stat held {};
    struct stat named {};
    if (::fstat(m_fd, &held) == 0 && ::lstat(path.constData(), &named) == 0 && SameFile(held, named)) {
        ::unlink(path.constData());
    }
    ::close(m_fd);
    m_fd = -1;
}
