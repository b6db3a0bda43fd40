#pragma once
// The pictures, sounds and documents of the game, each drawn by a function of the art tool.

#include <QImage>
#include <QString>
#include <vector>

namespace art {

enum class Side { Union, Confederate };

// Flags (Flags.cpp).
// The flag's pattern, flat, filling the whole picture: the Union's national colours of 34 stars,
// the Confederate army's battle flag (a red field, a blue saltire edged in white, 13 stars).
QImage FlatFlag(Side side, int width, int height, bool border);
// A flag of the side waving on its staff, transparent around it.
QImage FlagOnStaff(Side side, int width, int height);
// The 32 x 20 flag of the side summaries and the unit list.
QImage SmallFlag(Side side);
// The 16 x 10 badge of a headquarters on the map: a little flag on its staff.
QImage ArmyBadge(Side side);
// Both flags crossed on their staffs.
QImage CrossedFlags(int size);

// Map marks (Marks.cpp): 24 x 13 marks in white on transparency, drawn into the 20 x 20 unit
// picture; the visible part is the left 20 columns (and the upper 10 rows for the insignia).
QImage Insignia(int type);      // 1 infantry, 2 cavalry, 3 artillery
QImage EchelonMark(int echelon); // 1 battalion to 5 army
QImage DeathMarker();           // 18 x 18

// Animations (Effects.cpp): three frames each.
QImage ExplosionFrame(int frame); // 32 x 32
QImage GunsmokeFrame(int frame);  // 24 x 24

// Icons (Icons.cpp).
enum class BallColour { Green, Red, Yellow };
QImage StatusBall(BallColour colour); // 17 x 17
QImage DeleteIcon();                  // 16 x 16
enum class TypeIcon { Infantry, Cavalry, Artillery, Headquarters };
QImage UnitTypeIcon(TypeIcon icon);
QImage ControlPanelIcon();            // 48 x 48
QImage CompassCursor();               // 32 x 32, hot spot at the centre (16, 16)
QImage GunSightCursor();              // 32 x 32, hot spot at the centre (16, 16)

// Scenes (Scenes.cpp).
QImage GameNamePicture();   // 260 x 43
QImage OpeningHistory();    // 324 x 365

// Portraits (Portraits.cpp).
struct PortraitEntry {
    QString displayName;
    QString fileName; // "<LETTERS>.BMP" or "UNDEFINED.BMP"
    int side = 0;     // 1 Union, 2 Confederate, 0 when the table does not say
};
// The portrait table: one line per commander, the display name, a tab and the file name, with
// an optional third column giving the side; the first two lines are the Union and the
// Confederate army commanders. Blank lines and lines beginning with '#' are skipped.
std::vector<PortraitEntry> ReadPortraitTable(const QString& path);
QImage PortraitMask();                                  // 70 x 80
QImage Portrait(const QString& displayName, int side);  // 70 x 80
QImage PlaceholderPortrait();                           // 70 x 80
QImage LargePortrait(const QString& displayName, int side); // 237 x 255

// Writers of each group of files (main.cpp runs them).
void WritePictures(const QString& folder);
void WritePortraits(const QString& tablePath, const QString& folder);
void WriteSounds(const QString& folder);
void WriteHelpDocument(const QString& sourcePath, const QString& pdfPath);
void WriteContactSheet(const QString& tablePath, const QString& folder, const QString& outputPath);

} // namespace art
