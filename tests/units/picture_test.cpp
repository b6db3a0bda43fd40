// A unit's construction: its pictures, its facing marker and the defaults of its type.
#include "UnitTestWorld.h"

#include "platform/GameFiles.h"

#include <gtest/gtest.h>

#include <QDir>

#include <mutex>
#include <set>
#include <thread>
#include <utility>

namespace {

using namespace unittest;

using Pixel = std::pair<int, int>;

// Pictures come from a resources folder of the test's own: empty unless a test draws its marks.
class PictureTest : public ::testing::Test {
protected:
    // The temporary folder gets a resources subfolder that starts empty, so the GameFiles rooted
    // there find no pictures until a test calls Draw.
    void SetUp() override { QDir().mkpath(m_dir.filePath(QStringLiteral("resources"))); }
    // Draw writes a picture of one solid colour under resources. A failed save ends only this
    // helper, because ASSERT_TRUE returns from the function it is in; the calling test keeps
    // running.
    void Draw(const QString& name, int width, int height, QRgb colour)
    {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(m_dir.filePath(QStringLiteral("resources/") + name)));
    }

    // m_dir is declared before world, so the folder exists when World is built on its path.
    // Members are destroyed in reverse order, so the world goes before the folder is removed.
    QTemporaryDir m_dir;
    World world{0, std::make_shared<GameFiles>(m_dir.path())};
};

// Only red, green and blue are compared; alpha is ignored. A pure red pixel counts as marker
// whether it is opaque or at alpha 191.
bool IsMarker(QRgb pixel)
{
    return qRed(pixel) == 255 && qGreen(pixel) == 0 && qBlue(pixel) == 0;
}

// The scan covers every pixel row by row. Because the result is a set, comparing it with an
// expected set fails on any extra red pixel as well as on any missing one.
std::set<Pixel> RedPixels(const QImage& picture)
{
    std::set<Pixel> red;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (IsMarker(picture.pixel(x, y))) {
                red.insert({x, y});
            }
        }
    }
    return red;
}

struct Segment {
    int x1, y1, x2, y2;
};

// The pixels of straight segments, both ends included, inside the 20 x 20 picture.
std::set<Pixel> PixelsOf(std::initializer_list<Segment> segments)
{
    std::set<Pixel> pixels;
    for (const Segment& s : segments) {
        // min and max let a segment be given in either direction. The bound below clips to the 20
        // x 20 picture, so {0, 0, 20, 0} yields x 0..19 on row 0, which is 20 pixels.
        for (int y = std::min(s.y1, s.y2); y <= std::max(s.y1, s.y2); ++y) {
            for (int x = std::min(s.x1, s.x2); x <= std::max(s.x1, s.x2); ++x) {
                if (x < 20 && y < 20) {
                    pixels.insert({x, y});
                }
            }
        }
    }
    return pixels;
}

TEST_F(PictureTest, TheFacingMarkerShowsTheSectorOfTheHeading)
{
    // The cardinal sectors are whole edges: north is row 0, south is row 18, west is column 0, and
    // east is column 19 from y 1 down. Diagonal sectors are L-shapes of two half edges meeting at
    // a corner, so north-east runs x 10..18 on row 0, then down column 18 to y 10.
    const std::set<Pixel> north = PixelsOf({{0, 0, 20, 0}});
    const std::set<Pixel> northEast = PixelsOf({{10, 0, 18, 0}, {18, 0, 18, 10}});
    const std::set<Pixel> east = PixelsOf({{19, 1, 19, 19}});
    const std::set<Pixel> southEast = PixelsOf({{10, 18, 18, 18}, {18, 10, 18, 18}});
    const std::set<Pixel> south = PixelsOf({{0, 18, 20, 18}});
    const std::set<Pixel> southWest = PixelsOf({{0, 10, 0, 18}, {0, 18, 10, 18}});
    const std::set<Pixel> west = PixelsOf({{0, 0, 0, 20}});
    const std::set<Pixel> northWest = PixelsOf({{0, 0, 10, 0}, {0, 0, 0, 10}});
    // Each sector is tested at both of its ends, which are 22/23, 68/69, 112/113, 158/159,
    // 202/203, 248/249, 292/293 and 337/338. 360, -30 and 400 all draw the north marker.
    const std::pair<int32_t, const std::set<Pixel>*> cases[] = {
        {0, &north},      {22, &north},      {23, &northEast}, {68, &northEast},
        {69, &east},      {112, &east},      {113, &southEast}, {158, &southEast},
        {159, &south},    {202, &south},     {203, &southWest}, {248, &southWest},
        {249, &west},     {292, &west},      {293, &northWest}, {337, &northWest},
        {338, &north},    {360, &north},     {-30, &north},    {400, &north},
    };
    // One unit throughout: each picture paints over the whole of the last one.
    auto unit = world.Loose(SideCode::Union, UnitType::Infantry, kCentre, "Unit");
    for (const auto& [heading, expected] : cases) {
        unit->SetHeading(heading);
        EXPECT_EQ(RedPixels(unit->GamePicture(false)), *expected) << "heading " << heading;
    }
}

