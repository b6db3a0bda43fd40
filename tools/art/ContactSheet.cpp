// The contact sheet: every picture of the resources folder at its own size, through its mask,
// with its file name, and the unit pictures as the map composes them.
#include "Art.h"
#include "ArtCommon.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <stdexcept>

namespace art {

namespace {

// One picture to show: the file to load and, when not empty, the file whose grey levels become its
// transparency.
struct Item {
    QString file;
    QString mask;
};

// A headed group of items, laid out left to right and wrapped into rows by the sheet's layout.
struct Section {
    QString title;
    std::vector<Item> items;
};

// Any unreadable file throws, so a single missing resource stops the whole sheet rather than
// leaving a gap.
QImage Load(const QString& folder, const QString& file)
{
    QImage image(folder + QLatin1Char('/') + file);
    if (image.isNull()) {
        throw std::runtime_error("the contact sheet cannot read " + file.toStdString());
    }
    return image;
}

// Mask grey g becomes alpha 255 - g, so black is opaque and white is clear; for example grey 64
// gives alpha 191. Only the area the picture and mask share is changed, and the rest keeps the
// alpha from the ARGB32 conversion.
QImage Masked(const QString& folder, const Item& item)
{
    QImage picture = Load(folder, item.file).convertToFormat(QImage::Format_ARGB32);
    if (item.mask.isEmpty()) {
        return picture;
    }
    const QImage mask = Load(folder, item.mask).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < picture.height() && y < mask.height(); ++y) {
        for (int x = 0; x < picture.width() && x < mask.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            picture.setPixel(x, y, qRgba(qRed(c), qGreen(c), qBlue(c), 255 - qGray(mask.pixel(x, y))));
        }
    }
    return picture;
}

// A unit's map picture made as the game makes it: the side's fill, the echelon mark at (0, 0),
// the insignia or the army badge below, a white outline.
QImage UnitTile(const QString& folder, bool unionSide, int type, int echelon)
{
    // A 20 x 20 tile filled blue for the Union and grey for the other side, before any mark is
    // drawn on it.
    QImage tile(20, 20, QImage::Format_ARGB32_Premultiplied);
    tile.fill(unionSide ? QColor(0, 0, 255) : QColor(76, 76, 76));
    QPainter p(&tile);
    const char* echelons[] = {"battalion", "brigade", "division", "corps", "army"};
    // `echelon` must be 1 to 5 and `type` 1 to 3 or 100, since both index fixed arrays with no
    // check.
    p.drawImage(0, 0, Load(folder, QString::fromLatin1(echelons[echelon - 1]) + QStringLiteral("_echelon24x13.png")));
    if (type == 100) {
        // Either side's badge is drawn through the same mask file and placed at (2, 10), inside
        // the outline.
        const QString badge = unionSide ? QStringLiteral("army-potomac-small.bmp") : QStringLiteral("army-northernvirginia-small.bmp");
        p.drawImage(2, 10, Masked(folder, {badge, QStringLiteral("army-northernvirginia-small_mask.bmp")}));
    } else {
        const char* types[] = {"infantry", "cavalry", "artillery"};
        p.drawImage(0, 10, Load(folder, QString::fromLatin1(types[type - 1]) + QStringLiteral("_insignia24x13.png")));
    }
    p.setPen(Qt::white);
    p.setBrush(Qt::NoBrush);
    // With a one-pixel pen, the rectangle 0..19 traces the tile's outermost ring of pixels.
    p.drawRect(0, 0, 19, 19);
    return tile;
}

} // namespace

