#pragma once
// Helpers shared by the tests: folders of the build and the sources, and temporary folders.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// The runnable folder of the build (executable, game.data, game.key, resources/).
QString RunDir();
// The checkout's root folder.
QString SourceDir();
// A file of the runnable folder's resources/ (the game's pictures and sounds).
QString ResourcePath(const QString& name);
// A fingerprint of the file's bytes (SHA-256); empty when the file cannot be read.
QByteArray FileHash(const QString& path);

} // namespace testsupport
