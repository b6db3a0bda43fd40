// The rows of the order-of-battle list: which units a filter lists, the values a row keeps, and
// the painting of a row's summary and detail cells (probed pixels; text by its ink, never by one
// exact colour or its measure), with the commanders' portraits.
#include "GameFolder.h"

#include "engine/Battlefield.h"
#include "foundation/modDatabase.h"
#include "mainwindow/UnitRowPainter.h"
#include "platform/GameFiles.h"
#include "support/DamagedFile.h"
#include "units/UnitCodes.h"
#include "units/clsUnitObject.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>

#include <functional>

namespace {

using modUnitListbox::CellGraphics;
using modUnitListbox::UnitRow;

const QRgb Green = qRgb(0, 255, 0);
const QRgb Red = qRgb(255, 0, 0);
const QRgb White = qRgb(255, 255, 255);

// The row of a Union infantry unit at fresh strength.
UnitRow InfantryRow()
{
    UnitRow row;
    row.ID = 1;
    row.Side = 1;
    row.CommanderName = "Col. A";
    row.Name = "1st Brigade";
    row.Type = 1;
    row.Guns = 0;
    row.Present = 950;
    row.Casualties = 50;
    row.Active = 0.95;
    row.CombatStrength = 0.9;
    row.Fatigue = 0.1;
    row.Supply = 1;
    row.Morale = 0.9;
    row.Posture = 1;
    row.ROE = 2;
    return row;
}

// One cell, 140 pixels high, painted on white.
QImage PaintCell(int width, const std::function<void(CellGraphics&)>& draw)
{
    QImage image(width, 140, QImage::Format_RGB32);
    image.fill(White);
    QPainter painter(&image);
    painter.setFont(QApplication::font());
    CellGraphics cell{painter, width, 140};
    draw(cell);
    return image;
}

// Every opaque pixel of the picture's first rows shows at its place in the cell (left of x = 40,
// where the summary column ends).
void ExpectPictureAt(const QImage& cell, const QImage& picture, QPoint at, int rows = 32)
{
    ASSERT_FALSE(picture.isNull());
    int compared = 0;
    for (int y = 0; y < std::min(rows, picture.height()); ++y) {
        for (int x = 0; x < picture.width() && at.x() + x < 40; ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (qAlpha(pixel) == 255) {
                ASSERT_EQ(cell.pixel(at + QPoint(x, y)), pixel | 0xFF000000) << "picture pixel " << x << "," << y;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 0);
}

TEST(UnitRows, FilterListsSelectedLiveUnitsOrOneSidesDead)
{
    struct Case {
        int32_t option;
        int32_t side;
        bool selected;
        bool dead;
        int32_t listed;
    };
    const Case cases[] = {
        // 0 lists the selected live units of both sides.
        {0, 1, true, false, 1},
        {0, 2, true, false, 2},
        {0, 1, false, false, 0},
        {0, 1, true, true, 0},
        // 1 and 2 the Union's, 4 and 5 the Confederacy's.
        {1, 1, true, false, 1},
        {2, 1, true, false, 1},
        {1, 2, true, false, 0},
        {4, 2, true, false, 2},
        {5, 2, true, false, 2},
        {5, 1, true, false, 0},
        {2, 1, true, true, 0},
        // 3 and 6 every dead unit of one side, selected or not; never a live one.
        {3, 1, false, true, 1},
        {3, 1, true, true, 1},
        {3, 1, true, false, 0},
        {3, 2, false, true, 0},
        {6, 2, false, true, 2},
        {6, 1, false, true, 0},
        // No other side, and no other filter value, lists anything.
        {0, 0, true, false, 0},
        {0, 3, true, false, 0},
        {7, 1, true, false, 0},
        {-1, 2, true, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(modUnitListbox::ListedSide(c.option, c.side, c.selected, c.dead), c.listed)
            << "option " << c.option << ", side " << c.side << ", selected " << c.selected << ", dead " << c.dead;
    }
}

TEST(UnitRows, RowKeepsTheUnitsValuesAsTheyStand)
{
    Battlefield map;
    clsUnitObject unit(&map, 1, UnitType::Artillery, 2, -77.23, 39.82);
    unit.SetID(31);
    unit.SetGeoEntityID(2);
    unit.SetName("Battery B, 1st Light");
    unit.SetCommanderName("Capt. Ely Moss");
    unit.SetCCC(0.7);
    unit.SetMen(300);
    unit.SetArtilleryPieces(6);
    unit.SetArtilleryRounds(50);
    unit.SetFatigue(0.3);
    unit.SetOperability(0.85);
    unit.SetDead(100);
    unit.SetROE(1);

    const UnitRow row = modUnitListbox::RowOf(unit);
    EXPECT_EQ(row.ID, 31);
    EXPECT_EQ(row.Side, 2);
    EXPECT_EQ(row.CommanderName, "Capt. Ely Moss");
    EXPECT_EQ(row.Name, "Battery B, 1st Light");
    EXPECT_EQ(row.Type, 3);
    EXPECT_EQ(row.Guns, unit.ArtilleryPieces());
    EXPECT_EQ(row.Present, 200);
    EXPECT_EQ(row.Casualties, 100);
    EXPECT_EQ(row.Posture, unit.Posture());
    EXPECT_EQ(row.ROE, 1);
    const double expected[] = {unit.Active(), unit.CombatStrength(), unit.Fatigue(), unit.Supply(), unit.Morale()};
    const double kept[] = {row.Active, row.CombatStrength, row.Fatigue, row.Supply, row.Morale};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(kept[i], expected[i]) << "value " << i;
    }
}

TEST(UnitRows, RowsSortOnTheIDsText)
{
    const auto before = [](int32_t a, int32_t b) {
        UnitRow first;
        UnitRow second;
        first.ID = a;
        second.ID = b;
        return modUnitListbox::ListedBefore(first, second);
    };
    struct Case {
        int32_t a;
        int32_t b;
        bool before;
    };
    const Case cases[] = {
        {105, 12, true}, {12, 7, true},  {7, 105, false}, {12, 12, false},
        {1, 10, true},   {10, 1, false}, {-5, 1, true},   {2147483647, 3, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(before(c.a, c.b), c.before) << c.a << " before " << c.b;
    }
}

TEST(UnitRows, BarsShowTheirValueAsAShareOfAHundredPixels)
{
    // A cell 180 wide: the bars run from 58 to 158, each a band 10 high under its line.
    struct Case {
        const char* what;
        double UnitRow::*value;
        double set;
        int line;
        int redFrom; // red from here to redTo; green elsewhere from 58 to 159
        int redTo;
    };
    const Case cases[] = {
        {"active a quarter", &UnitRow::Active, 0.25, 46, 83, 159},
        {"full strength: a red line of no length at the end", &UnitRow::CombatStrength, 1, 58, 158, 159},
        {"fatigue a quarter: three quarters fresh", &UnitRow::Fatigue, 0.25, 70, 133, 159},
        {"no supply: all red", &UnitRow::Supply, 0, 82, 58, 159},
        {"above 1: red beyond the end", &UnitRow::Morale, 1.2, 94, 158, 179},
        {"below 0: red before the start", &UnitRow::Active, -0.1, 46, 48, 159},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnitRow row = InfantryRow();
        row.*c.value = c.set;
        const QImage cell = PaintCell(180, [&](CellGraphics& g) { modUnitListbox::DrawDetail(g, 3, 0, row); });
        const int y = c.line + 5;
        for (int x = std::min(c.redFrom, 58); x < 180; ++x) {
            QRgb expected = White;
            if (x >= c.redFrom && x <= c.redTo) {
                expected = Red;
            } else if (x >= 58 && x <= 159) {
                expected = Green;
            }
            ASSERT_EQ(cell.pixel(x, y), expected | 0xFF000000) << "x " << x;
        }
    }
    // Each band is 10 pixels high: the morale bar fills 94 to 103 and nothing above or below.
    UnitRow halfMorale = InfantryRow();
    halfMorale.Morale = 0.5;
    const QImage cell = PaintCell(180, [&](CellGraphics& g) { modUnitListbox::DrawDetail(g, 3, 0, halfMorale); });
    EXPECT_EQ(cell.pixel(100, 93), White | 0xFF000000);
    EXPECT_EQ(cell.pixel(100, 94), Green | 0xFF000000);
    EXPECT_EQ(cell.pixel(120, 103), Red | 0xFF000000);
    EXPECT_EQ(cell.pixel(100, 104), White | 0xFF000000);
}

TEST(UnitRows, EachTextOfTheDetailCellStandsOnItsOwnLine)
{
    // One value of the row changed at a time: the pixels that change show where, and that,
    // its text is drawn. Lines are 12 pixels apart; a text reaches from a little above its
    // baseline's line to a little below, whatever the face.
    const int width = 240;
    const int start = width / 2 - 32; // where the bars and the posture and rules texts begin
    struct Case {
        const char* what;
        std::function<void(UnitRow&)> change;
        int baseline;
        int fromX;
    };
    const Case cases[] = {
        {"the commander", [](UnitRow& r) { r.CommanderName = "Gen. Other"; }, 16, 3},
        {"the unit's name", [](UnitRow& r) { r.Name = "Iron Brigade"; }, 30, 3},
        {"the men present", [](UnitRow& r) { r.Present = 123; }, 42, 3},
        {"the casualties", [](UnitRow& r) { r.Casualties = 77; }, 42, 3},
        {"the posture", [](UnitRow& r) { r.Posture = 5; }, 114, start},
        {"the rules of engagement", [](UnitRow& r) { r.ROE = 0; }, 126, start},
    };
    const auto paint = [&](const UnitRow& row) {
        return PaintCell(width, [&](CellGraphics& g) { modUnitListbox::DrawDetail(g, 3, 0, row); });
    };
    const QImage plain = paint(InfantryRow());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnitRow row = InfantryRow();
        c.change(row);
        const QImage changed = paint(row);
        int differ = 0;
        QRect box;
        for (int y = 0; y < 140; ++y) {
            for (int x = 0; x < width; ++x) {
                if (changed.pixel(x, y) != plain.pixel(x, y)) {
                    ++differ;
                    box = box.united(QRect(x, y, 1, 1));
                }
            }
        }
        ASSERT_GT(differ, 0) << "the text is drawn";
        EXPECT_GE(box.top(), c.baseline - 17);
        EXPECT_LE(box.bottom(), c.baseline + 5);
        EXPECT_GE(box.left(), c.fromX - 1);
    }
}

TEST(UnitRows, PaintersIgnoreTheirVerticalOffsetAndTheID)
{
    GameFolder folder;
    ASSERT_TRUE(folder.Open());
    modUnitListbox::UnitRowPictures pictures(folder.Files());
    const auto row = [](int32_t id) {
        UnitRow battery = InfantryRow();
        battery.ID = id;
        battery.Type = 3;
        battery.CommanderName = "Maj. Gen. Josiah Wetherall";
        return battery;
    };
    const auto detail = [&](int y, int id) {
        return PaintCell(200, [&](CellGraphics& g) { modUnitListbox::DrawDetail(g, 3, y, row(id)); });
    };
    const auto summary = [&](int y, int id) {
        return PaintCell(40, [&](CellGraphics& g) { modUnitListbox::DrawSummary(g, pictures, 3, y, row(id)); });
    };
    EXPECT_EQ(detail(0, 1), detail(57, 4711));
    EXPECT_EQ(summary(0, 1), summary(90, 4711));
}

class SummaryCell : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.Open()); }

