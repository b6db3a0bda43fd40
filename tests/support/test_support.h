#pragma once
// Helpers shared by the tests: folders of the build and the sources, and temporary folders.

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// The runnable folder of the build (executable, game.data, game.key, resources/).
QString RunDir();
// The checkout's root folder.
QString SourceDir();
// A file of the runnable folder's resources/ (the game's pictures and sounds).
QString ResourcePath(const QString& name);

} // namespace testsupport
