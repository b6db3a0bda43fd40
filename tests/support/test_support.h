#pragma once
// Helpers shared by the tests: folders of the build and the sources, and temporary folders.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

class BattleMutex;

namespace testsupport {

// The runnable folder of the build (executable, game.data, game.key, resources/).
QString RunDir();
// The checkout's root folder.
QString SourceDir();
// A file of the runnable folder's resources/ (the game's pictures and sounds).
QString ResourcePath(const QString& name);
// A fingerprint of the file's bytes (SHA-256); empty when the file cannot be read.
QByteArray FileHash(const QString& path);

// Whether some pixel of the area shows the colour `ink` covering at least `share` of it, laid
// over white or over nothing (a see-through layer counts as white). Anti-aliased text seldom
// covers a whole pixel, and how much it covers depends on the face: text is probed this way,
// never for one exact colour.
bool HasInk(const QImage& image, const QRect& area, const QColor& ink, double share = 0.5);

// Whether another thread could take the battle mutex at this moment (this thread holds it or
// nobody does).
bool FreeForOthers(BattleMutex& mutex);

// The window background that map tests set: a map without its picture shows it.
inline const QColor kMapGround(40, 90, 40);

} // namespace testsupport