    QImage Summary(int side, int32_t type, int32_t guns = 4)
    {
        UnitRow row = InfantryRow();
        row.Side = side;
        row.Type = type;
        row.Guns = guns;
        row.CommanderName = "Maj. Gen. Josiah Wetherall";
        return PaintCell(40, [&](CellGraphics& g) { modUnitListbox::DrawSummary(g, m_pictures, 3, 0, row); });
    }
    QImage Masked(const char* file, const char* mask)
    {
        return m_folder.Files()->LoadPictureWithMask(QString::fromLatin1(file), QString::fromLatin1(mask));
    }

    GameFolder m_folder;
    modUnitListbox::UnitRowPictures m_pictures{m_folder.Files()};
};

TEST_F(SummaryCell, PortraitIsCroppedIntoFiftyBySixtyUnderTheSidesFlag)
{
    const QImage portrait = m_pictures.CommanderAsPicture("Maj. Gen. Josiah Wetherall");
    ASSERT_EQ(portrait.size(), QSize(70, 80));
    // 70 x 80 less 20 columns on the left and 10 rows top and bottom: drawn one to one.
    for (int side : {0, 1, 2}) {
        SCOPED_TRACE(side);
        const QImage cell = Summary(side, 1);
        for (int y = 0; y < 50; y += 7) {
            for (int x = 0; x < 40; x += 5) {
                const QRgb pixel = portrait.pixel(x + 20, y + 10);
                if (qAlpha(pixel) == 255) {
                    ASSERT_EQ(cell.pixel(x, y), pixel) << x << "," << y;
                }
            }
        }
    }
    ExpectPictureAt(Summary(1, 1), Masked("army-potomac-battleflag_32x20.bmp", "army-potomac-battleflag_32x20_mask.bmp"),
                    QPoint(5, 50), 20);
    ExpectPictureAt(Summary(2, 1),
                    Masked("army-northernvirginia-battleflag_32x20.bmp", "army-northernvirginia-battleflag_32x20_mask.bmp"),
                    QPoint(5, 50), 20);
    // No flag for another side: the portrait's own pixels stay.
    const QImage noFlag = Summary(0, 1);
    const QImage portraitOnly = PaintCell(40, [&](CellGraphics& g) {
        g.g.drawImage(QRect(0, 0, 50, 60), portrait, QRect(20, 10, 50, 60));
    });
    EXPECT_EQ(noFlag.copy(0, 0, 40, 68), portraitOnly.copy(0, 0, 40, 68));
}