TEST_F(PictureTest, OutlineFillAndTransparency)
{
    // Only side 1 is filled blue. Sides 0, 2 and the out-of-range 7 all get the grey fill and
    // entity ID 2.
    const std::pair<int32_t, QRgb> sides[] = {
        {0, qRgb(76, 76, 76)}, {1, qRgb(0, 0, 255)}, {2, qRgb(76, 76, 76)}, {7, qRgb(76, 76, 76)},
    };
    for (const auto& [side, fill] : sides) {
        auto unit = world.Loose(side, UnitType::Infantry, kCentre, "Unit");
        unit->SetHeading(0);
        EXPECT_EQ(unit->GeoEntityID(), side == 1 ? 1 : 2) << side;
        QImage picture = unit->GamePicture(false);
        ASSERT_EQ(picture.size(), QSize(20, 20));
        // Colour and alpha are checked apart. (8, 8) lies inside the outline, so it shows the
        // fill.
        EXPECT_EQ(qRgb(qRed(picture.pixel(8, 8)), qGreen(picture.pixel(8, 8)), qBlue(picture.pixel(8, 8))),
                  fill);
        EXPECT_EQ(qAlpha(picture.pixel(8, 8)), 191);
        EXPECT_EQ(qAlpha(picture.pixel(5, 0)), 191); // the marker too
        // The corner (0, 19) is outline. It is white at alpha 191 unselected and green when
        // selected. The marker at (5, 0) stays pure red in the selected picture.
        EXPECT_EQ(picture.pixel(0, 19), qRgba(255, 255, 255, 191));
        picture = unit->GamePicture(true);
        EXPECT_EQ(picture.pixel(0, 19), qRgba(0, 255, 0, 191));
        EXPECT_TRUE(IsMarker(picture.pixel(5, 0)));
    }
}

TEST_F(PictureTest, ThePictureKeptFollowsATurnOnTheGameThread)
{
    // The game thread turns the unit while the screen asks for its picture, selected or not, each
    // under the battle mutex: every picture shows the state it was asked in, as a picture made
    // on a fresh unit does.
    auto unit = world.Loose(SideCode::Union, UnitType::Infantry, kCentre, "Unit");
    constexpr int kSteps = 400;
    // The game thread steps the heading through 0, 45, ..., 315, taking the battle mutex for each
    // change.
    std::thread game([&] {
        for (int i = 0; i < kSteps; ++i) {
            BattleLock battle(world.map.BattleMutex());
            unit->SetHeading((i * 45) % 360);
        }
    });
    int wrong = 0;
    for (int i = 0; i < kSteps; ++i) {
        // The lock is held across the heading read and both pictures, so the heading cannot change
        // in between. A picture kept from an earlier heading or selection would differ from the
        // fresh unit's.
        BattleLock battle(world.map.BattleMutex());
        const bool selected = i % 3 == 0;
        // The fresh unit is built directly, with echelon 2, on the same side, type and spot.
        clsUnitObject fresh(&world.map, SideCode::Union, UnitType::Infantry, 2, kCentre.Longitude, kCentre.Latitude);
        fresh.SetHeading(unit->Heading());
        // Mismatches are counted rather than asserted in the loop, so a race is reported once
        // rather than hundreds of times. i % 3 mixes selected and unselected requests.
        wrong += unit->GamePicture(selected) == fresh.GamePicture(selected) ? 0 : 1;
    }
    // The join comes before the check, so all 400 turns have run.
    game.join();
    EXPECT_EQ(wrong, 0);
}

