#include "mainwindow/SingleInstanceLock.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <QtGlobal>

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
{
    QDir().mkpath(LockFolder());
    m_file = std::make_unique<QLockFile>(QDir(LockFolder()).filePath(name + QStringLiteral(".lock")));
    // Only a holder that no longer runs gives its lock up: never by age, since a game runs for
    // hours.
    m_file->setStaleLockTime(0);
}

SingleInstanceLock::~SingleInstanceLock()
{
    Leave();
}

bool SingleInstanceLock::TryEnter()
{
    if (!m_held) {
        m_held = m_file->tryLock(0);
    }
    return m_held;
}

void SingleInstanceLock::Leave()
{
    if (m_held) {
        m_file->unlock();
        m_held = false;
    }
}

QString SingleInstanceLock::FilePath() const
{
    return m_file->fileName();
}