TEST_F(SummaryCell, TypeChoosesTheIconsAndWhetherTheGunsAreCounted)
{
    const QImage infantry = Masked("infantry_icon.jpg", "infantry_icon_mask.jpg");
    const QImage cavalry = Masked("cavalry_icon.jpg", "cavalry_icon_mask.jpg");
    const QImage artillery = Masked("artillery_icon.jpg", "artillery_icon_mask.jpg");
    const QImage headquarters = Masked("hq_icon.jpg", "hq_icon_mask.jpg");
    const QColor brown(165, 42, 42);
    // The gun count's baseline for cavalry (133) and artillery (101): brown ink just above.
    const QRect cavalryCount(5, 121, 30, 13);
    const QRect artilleryCount(5, 97, 30, 5);

    ExpectPictureAt(Summary(1, 1), infantry, QPoint(17, 73));
    EXPECT_FALSE(testsupport::HasInk(Summary(1, 1), QRect(0, 71, 40, 69), brown));

    const QImage horse = Summary(1, 2, 0); // the count shows also when it is 0
    ExpectPictureAt(horse, cavalry, QPoint(5, 68));
    ExpectPictureAt(horse, artillery, QPoint(5, 105), 16); // above the count
    EXPECT_TRUE(testsupport::HasInk(horse, cavalryCount, brown));

    ExpectPictureAt(Summary(1, 100), headquarters, QPoint(5, 70));
    EXPECT_FALSE(testsupport::HasInk(Summary(1, 100), QRect(0, 71, 40, 69), brown));

    const QImage guns = Summary(2, 3, 6);
    ExpectPictureAt(guns, artillery, QPoint(5, 73), 16);
    EXPECT_TRUE(testsupport::HasInk(guns, artilleryCount, brown));
    // The count is the row's number of guns.
    EXPECT_NE(guns.copy(artilleryCount), Summary(2, 3, 17).copy(artilleryCount));
    EXPECT_NE(horse.copy(cavalryCount), Summary(1, 2, 17).copy(cavalryCount));

    // An unknown type: nothing below the flag.
    const QImage other = Summary(1, 4);
    EXPECT_EQ(other.copy(0, 71, 40, 69), PaintCell(40, [](CellGraphics&) {}).copy(0, 71, 40, 69));
}