// Gathers the sections, measures the sheet with a layout pass that draws nothing, then draws the
// same layout and saves it.
void WriteContactSheet(const QString& tablePath, const QString& folder, const QString& outputPath)
{
    std::vector<Section> sections;
    sections.push_back({QStringLiteral("Map marks (24 x 13) and badges"), {
        {QStringLiteral("infantry_insignia24x13.png"), {}}, {QStringLiteral("cavalry_insignia24x13.png"), {}},
        {QStringLiteral("artillery_insignia24x13.png"), {}}, {QStringLiteral("battalion_echelon24x13.png"), {}},
        {QStringLiteral("brigade_echelon24x13.png"), {}}, {QStringLiteral("division_echelon24x13.png"), {}},
        {QStringLiteral("corps_echelon24x13.png"), {}}, {QStringLiteral("army_echelon24x13.png"), {}},
        {QStringLiteral("army-potomac-small.bmp"), QStringLiteral("army-northernvirginia-small_mask.bmp")},
        {QStringLiteral("army-northernvirginia-small.bmp"), QStringLiteral("army-northernvirginia-small_mask.bmp")},
        {QStringLiteral("death.bmp"), QStringLiteral("death_mask.bmp")}}});
    // Three frames of each effect, each one paired with the mask of the same base name.
    Section effects{QStringLiteral("Explosion and gun smoke"), {}};
    for (const char* kind : {"explosion", "gunsmoke"}) {
        for (int i = 1; i <= 3; ++i) {
            const QString base = QString::fromLatin1(kind) + QString::number(i);
            effects.items.push_back({base + QStringLiteral(".bmp"), base + QStringLiteral("_mask.bmp")});
        }
    }
    sections.push_back(effects);
    sections.push_back({QStringLiteral("Flags, icons, balls and cursors"), {
        {QStringLiteral("army-potomac-battleflag_32x20.bmp"), QStringLiteral("army-potomac-battleflag_32x20_mask.bmp")},
        {QStringLiteral("army-northernvirginia-battleflag_32x20.bmp"), QStringLiteral("army-northernvirginia-battleflag_32x20_mask.bmp")},
        {QStringLiteral("infantry_icon.jpg"), QStringLiteral("infantry_icon_mask.jpg")},
        {QStringLiteral("cavalry_icon.jpg"), QStringLiteral("cavalry_icon_mask.jpg")},
        {QStringLiteral("artillery_icon.jpg"), QStringLiteral("artillery_icon_mask.jpg")},
        {QStringLiteral("hq_icon.jpg"), QStringLiteral("hq_icon_mask.jpg")},
        {QStringLiteral("ballgreen_nomask.png"), QStringLiteral("ballmask.png")},
        {QStringLiteral("ballred_nomask.png"), QStringLiteral("ballmask.png")},
        {QStringLiteral("ballyellow_nomask.png"), QStringLiteral("ballmask.png")},
        {QStringLiteral("deletebuttonicon.png"), {}},
        {QStringLiteral("controlpanel.png"), QStringLiteral("controlpanelmask.png")},
        {QStringLiteral("compass_aim.png"), {}}, {QStringLiteral("artillery_aim.png"), {}}}});
    sections.push_back({QStringLiteral("Splash screen and about box"), {
        {QStringLiteral("dunsmarrowtext.png"), {}},
        {QStringLiteral("bothflags_128x128.bmp"), QStringLiteral("bothflags_128x128_mask.bmp")},
        {QStringLiteral("army-potomac-battleflag_230x143.bmp"), QStringLiteral("army-potomac-battleflag_230x143_mask.bmp")},
        {QStringLiteral("army-northernvirginia-battleflag_230x143.bmp"), QStringLiteral("army-northernvirginia-battleflag_230x143_mask.bmp")},
        {QStringLiteral("union_commander_237x255.png"), {}},
        {QStringLiteral("openinghistory.bmp"), {}},
        {QStringLiteral("confederate_commander_237x255.png"), {}}}});
    // UNDEFINED.BMP comes first, then each other portrait file in table order, once only, however
    // often the table repeats it.
    Section portraits{QStringLiteral("Portraits (70 x 80, through MASK.BMP)"), {{QStringLiteral("UNDEFINED.BMP"), QStringLiteral("MASK.BMP")}}};
    QStringList seen;
    for (const PortraitEntry& entry : ReadPortraitTable(tablePath)) {
        if (entry.fileName != QLatin1String("UNDEFINED.BMP") && !seen.contains(entry.fileName)) {
            seen << entry.fileName;
            portraits.items.push_back({entry.fileName, QStringLiteral("MASK.BMP")});
        }
    }
    sections.push_back(portraits);

    const int width = 1000;
    const int margin = 12;
    const QFont label = SansFont(9);
    const QFont heading = SansFont(13, true);
    const QFontMetrics labelMetrics(label);
    // Lay out first to learn the height, then draw.
    const auto layout = [&](QPainter* p) {
        int y = margin;
        const auto title = [&](const QString& text) {
            if (p) {
                p->setFont(heading);
                p->setPen(QColor(50, 40, 30));
                p->drawText(margin, y + 14, text);
            }
            // A heading takes 22 pixels, with its baseline 14 below the top.
            y += 22;
        };
        title(QStringLiteral("Unit pictures as the map composes them (Union, Confederate)"));
        int x = margin;
        for (const bool side : {true, false}) {
            for (int type : {1, 2, 3, 100}) {
                for (int echelon = 1; echelon <= 5; ++echelon) {
                    // Army badges (type 100) go only with echelons 3 to 5 and the branch insignia
                    // only with 1 and 2: 9 tiles a side and 18 in all.
                    if ((type == 100) != (echelon >= 3)) {
                        continue;
                    }
                    if (p) {
                        // A doubled 40 x 40 copy, then the tile at its own size, whose bottom
                        // lines up with the copy's at y + 40.
                        p->drawImage(x, y, UnitTile(folder, side, type, echelon).scaled(40, 40));
                        p->drawImage(x + 44, y + 20, UnitTile(folder, side, type, echelon));
                    }
                    x += 72;
                    // Tiles take 72 pixels each from x = 12, so 13 fit on the first row (the last
                    // at 876) and 5 go on the second, 48 below.
                    if (x + 72 > width) {
                        x = margin;
                        y += 48;
                    }
                }
            }
        }
        // Moves past the last row of tiles, 40 high, plus a small gap.
        y += 52;
        for (const Section& section : sections) {
            title(section.title);
            int rowHeight = 0;
            x = margin;
            for (const Item& item : section.items) {
                // Each picture is loaded in both passes, once to measure it and once to draw it.
                const QImage image = Masked(folder, item);
                // Each cell is as wide as the picture or its label, whichever is wider, plus 14;
                // for example, a 24-pixel mark with a 150-pixel label takes 164.
                const int cell = std::max(image.width(), labelMetrics.horizontalAdvance(item.file)) + 14;
                // Wraps once the cell would pass 988; a cell wider than the line still starts a
                // row of its own at the margin.
                if (x + cell > width - margin) {
                    x = margin;
                    y += rowHeight + 6;
                    rowHeight = 0;
                }
                if (p) {
                    // A light checker shows what is transparent.
                    for (int cy = 0; cy < image.height(); cy += 4) {
                        for (int cx = 0; cx < image.width(); cx += 4) {
                            // Alternating 4 x 4 squares, trimmed at the right and bottom edges so
                            // the checker never spills beyond the picture.
                            const bool dark = ((cx / 4) + (cy / 4)) % 2 == 0;
                            p->fillRect(x + cx, y + cy, std::min(4, image.width() - cx), std::min(4, image.height() - cy),
                                        dark ? QColor(214, 214, 208) : QColor(238, 238, 232));
                        }
                    }
                    p->drawImage(x, y, image);
                    p->setFont(label);
                    p->setPen(QColor(60, 60, 60));
                    p->drawText(x, y + image.height() + 12, item.file);
                }
                // 16 below the picture leaves room for the label, whose baseline sits 12 below it.
                rowHeight = std::max(rowHeight, image.height() + 16);
                x += cell;
            }
            // Closes the section's last row and leaves 14 before the next heading.
            y += rowHeight + 14;
        }
        return y;
    };
    // An opaque sheet the measured height plus a bottom margin, filled with a paper tone before
    // the second pass.
    const int height = layout(nullptr) + margin;
    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(QColor(250, 248, 242));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    layout(&painter);
    painter.end();
    const QFileInfo out(outputPath);
    // The format follows the output's extension; a failed write throws from SavePicture.
    SavePicture(sheet, out.absolutePath(), out.fileName());
}

} // namespace art
