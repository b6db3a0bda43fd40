// dunsmarrow_art: draws and synthesises everything that ships beside the game.
//   dunsmarrow_art pictures <resources folder>
//   dunsmarrow_art portraits <portrait table> <resources folder>
//   dunsmarrow_art sounds <resources folder>
//   dunsmarrow_art help <guide source> <pdf file>
//   dunsmarrow_art sheet <portrait table> <resources folder> <png file>
#include "Art.h"
#include "ArtCommon.h"

#include <QGuiApplication>
#include <cstdio>
#include <exception>

namespace art {

// Writes every fixed picture into folder under the exact file name the game looks for. Pictures
// without a mask go through SavePicture; SaveWithMask takes a second file name for the mask and,
// for the explosion and gunsmoke frames, a colour as well.
void WritePictures(const QString& folder)
{
    SavePicture(Insignia(1), folder, QStringLiteral("infantry_insignia24x13.png"));
    SavePicture(Insignia(2), folder, QStringLiteral("cavalry_insignia24x13.png"));
    SavePicture(Insignia(3), folder, QStringLiteral("artillery_insignia24x13.png"));
    // The array order matters: entry i is drawn by EchelonMark(i + 1), so battalion is 1 and army
    // is 5. The loop count of 5 must match the array's length.
    const char* echelons[] = {"battalion", "brigade", "division", "corps", "army"};
    for (int i = 0; i < 5; ++i) {
        SavePicture(EchelonMark(i + 1), folder, QString::fromLatin1(echelons[i]) + QStringLiteral("_echelon24x13.png"));
    }
    // Both army badges are drawn through the one mask.
    SavePicture(ArmyBadge(Side::Union), folder, QStringLiteral("army-potomac-small.bmp"));
    SaveWithMask(ArmyBadge(Side::Confederate), folder, QStringLiteral("army-northernvirginia-small.bmp"),
                 QStringLiteral("army-northernvirginia-small_mask.bmp"));
    SaveWithMask(DeathMarker(), folder, QStringLiteral("death.bmp"), QStringLiteral("death_mask.bmp"));
    // Frames are numbered from 1, giving names such as explosion1.bmp with explosion1_mask.bmp and
    // gunsmoke3.bmp with gunsmoke3_mask.bmp.
    for (int frame = 1; frame <= 3; ++frame) {
        const QString n = QString::number(frame);
        SaveWithMask(ExplosionFrame(frame), folder, QStringLiteral("explosion") + n + QStringLiteral(".bmp"),
                     QStringLiteral("explosion") + n + QStringLiteral("_mask.bmp"), QColor(60, 50, 45));
        SaveWithMask(GunsmokeFrame(frame), folder, QStringLiteral("gunsmoke") + n + QStringLiteral(".bmp"),
                     QStringLiteral("gunsmoke") + n + QStringLiteral("_mask.bmp"), QColor(200, 200, 200));
    }
    SavePicture(StatusBall(BallColour::Green), folder, QStringLiteral("ballgreen_nomask.png"));
    SavePicture(StatusBall(BallColour::Red), folder, QStringLiteral("ballred_nomask.png"));
    SavePicture(StatusBall(BallColour::Yellow), folder, QStringLiteral("ballyellow_nomask.png"));
    // Only one ball mask file is written, and it is taken from the green ball; no red or yellow
    // mask is produced.
    SavePicture(MaskOf(StatusBall(BallColour::Green)), folder, QStringLiteral("ballmask.png"));
    SavePicture(DeleteIcon(), folder, QStringLiteral("deletebuttonicon.png"));
    SaveWithMask(SmallFlag(Side::Union), folder, QStringLiteral("army-potomac-battleflag_32x20.bmp"),
                 QStringLiteral("army-potomac-battleflag_32x20_mask.bmp"));
    SaveWithMask(SmallFlag(Side::Confederate), folder, QStringLiteral("army-northernvirginia-battleflag_32x20.bmp"),
                 QStringLiteral("army-northernvirginia-battleflag_32x20_mask.bmp"));
    // Pairs each icon kind with the stem of its file names, so "hq" yields hq_icon.jpg and
    // hq_icon_mask.jpg.
    const struct {
        TypeIcon icon;
        const char* name;
    } icons[] = {{TypeIcon::Infantry, "infantry"}, {TypeIcon::Cavalry, "cavalry"}, {TypeIcon::Artillery, "artillery"}, {TypeIcon::Headquarters, "hq"}};
    for (const auto& icon : icons) {
        const QString base = QString::fromLatin1(icon.name) + QStringLiteral("_icon");
        SaveWithMask(UnitTypeIcon(icon.icon), folder, base + QStringLiteral(".jpg"), base + QStringLiteral("_mask.jpg"));
    }
    SaveWithMask(CrossedFlags(128), folder, QStringLiteral("bothflags_128x128.bmp"), QStringLiteral("bothflags_128x128_mask.bmp"));
    // Kept in a local so that the saved picture and its mask come from the same image, without
    // drawing it twice.
    const QImage gears = ControlPanelIcon();
    SavePicture(gears, folder, QStringLiteral("controlpanel.png"));
    SavePicture(MaskOf(gears), folder, QStringLiteral("controlpanelmask.png"));
    SavePicture(OpeningHistory(), folder, QStringLiteral("openinghistory.bmp"));
    // The 230 by 143 size passed here must agree with the size written into the file name.
    SaveWithMask(FlagOnStaff(Side::Union, 230, 143), folder, QStringLiteral("army-potomac-battleflag_230x143.bmp"),
                 QStringLiteral("army-potomac-battleflag_230x143_mask.bmp"));
    SaveWithMask(FlagOnStaff(Side::Confederate, 230, 143), folder, QStringLiteral("army-northernvirginia-battleflag_230x143.bmp"),
                 QStringLiteral("army-northernvirginia-battleflag_230x143_mask.bmp"));
    SavePicture(GameNamePicture(), folder, QStringLiteral("dunsmarrowtext.png"));
    SavePicture(CompassCursor(), folder, QStringLiteral("compass_aim.png"));
    SavePicture(GunSightCursor(), folder, QStringLiteral("artillery_aim.png"));
}

} // namespace art

// Dispatches on the first argument and checks the exact argument count for each command. It
// returns 0 on success, 2 on a usage error and 1 when a writer throws, such as WriteWav failing to
// open or fill its file.
int main(int argc, char** argv)
{
    // The application object is created before any command runs, so Qt's GUI services are ready
    // for the drawing code.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        // value(1) yields an empty string when no command is given, which matches no branch and
        // falls through to the usage message.
        const QString command = args.value(1);
        // The argument count includes the program name, so 3 here means the command plus one
        // folder.
        if (command == QLatin1String("pictures") && args.size() == 3) {
            art::WritePictures(args[2]);
        } else if (command == QLatin1String("portraits") && args.size() == 4) {
            art::WritePortraits(args[2], args[3]);
        } else if (command == QLatin1String("sounds") && args.size() == 3) {
            art::WriteSounds(args[2]);
        } else if (command == QLatin1String("help") && args.size() == 4) {
            art::WriteHelpDocument(args[2], args[3]);
        } else if (command == QLatin1String("sheet") && args.size() == 5) {
            art::WriteContactSheet(args[2], args[3], args[4]);
        } else {
            std::fprintf(stderr, "usage: dunsmarrow_art pictures|portraits|sounds|help|sheet ...\n");
            return 2;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dunsmarrow_art: %s\n", error.what());
        return 1;
    }
    return 0;
}
