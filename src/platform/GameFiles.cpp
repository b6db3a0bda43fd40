/*
 * Fixes the folder and resources path of a GameFiles object at construction; neither changes
 * afterwards.
 */
#include "platform/GameFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString WithoutTrailingSeparators(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    return folder;
}

} // namespace

GameFiles::GameFiles() : GameFiles(QString()) {}

// m_resources is built from m_folder, which works only because m_folder is declared first and is
// therefore initialised first.
GameFiles::GameFiles(const QString& folder)
    : m_folder(folder.isEmpty() ? ExecutableFolder() : WithoutTrailingSeparators(folder)),
      m_resources(m_folder + QStringLiteral("/resources"))
{
}

GameFiles::~GameFiles()
{
    // Joins any read-ahead threads before the cache members are destroyed.
    FinishReadingAhead();
}

QString GameFiles::ExecutableFolder()
{
    if (QCoreApplication::instance() != nullptr) {
        return QCoreApplication::applicationDirPath();
    }
    return QDir::currentPath();
}

QString GameFiles::ResourcePath(const QString& fileName) const
{
    return m_resources + QLatin1Char('/') + fileName;
}

bool FileExists(const QString& path) { return !path.isEmpty() && QFileInfo::exists(path); }