TEST_F(SummaryCell, PortraitLookupIgnoresLetterCaseOnlyAndFallsBackToThePlaceholder)
{
    const QImage placeholder = Masked("UNDEFINED.BMP", "MASK.BMP");
    const QImage own = Masked("WETHERLL.BMP", "MASK.BMP");
    ASSERT_FALSE(placeholder.isNull());
    ASSERT_FALSE(own.isNull());
    struct Case {
        const char* name;
        const QImage& picture;
    };
    const Case cases[] = {
        {"Maj. Gen. Josiah Wetherall", own},
        {"MAJ. GEN. josiah WETHERALL", own},
        {"Maj. Gen.  Josiah Wetherall", placeholder}, // an extra blank
        {"Maj. Gen. Josiah Wetherall ", placeholder},
        {"Capt. Myron Lindquist", placeholder}, // an entry of the placeholder itself
        {"Nobody At All", placeholder},
        {"", placeholder},
    };
    for (const Case& c : cases) {
        // One shared picture per file: the very same picture object.
        EXPECT_EQ(m_pictures.CommanderAsPicture(c.name).cacheKey(), c.picture.cacheKey()) << c.name;
    }
}

TEST_F(SummaryCell, EachListReadsThePortraitTableOnceItCanBeRead)
{
    const QImage placeholder = Masked("UNDEFINED.BMP", "MASK.BMP");
    const QImage own = Masked("WETHERLL.BMP", "MASK.BMP");
    const QString name = QStringLiteral("Maj. Gen. Josiah Wetherall");
    // Without a game database a list shows the placeholder, and reads the table once there is
    // one.
    modDatabase::CloseGameDatabase();
    modUnitListbox::UnitRowPictures list(m_folder.Files());
    EXPECT_EQ(list.CommanderAsPicture(name).cacheKey(), placeholder.cacheKey());
    ASSERT_TRUE(modDatabase::OpenGameDatabase(m_folder.Files()->Folder()));
    EXPECT_EQ(list.CommanderAsPicture(name).cacheKey(), own.cacheKey());
    // Read once: the list keeps its table when the database goes, as the other list does.
    EXPECT_EQ(m_pictures.CommanderAsPicture(name).cacheKey(), own.cacheKey());
    modDatabase::CloseGameDatabase();
    EXPECT_EQ(list.CommanderAsPicture(name).cacheKey(), own.cacheKey());
    EXPECT_EQ(m_pictures.CommanderAsPicture(name).cacheKey(), own.cacheKey());
    // A list made now has no table to read.
    EXPECT_EQ(modUnitListbox::UnitRowPictures(m_folder.Files()).CommanderAsPicture(name).cacheKey(),
              placeholder.cacheKey());
}

