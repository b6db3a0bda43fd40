// The paint of the map, rendered into an image and probed pixel by pixel: the map picture under an
// empty spot, the units' side colours, outlines and facing marks, the waypoint legs, the aim
// points and the subordinates of a selected headquarters. No probe depends on font metrics. Then
// the paint from what the map keeps between paints, against a paint that keeps nothing.
#include "MapUnitsFixture.h"

#include "support/test_support.h"

#include "engine/Battlefield.h"
#include "mapview/MapCanvas.h"
#include "mapview/MapDrawing.h"
#include "platform/GameFiles.h"
#include "units/clsUnitObject.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <cmath>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 575;
constexpr int kAlpha = 191; // the game pictures are 75 % opaque
const QColor kOrange(255, 128, 0);
const QColor kWhite(255, 255, 255);
const QColor kUnionBlue(0, 0, 255);
const QColor kConfederateGrey(76, 76, 76);

// A unit's colour laid at 75 % over the map's.
QColor Blend(const QColor& unit, const QColor& map)
{
    const auto mix = [](int u, int m) { return (u * kAlpha + m * (255 - kAlpha)) / 255; };
    return QColor(mix(unit.red(), map.red()), mix(unit.green(), map.green()), mix(unit.blue(), map.blue()));
}

bool Near(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

std::string Describe(const QColor& c)
{
    return "(" + std::to_string(c.red()) + ", " + std::to_string(c.green()) + ", " + std::to_string(c.blue()) + ")";
}

class MapDrawingTest : public testing::Test {
protected:
    void SetUp() override
    {
        {
            BattleLock battle(m_map.BattleMutex());
            m_map.Initialize();
        }
        ASSERT_FALSE(m_map.Ground().MapPicture().isNull()) << "the shipped map picture";
        m_canvas.resize(kSize, kSize);
        m_background = Render();
    }

    QImage Render()
    {
        QImage image(m_canvas.size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        m_canvas.Paint(painter);
        return image;
    }

    // A unit centred on a pixel of the map at its current size: side 1 or 2, no echelon mark and
    // no type picture unless asked, so its inside shows the side's colour.
    std::shared_ptr<clsUnitObject> AddUnit(int side, int x, int y, int heading, int type = 0, int echelon = 0)
    {
        BattleLock battle(m_map.BattleMutex());
        auto unit = std::make_shared<clsUnitObject>(&m_map, side, type, echelon, m_map.Ground().XAsLongitude(x + 0.5),
                                                    m_map.Ground().YAsLatitude(y + 0.5));
        unit->SetMen(500);
        unit->SetHeading(heading);
        unit->SetVisible(true);
        m_map.Roster().PushUnit(unit);
        EXPECT_EQ(m_canvas.View().XZoomed(*unit), x);
        EXPECT_EQ(m_canvas.View().YZoomed(*unit), y);
        return unit;
    }

    modGIS::PolarCoordinate At(int x, int y) const
    {
        return {m_map.Ground().YAsLatitude(y + 0.5), m_map.Ground().XAsLongitude(x + 0.5)};
    }

    // The pixel of a render, and of the map alone.
    QColor Pixel(const QImage& image, int x, int y) const { return image.pixelColor(x, y); }
    QColor Ground(int x, int y) const { return m_background.pixelColor(x, y); }

    // The shipped pictures.
    std::shared_ptr<GameFiles> m_files = std::make_shared<GameFiles>(testsupport::RunDir());
    Battlefield m_map{m_files};
    MapCanvas m_canvas{m_map, m_files};
    QImage m_background;
};

TEST_F(MapDrawingTest, TheMapPictureIsStretchedOverTheWholeControl)
{
    const QImage stretched =
        m_map.Ground().MapPicture().scaled(kSize, kSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    for (const QPoint p : {QPoint(0, 0), QPoint(287, 287), QPoint(574, 574), QPoint(20, 560)}) {
        EXPECT_EQ(m_background.pixel(p), stretched.pixel(p)) << p.x() << "," << p.y();
    }
    EXPECT_EQ(m_canvas.NumTimesDrawn, 1);
}

TEST_F(MapDrawingTest, UnitsShowTheirSideOutlineAndFacing)
{
    AddUnit(1, 100, 100, 90); // facing east: the marker is the right edge
    AddUnit(2, 300, 100, 0);  // facing north: the top edge
    auto hidden = AddUnit(1, 400, 100, 0);
    auto picked = AddUnit(1, 200, 100, 90);
    {
        BattleLock battle(m_map.BattleMutex());
        hidden->SetVisible(false);
        m_canvas.UnitSelection().Add(picked);
    }
    const QImage image = Render();

    struct Probe {
        const char* what;
        QPoint at;
        QColor unitColour; // laid over the map at 75 %
    };
    const std::vector<Probe> probes = {
        {"Union inside", {100, 100}, kUnionBlue},
        {"Union left outline", {90, 100}, kWhite},
        {"Union top outline", {100, 90}, kWhite},
        {"Union facing east, right edge", {109, 100}, kRed},
        {"Confederate inside", {300, 100}, kConfederateGrey},
        {"Confederate facing north, top edge", {300, 90}, kRed},
        {"Confederate right outline", {309, 100}, kWhite},
        {"selected on the map: green outline", {190, 100}, kGreen},
    };
    for (const Probe& probe : probes) {
        const QColor expected = Blend(probe.unitColour, Ground(probe.at.x(), probe.at.y()));
        const QColor seen = Pixel(image, probe.at.x(), probe.at.y());
        EXPECT_TRUE(Near(seen, expected)) << probe.what << ": " << Describe(seen) << " for " << Describe(expected);
    }
    // Outside the 20 x 20 square, and under a hidden unit, only the map.
    for (const QPoint p : {QPoint(89, 100), QPoint(110, 100), QPoint(100, 110), QPoint(400, 100), QPoint(395, 95)}) {
        EXPECT_EQ(image.pixel(p), m_background.pixel(p)) << p.x() << "," << p.y();
    }
}

TEST_F(MapDrawingTest, WaypointLegsOrangeFromTheUnitThenYellow)
{
    auto unit = AddUnit(1, 100, 300, 90);
    {
        BattleLock battle(m_map.BattleMutex());
        // The first leg's stored origin lies elsewhere: it is drawn from where the unit stands.
        unit->PushWaypoint({At(50, 500), At(200, 300), 1.0});
        unit->PushWaypoint({At(200, 300), At(200, 400), 1.0});
        unit->PushWaypoint({At(200, 400), At(300, 400), 1.0});
    }
    EXPECT_EQ(Render().pixel(150, 300), m_background.pixel(150, 300)) << "legs are off by default";

    m_canvas.SetDisplayWaypoints(true);
    const QImage image = Render();
    EXPECT_EQ(Pixel(image, 150, 300), kOrange);
    EXPECT_EQ(Pixel(image, 200, 350), kYellow);
    EXPECT_EQ(Pixel(image, 250, 400), kYellow);
    EXPECT_EQ(image.pixel(125, 400), m_background.pixel(125, 400)) << "nothing from the stored origin";
}

TEST_F(MapDrawingTest, AimPointsAreCircledAndJoinedToTheirGuns)
{
    auto gun = AddUnit(1, 400, 300, 90, 3, 2);
    {
        BattleLock battle(m_map.BattleMutex());
        gun->SetAimPoint(At(450, 450));
        gun->SetAimPointSet(true);
    }
    EXPECT_EQ(Render().pixel(441, 450), m_background.pixel(441, 450)) << "aim points are off by default";

    m_canvas.SetDisplayAimpoints(true);
    const QImage image = Render();
    EXPECT_EQ(Pixel(image, 441, 450), kGreen) << "circle around the aim point";
    EXPECT_EQ(Pixel(image, 459, 450), kGreen);
    EXPECT_EQ(Pixel(image, 450, 441), kGreen);
    EXPECT_EQ(image.pixel(455, 452), m_background.pixel(455, 452)) << "the circle is hollow";
    EXPECT_EQ(Pixel(image, 425, 375), kYellow) << "the aim line";
    EXPECT_EQ(Pixel(image, 391, 300), kGreen) << "circle around the gun";
}

TEST_F(MapDrawingTest, ASelectedHeadquartersCirclesTheUnitsDirectlyUnderIt)
{
    auto selectedHq = AddUnit(1, 100, 500, 0, 100, 3);
    auto otherHq = AddUnit(1, 300, 500, 0, 100, 3);
    auto subordinate = AddUnit(1, 200, 450, 0);
    auto hiddenSubordinate = AddUnit(1, 250, 450, 0);
    auto otherSubordinate = AddUnit(1, 400, 450, 0);
    {
        BattleLock battle(m_map.BattleMutex());
        selectedHq->SetID(7);
        m_canvas.UnitSelection().Add(selectedHq);
        otherHq->SetID(8);
        subordinate->SetParentUnitID(7);
        hiddenSubordinate->SetParentUnitID(7);
        hiddenSubordinate->SetVisible(false);
        otherSubordinate->SetParentUnitID(8);
    }
    m_canvas.SetDisplaySubordinateUnits(true);
    const QImage image = Render();
    EXPECT_EQ(Pixel(image, 191, 450), kGreen);
    EXPECT_EQ(Pixel(image, 241, 450), kGreen) << "a hidden subordinate is circled too";
    EXPECT_NE(Pixel(image, 391, 450), kGreen) << "an unselected headquarters circles nothing";
}

TEST_F(MapDrawingTest, OnALargerMapUnitsSpreadButKeepTheirSize)
{
    auto unit = AddUnit(1, 100, 100, 90);
    m_canvas.resize(2 * kSize, 2 * kSize);
    const int x = m_canvas.View().XZoomed(*unit);
    const int y = m_canvas.View().YZoomed(*unit);
    EXPECT_NEAR(x, 200, 1) << "the unit's centre follows the map";
    EXPECT_NEAR(y, 200, 1);
    EXPECT_EQ(unit->X(), 100) << "the battle's pixels stay";
    const QImage image = Render();
    {
        BattleLock battle(m_map.BattleMutex());
        unit->SetVisible(false);
    }
    const QImage ground = Render();
    const auto expect = [&](int px, const QColor& unitColour, const char* what) {
        const QColor seen = image.pixelColor(px, y);
        EXPECT_TRUE(Near(seen, Blend(unitColour, ground.pixelColor(px, y)))) << what << ": " << Describe(seen);
    };
    expect(x, kUnionBlue, "inside");
    expect(x - 10, kWhite, "left outline");
    expect(x + 9, kRed, "facing east");
    // Still 20 pixels wide.
    EXPECT_EQ(image.pixel(x - 11, y), ground.pixel(x - 11, y));
    EXPECT_EQ(image.pixel(x + 10, y), ground.pixel(x + 10, y));
}

TEST_F(MapDrawingTest, AFallenUnitBearsTheDeadMarkerOnePixelIn)
{
    auto unit = AddUnit(1, 200, 200, 0);
    const QImage alive = Render();
    {
        BattleLock battle(m_map.BattleMutex());
        unit->SetDead(500); // takes it off the map ...
        unit->SetVisible(true); // ... so show it again to see the marker
    }
    const QImage fallen = Render();
    const QImage marker = m_files->LoadPictureWithMask(QStringLiteral("death.bmp"), QStringLiteral("death_mask.bmp"));
    ASSERT_FALSE(marker.isNull());
    int opaque = 0;
    int wrong = 0;
    for (int my = 0; my < marker.height(); ++my) {
        for (int mx = 0; mx < marker.width(); ++mx) {
            const QPoint at(190 + 1 + mx, 190 + 1 + my); // the unit's upper-left corner, plus one
            const QColor want = marker.pixelColor(mx, my);
            if (want.alpha() == 255) {
                ++opaque;
                wrong += fallen.pixel(at) == want.rgb() ? 0 : 1;
            } else if (want.alpha() == 0) {
                wrong += fallen.pixel(at) == alive.pixel(at) ? 0 : 1;
            }
        }
    }
    EXPECT_GT(opaque, 0);
    EXPECT_EQ(wrong, 0) << "the marker, masked, with its corner one pixel inside the unit's";
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(fallen.pixel(190 + i, 190), alive.pixel(190 + i, 190)) << "top row " << i;
        EXPECT_EQ(fallen.pixel(190, 190 + i), alive.pixel(190, 190 + i)) << "left column " << i;
    }
}

TEST_F(MapDrawingTest, CommanderNamesStandAboveVisibleUnitsWhenAskedFor)
{
    auto unit = AddUnit(1, 200, 300, 0);
    auto hidden = AddUnit(1, 400, 300, 0);
    {
        BattleLock battle(m_map.BattleMutex());
        unit->SetCommanderName("Gen. Hall");
        hidden->SetCommanderName("Gen. Hall");
        hidden->SetVisible(false);
    }
    // How many pixels of the band over a unit turned dark, or light, against the bare map.
    // Text is counted by its coverage, so any sans-serif face passes.
    const auto changed = [&](const QImage& image, int centreX) {
        int dark = 0;
        int light = 0;
        for (int y = 270; y < 290; ++y) {
            for (int x = centreX - 40; x <= centreX + 40; ++x) {
                const QColor seen = image.pixelColor(x, y);
                const QColor ground = Ground(x, y);
                const int change = (seen.red() + seen.green() + seen.blue()) -
                                   (ground.red() + ground.green() + ground.blue());
                dark += change < -150 ? 1 : 0;
                light += change > 150 ? 1 : 0;
            }
        }
        return std::make_pair(dark, light);
    };
    const QImage plain = Render();
    EXPECT_EQ(changed(plain, 200), std::make_pair(0, 0)) << "names are off by default";

    m_canvas.SetDisplayUnitnames(true);
    const QImage named = Render();
    const auto [dark, light] = changed(named, 200);
    EXPECT_GE(dark, 10) << "the black label";
    EXPECT_GE(light, 3) << "its white copy";
    EXPECT_EQ(changed(named, 400), std::make_pair(0, 0)) << "a hidden unit has no label";
}

struct Placed {
    std::shared_ptr<clsUnitObject> unit;
    int32_t side;
    int32_t type;
    int32_t echelon;
};

// The map keeps the unit pictures and the laid-out names between paints. What it paints from them
// must be, pixel for pixel, what a paint that builds everything anew draws: the reference below
// builds each unit's picture on a fresh unit and writes each name with a new font, measured and
// laid out on the spot, as the map once did on every paint.
class MapPaintCacheTest : public MapDrawingTest {
protected:
    void SetUp() override
    {
        MapDrawingTest::SetUp();
        m_canvas.SetDisplayUnitnames(true);
        m_canvas.SetDisplayWaypoints(true);
        m_canvas.SetDisplayAimpoints(true);
        m_canvas.SetDisplaySubordinateUnits(true);

        // Every side, type and selection, on every echelon and facing every way, under names of
        // every kind: plain, accented, right-to-left, empty, and with a tab or a line break
        // (those drawText lays out in its own way).
        const std::vector<std::string> names = {
            "Maj. Gen. Josiah Wetherall", "Brig. Gen. A. P. Hollis", "Col. Ångström-Ørsted",
            "Capt. \xd7\x90\xd7\x91\xd7\x99 Cohen", "", "Lt.\tCol. Quarles", "Gen. Hall",
            "Col.\nNewline", "Col.\xe2\x80\xa8Separator",
        };
        const int32_t types[] = {UnitType::Infantry, UnitType::Cavalry, UnitType::Artillery,
                                 UnitType::Headquarters};
        int n = 0;
        for (int32_t side : {SideCode::Union, SideCode::Confederate}) {
            for (int32_t type : types) {
                for (bool selected : {false, true}) {
                    const int x = 40 + (n % 6) * 90;
                    const int y = 50 + (n / 6) * 110;
                    const int32_t echelon = 1 + n % 5;
                    auto unit = AddUnit(side, x, y, (n * 47) % 360, type, echelon);
                    m_placed.push_back({unit, side, type, echelon});
                    BattleLock battle(m_map.BattleMutex());
                    unit->SetID(100 + n);
                    if (selected) {
                        m_canvas.UnitSelection().Add(unit);
                    }
                    unit->SetCommanderName(names[static_cast<size_t>(n) % names.size()]);
                    ++n;
                }
            }
        }
        BattleLock battle(m_map.BattleMutex());
        // A route of three legs, an aimed battery, a selected headquarters with a unit under it,
        // and a fallen unit still shown with its marker.
        Unit(0)->PushWaypoint({At(40, 50), At(120, 90), 1.0});
        Unit(0)->PushWaypoint({At(120, 90), At(160, 200), 1.0});
        Unit(0)->PushWaypoint({At(160, 200), At(60, 260), 1.0});
        Unit(4)->SetAimPoint(At(420, 520));
        Unit(4)->SetAimPointSet(true);
        Unit(13)->SetAimPoint(At(30, 540));
        Unit(13)->SetAimPointSet(true);
        Unit(2)->SetParentUnitID(Unit(7)->ID());
        Unit(9)->SetDead(Unit(9)->Men());
        Unit(9)->SetVisible(true);
    }
    clsUnitObject* Unit(size_t i) const { return m_placed.at(i).unit.get(); }
    void ToggleSelection(const std::shared_ptr<clsUnitObject>& unit) REQUIRES(BattleData)
    {
        if (m_canvas.IsSelected(*unit)) {
            m_canvas.UnitSelection().Remove(*unit);
        } else {
            m_canvas.UnitSelection().Add(unit);
        }
    }

    // The paint as the map made it before it kept anything: a picture built from scratch for
    // each unit, a new font, a measurement and two layouts for each name.
    QImage Reference()
    {
        using namespace mapdraw;
        QImage image(m_canvas.size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter g(&image);
        BattleLock battle(m_map.BattleMutex());
        const ViewFrame& view = m_canvas.View();
        m_canvas.DrawMapPicture(g);
        const QImage death = m_files->LoadPictureWithMask(QStringLiteral("death.bmp"), QStringLiteral("death_mask.bmp"));
        for (const Placed& placed : m_placed) {
            const clsUnitObject& unit = *placed.unit;
            if (!unit.IsVisible()) {
                continue;
            }
            clsUnitObject fresh(&m_map, placed.side, placed.type, placed.echelon, unit.Longitude(), unit.Latitude());
            fresh.SetHeading(unit.Heading());
            g.drawImage(Corner(view, unit), fresh.GamePicture(m_canvas.IsSelected(unit)));

            QFont font(QStringLiteral("Verdana"));
            font.setStyleHint(QFont::SansSerif);
            font.setPixelSize(10);
            font.setBold(false);
            g.setFont(font);
            const QString name = QString::fromStdString(unit.CommanderName());
            const int halfWidth = QFontMetrics(font).horizontalAdvance(name) / 2;
            const QPoint at(view.XZoomed(unit) - halfWidth, view.Top(unit));
            SetPen(g, White);
            g.drawText(at, name);
            SetPen(g, Black);
            g.drawText(at - QPoint(1, 1), name);

            if (unit.Present() == 0) {
                g.drawImage(Corner(view, unit) + QPoint(1, 1), death);
            }
        }
        m_canvas.DrawAllUnitsWaypoints(g);
        m_canvas.DrawAllUnitsAimpoints(g);
        m_canvas.DrawAllUnitsSubordinates(g);
        return image;
    }

    // The pixels where two paints differ.
    static int Differing(const QImage& a, const QImage& b)
    {
        int count = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
            }
        }
        return count;
    }

    std::vector<Placed> m_placed;
};

TEST_F(MapPaintCacheTest, PaintsFromWhatItKeptAsTheUncachedPaintDoes)
{
    const QImage reference = Reference();
    const QImage first = Render();
    EXPECT_EQ(Differing(first, reference), 0) << "the first paint, which fills what is kept";
    const QImage second = Render();
    EXPECT_EQ(Differing(second, reference), 0) << "a paint from what was kept";

    // Every unit turned, selected the other way and renamed, painted, then put back as it was.
    {
        BattleLock battle(m_map.BattleMutex());
        for (const Placed& placed : m_placed) {
            placed.unit->SetHeading(placed.unit->Heading() + 180);
            ToggleSelection(placed.unit);
            placed.unit->SetCommanderName(placed.unit->CommanderName() + " Jr.");
        }
    }
    const QImage changed = Reference();
    EXPECT_EQ(Differing(Render(), changed), 0);
    {
        BattleLock battle(m_map.BattleMutex());
        for (const Placed& placed : m_placed) {
            placed.unit->SetHeading(placed.unit->Heading() - 180);
            ToggleSelection(placed.unit);
            const std::string name = placed.unit->CommanderName();
            placed.unit->SetCommanderName(name.substr(0, name.size() - 4));
        }
    }
    EXPECT_EQ(Differing(Render(), reference), 0) << "back as it was";
}

TEST_F(MapPaintCacheTest, WhatAUnitShowsChangesItsPaintedPicture)
{
    struct Change {
        const char* what;
        std::function<void(clsUnitObject&)> apply;
        bool shows; // whether the unit's square looks different afterwards
    };
    const std::vector<Change> changes = {
        {"selected", [this](clsUnitObject&) { m_canvas.UnitSelection().Add(m_placed.at(6).unit); }, true},
        {"deselected", [this](clsUnitObject& u) { m_canvas.UnitSelection().Remove(u); }, true},
        {"turned to the next sector", [](clsUnitObject& u) { u.SetHeading(90); }, true},
        {"turned within the sector", [](clsUnitObject& u) { u.SetHeading(100); }, false},
        {"turned all round", [](clsUnitObject& u) { u.SetHeading(270); }, true},
        {"renamed", [](clsUnitObject& u) { u.SetCommanderName("Col. Renamed"); }, true},
        {"worn, short of rounds, in another posture", [](clsUnitObject& u) {
             u.SetFatigue(0.5);
             u.SetInfantryCavalryRounds(3);
             u.SetSupply(0);
             u.SetPosture(PostureCode::Hold);
         }, false},
        {"hidden", [](clsUnitObject& u) { u.SetVisible(false); }, true},
        {"shown", [](clsUnitObject& u) { u.SetVisible(true); }, true},
    };
    clsUnitObject& unit = *Unit(6); // a Union headquarters, alone in its part of the map
    {
        BattleLock battle(m_map.BattleMutex());
        unit.SetHeading(45);
        m_canvas.UnitSelection().Remove(unit);
    }
    const QRect square(m_canvas.View().Left(unit), m_canvas.View().Top(unit) - 12, 20, 32);
    QImage before = Render();
    for (const Change& change : changes) {
        {
            BattleLock battle(m_map.BattleMutex());
            change.apply(unit);
        }
        const QImage after = Render();
        EXPECT_EQ(Differing(after.copy(square), before.copy(square)) > 0, change.shows) << change.what;
        EXPECT_EQ(Differing(after, Reference()), 0) << change.what;
        before = after;
    }
}

} // namespace