TEST_F(PictureTest, MarksAndInsigniaAreDrawnClippedUnderTheOutline)
{
    Draw(QStringLiteral("brigade_echelon24x13.png"), 24, 13, qRgb(10, 200, 10));
    Draw(QStringLiteral("cavalry_insignia24x13.png"), 24, 13, qRgb(200, 200, 0));
    Draw(QStringLiteral("army-potomac-small.bmp"), 10, 5, qRgb(250, 100, 0));
    QImage mask(10, 5, QImage::Format_RGB32);
    mask.fill(Qt::black); // opaque
    // The black mask is given for the other army's small picture name.
    ASSERT_TRUE(mask.save(m_dir.filePath(QStringLiteral("resources/army-northernvirginia-small_mask.bmp"))));

    auto cavalry = world.Loose(SideCode::Union, UnitType::Cavalry, kCentre, "Troop");
    cavalry->SetHeading(90);
    const QImage picture = cavalry->GamePicture(false);
    // Echelon colour shows at (5, 5) and insignia colour at (5, 12). Column 0 stays white outline,
    // so both marks are clipped under it at alpha 191.
    EXPECT_EQ(picture.pixel(5, 5), qRgba(10, 200, 10, 191));
    EXPECT_EQ(picture.pixel(5, 12), qRgba(200, 200, 0, 191));
    EXPECT_EQ(picture.pixel(0, 5), qRgba(255, 255, 255, 191));

    auto headquarters = world.Loose(SideCode::Union, UnitType::Headquarters, kCentre, "HQ");
    const QImage hq = headquarters->GamePicture(false);
    // The army picture shows at (3, 14). Blue Union fill remains at (1, 14).
    EXPECT_EQ(hq.pixel(3, 14), qRgba(250, 100, 0, 191));
    EXPECT_EQ(hq.pixel(1, 14), qRgba(0, 0, 255, 191)); // left of the army picture, below the mark
}

TEST_F(PictureTest, TypeAndEchelonDefaults)
{
    struct Case {
        int32_t type;
        double speed;
        int32_t artilleryRounds;
        int32_t smallArmsRounds;
        // typeAfter is what Type() reports after construction, which is not always the type
        // requested.
        int32_t typeAfter;
    };
    // Headquarters becomes type 100. Type 4 is unknown, so it gets zero speed, zero rounds and
    // type 0.
    const Case cases[] = {
        {UnitType::Infantry, 5, 0, 40, 1},   {UnitType::Cavalry, 14, 80, 40, 2},
        {UnitType::Artillery, 7, 80, 40, 3}, {UnitType::Headquarters, 14, 0, 40, 100},
        {4, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto unit = world.Loose(SideCode::Confederate, c.type, kCentre, "Unit");
        EXPECT_EQ(unit->BaseSpeed(), c.speed) << c.type;
        EXPECT_EQ(unit->ArtilleryRounds(), c.artilleryRounds) << c.type;
        EXPECT_EQ(unit->InfantryCavalryRounds(), c.smallArmsRounds) << c.type;
        EXPECT_EQ(unit->Type(), c.typeAfter) << c.type;
        // The size, visibility, engagement and posture checks hold for every type, the unknown one
        // included.
        EXPECT_EQ(unit->Width(), 20);
        EXPECT_EQ(unit->Height(), 20);
        EXPECT_FALSE(unit->IsVisible());
        EXPECT_FALSE(unit->IsEngaged());
        EXPECT_EQ(unit->Posture(), 0);
    }
    // Echelons 1 to 5 have names. 0 and 6 give an empty string.
    const std::pair<int32_t, const char*> echelons[] = {
        {0, ""}, {1, "Battalion"}, {2, "Brigade"}, {3, "Division"}, {4, "Corps"}, {5, "Army"}, {6, ""},
    };
    for (const auto& [echelon, name] : echelons) {
        // The fourth constructor argument is the echelon.
        clsUnitObject unit(&world.map, 1, UnitType::Infantry, echelon, kCentre.Longitude,
                           kCentre.Latitude);
        EXPECT_EQ(unit.EchelonName(), name) << echelon;
    }
}

TEST_F(PictureTest, HeadingMinusOneKeepsTheHeading)
{
    auto unit = world.Loose(SideCode::Union, UnitType::Infantry, kCentre, "Unit");
    unit->SetHeading(135);
    // Only -1 is ignored. Other values, such as -2 and 720, are stored as given, without wrapping,
    // while the picture test shows 400 still drawing north.
    unit->SetHeading(-1);
    EXPECT_EQ(unit->Heading(), 135);
    unit->SetHeading(-2);
    EXPECT_EQ(unit->Heading(), -2);
    unit->SetHeading(720);
    EXPECT_EQ(unit->Heading(), 720);
}

} // namespace