TEST_F(SummaryCell, ADamagedPortraitTableShowsThePlaceholderForEveryone)
{
    const int page = testsupport::RootPage(*modDatabase::GameDatabase(), "Portraits");
    modDatabase::CloseGameDatabase();
    ASSERT_TRUE(testsupport::DamagePage(m_folder.Path(QStringLiteral("game.data")), page));
    ASSERT_TRUE(modDatabase::OpenGameDatabase(m_folder.Files()->Folder()));
    modUnitListbox::UnitRowPictures list(m_folder.Files());
    const QImage placeholder = Masked("UNDEFINED.BMP", "MASK.BMP");
    // Not half a table, and not an error in the middle of painting the list.
    EXPECT_EQ(list.CommanderAsPicture(QStringLiteral("Maj. Gen. Josiah Wetherall")).cacheKey(),
              placeholder.cacheKey());
    std::vector<modUnitListbox::PortraitEntry> table{{QStringLiteral("stale"), QStringLiteral("STALE.BMP")}};
    EXPECT_FALSE(modUnitListbox::ReadPortraitTable(*modDatabase::GameDatabase(), table));
    EXPECT_TRUE(table.empty());
}

TEST(UnitRows, PortraitTableTakesTheFirstEqualNameInItsOrder)
{
    const std::vector<modUnitListbox::PortraitEntry> table{
        {"Col. Asa Ashdown", "ASHDOWN.BMP"},
        {"col. ASA ashdown", "SECOND.BMP"},
        {"Capt. Ely Moss", "ASHDOWN.BMP"},
        {"Lt. Ned Vane", "UNDEFINED.BMP"},
    };
    EXPECT_EQ(modUnitListbox::PortraitFileFor(table, "COL. ASA ASHDOWN"), "ASHDOWN.BMP");
    EXPECT_EQ(modUnitListbox::PortraitFileFor(table, "capt. ely moss"), "ASHDOWN.BMP");
    EXPECT_EQ(modUnitListbox::PortraitFileFor(table, "Lt. Ned Vane"), "UNDEFINED.BMP");
    EXPECT_EQ(modUnitListbox::PortraitFileFor(table, "Lt.Ned Vane"), "UNDEFINED.BMP");
    EXPECT_EQ(modUnitListbox::PortraitFileFor({}, "Col. Asa Ashdown"), "UNDEFINED.BMP");
}

} // namespace
