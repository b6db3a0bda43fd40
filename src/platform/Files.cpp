/*
 * Works out the application folder. A folder set under the mutex takes precedence; otherwise the
 * folder is Qt's application directory, or the current directory when no QCoreApplication exists.
 */
#include "platform/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <mutex>

namespace {

std::mutex g_folderMutex;
QString g_override;

} // namespace

QString AppFolder()
{
    {
        // The inner scope releases the mutex before the Qt calls.
        std::lock_guard<std::mutex> guard(g_folderMutex);
        if (!g_override.isEmpty()) {
            return g_override;
        }
    }
    if (QCoreApplication::instance() != nullptr) {
        return QCoreApplication::applicationDirPath();
    }
    return QDir::currentPath();
}

void SetAppFolder(const QString& folder)
{
    std::lock_guard<std::mutex> guard(g_folderMutex);
    g_override = folder;
    // Trailing slashes are stripped, but a lone "/" is kept.
    while (g_override.size() > 1 && g_override.endsWith(QLatin1Char('/'))) {
        g_override.chop(1);
    }
}

QString ResourcesFolder() { return AppFolder() + QStringLiteral("/resources"); }

bool FileExists(const QString& path) { return !path.isEmpty() && QFileInfo::exists(path); }
