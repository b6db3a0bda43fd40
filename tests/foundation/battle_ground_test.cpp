// The battle ground's map frame at the design size and a view's at several sizes: conversions and
// zoom, the terrain surface and the rating of a leg for terrain, and the start with missing or
// present pictures.
#include "foundation/BattleGround.h"
#include "foundation/ViewFrame.h"
#include "platform/GameFiles.h"
#include "platform/NilObjectError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace {

constexpr int kDesign = BattleGround::DesignWidth;

// A terrain picture of the map's own size: green 0 everywhere but in the given columns.
QImage Stripes(int width, int height, std::initializer_list<std::pair<int, int>> columns)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(qRgb(0, 0, 0));
    for (const auto& [column, green] : columns) {
        for (int y = 0; y < height; ++y)
            picture.setPixel(column, y, qRgb(0, green, 0));
    }
    return picture;
}

// A leg along the middle row of the map between the centres of two pixel columns.
modGIS::Waypoint Leg(const BattleGround& map, double x1, double x2)
{
    const double latitude = map.YAsLatitude(map.Height() / 2 + 0.5);
    modGIS::Waypoint leg;
    leg.Origin = {latitude, map.XAsLongitude(x1)};
    leg.Destination = {latitude, map.XAsLongitude(x2)};
    return leg;
}

TEST(BattleGroundFrame, TheBattleAtTheDesignSizeAViewAtItsOwn)
{
    // The battle's frame is the design size, whatever shows it.
    BattleGround map;
    EXPECT_EQ(map.Width(), BattleGround::DesignWidth);
    EXPECT_EQ(map.Height(), BattleGround::DesignHeight);

    struct Case {
        int width, height;
        double zoomX, zoomY;
    };
    const Case cases[] = {{575, 575, 1, 1}, {1150, 575, 2, 1}, {300, 862, 300.0 / 575, 862.0 / 575}};
    ViewFrame view;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        view.Resized(c.width, c.height);
        EXPECT_EQ(view.Width(), c.width);
        EXPECT_DOUBLE_EQ(view.ZoomXFactor(), c.zoomX);
        EXPECT_DOUBLE_EQ(view.ZoomYFactor(), c.zoomY);
        EXPECT_EQ(view.LongitudeAsX(BattleGround::UpperLeftLongitude), 0);
        EXPECT_EQ(view.LatitudeAsY(BattleGround::UpperLeftLatitude), 0);
        EXPECT_NEAR(view.LongitudeAsX(BattleGround::LowerRightLongitude), c.width, 1e-9);
        EXPECT_NEAR(view.LatitudeAsY(BattleGround::LowerRightLatitude), c.height, 1e-9);
        EXPECT_NEAR(view.XAsLongitude(c.width), BattleGround::LowerRightLongitude, 1e-12);
        EXPECT_NEAR(view.YAsLatitude(c.height), BattleGround::LowerRightLatitude, 1e-12);
        // West of the left edge and north of the top mirror to positive pixels; the way back
        // does not mirror.
        const double west = BattleGround::UpperLeftLongitude - 0.01;
        const double north = BattleGround::UpperLeftLatitude + 0.01;
        EXPECT_NEAR(view.LongitudeAsX(west), view.LongitudeAsX(BattleGround::UpperLeftLongitude + 0.01), 1e-9);
        EXPECT_GT(view.LatitudeAsY(north), 0);
        EXPECT_LT(view.XAsLongitude(-10), BattleGround::UpperLeftLongitude);
        EXPECT_GT(view.YAsLatitude(-10), BattleGround::UpperLeftLatitude);
    }
    // Twice as wide: the same longitude lies twice as far from the left edge as in the battle.
    view.Resized(1150, 575);
    EXPECT_DOUBLE_EQ(view.LongitudeAsX(-77.2), 2 * map.LongitudeAsX(-77.2));
    // At the design size the view's pixels are the battle's, exactly.
    view.Resized(575, 575);
    EXPECT_EQ(view.LongitudeAsX(-77.2), map.LongitudeAsX(-77.2));
    EXPECT_EQ(view.YAsLatitude(123), map.YAsLatitude(123));
}

TEST(BattleGroundFrame, AViewShowsTheBattlesSmokeAndExplosionsAtItsSize)
{
    ViewFrame view;
    const ScreenRequest smoke{ScreenRequest::Kind::Gunsmoke, 0, 100, 50};
    const ScreenRequest sound{ScreenRequest::Kind::Sound, 3, 100, 50};
    struct Case {
        int width, height;
        int x, y;
    };
    for (const Case& c : {Case{575, 575, 100, 50}, Case{1150, 862, 200, 74}, Case{300, 300, 52, 26}}) {
        view.Resized(c.width, c.height);
        for (const ScreenRequest::Kind kind : {ScreenRequest::Kind::Gunsmoke, ScreenRequest::Kind::Explosion}) {
            ScreenRequest request = smoke;
            request.kind = kind;
            const ScreenRequest shown = view.OnScreen(request);
            EXPECT_EQ(shown.kind, kind);
            EXPECT_EQ(QPoint(shown.x, shown.y), QPoint(c.x, c.y)) << c.width << "x" << c.height;
        }
        const ScreenRequest heard = view.OnScreen(sound);
        EXPECT_EQ(heard.soundKind, 3);
        EXPECT_EQ(QPoint(heard.x, heard.y), QPoint(100, 50)) << "a sound has no place to move";
    }
}

TEST(BattleGroundFrame, NoSizeAndNoTerrainAreHarmless)
{
    BattleGround map;
    EXPECT_EQ(map.TerrainSurface(), nullptr);
    modGIS::Waypoint leg = Leg(map, 10, 20);
    leg.TerrainFactor = 0.33;
    EXPECT_THROW(map.EvaluateWaypoint(leg, map.TerrainSurface()), NilObjectError);
    EXPECT_EQ(leg.TerrainFactor, 0.33) << "a failed rating changed the leg";

    // Terrain without a picture reads as open ground.
    map.SetTopographicPicture(QImage());
    ASSERT_NE(map.TerrainSurface(), nullptr);
    map.EvaluateWaypoint(leg, map.TerrainSurface());
    EXPECT_DOUBLE_EQ(leg.TerrainFactor, 0.9);

    // A view of no size keeps its last frame: nothing is divided by zero.
    ViewFrame view;
    view.Resized(400, 300);
    for (const auto& [w, h] : {std::pair{0, 300}, std::pair{400, 0}, std::pair{-1, -1}}) {
        view.Resized(w, h);
        EXPECT_EQ(view.Width(), 400);
        EXPECT_EQ(view.Height(), 300);
        EXPECT_DOUBLE_EQ(view.ZoomXFactor(), 400.0 / 575);
        EXPECT_TRUE(std::isfinite(view.LongitudeAsX(-77.2)));
    }
}

TEST(BattleGroundTerrain, MeanGreenGivesTheFactor)
{
    const struct {
        int green;
        double factor;
    } cases[] = {{0, 0.9}, {10, 0.9}, {30, 0.7}, {50, 0.5}, {80, 1 - 0.8}, {255, 1 - 0.8}};
    BattleGround map;
    for (const auto& c : cases) {
        QImage ground(64, 64, QImage::Format_RGB32);
        ground.fill(qRgb(200, c.green, 100)); // red and blue play no part
        map.SetTopographicPicture(ground);
        modGIS::Waypoint leg = Leg(map, 5.5, 50.5);
        map.EvaluateWaypoint(leg, map.TerrainSurface());
        EXPECT_DOUBLE_EQ(leg.TerrainFactor, c.factor) << "green " << c.green;
    }
}

TEST(BattleGroundTerrain, TenSamplesFromTheOriginNeverTheDestination)
{
    BattleGround map;
    struct Case {
        const char* name;
        double from, to;
        int column; // the one green column, 255
        double factor;
    };
    const Case cases[] = {
        // One of ten samples on 255: mean 25.5.
        {"origin sampled once", 10.5, 90.5, 10, 1 - 0.255},
        {"destination never sampled", 10.5, 90.5, 90, 0.9},
        {"last sample at 0.99 of the way", 10.5, 90.5, 89, 1 - 0.255},
        {"a leg of no length samples its point ten times", 40.5, 40.5, 40, 1 - 0.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        map.SetTopographicPicture(Stripes(kDesign, kDesign, {{c.column, 255}}));
        modGIS::Waypoint leg = Leg(map, c.from, c.to);
        map.EvaluateWaypoint(leg, map.TerrainSurface());
        EXPECT_NEAR(leg.TerrainFactor, c.factor, 1e-12);
    }
}

TEST(BattleGroundTerrain, ReadsOffTheSurfaceTakeTheNearestEdge)
{
    BattleGround map;
    QImage ground(kDesign, kDesign, QImage::Format_RGB32);
    ground.fill(qRgb(0, 20, 0));
    ground.setPixel(0, 0, qRgb(0, 1, 0));
    ground.setPixel(kDesign - 1, kDesign - 1, qRgb(0, 2, 0));
    ground.setPixel(kDesign - 1, 0, qRgb(0, 3, 0));
    map.SetTopographicPicture(ground);
    const auto surface = map.TerrainSurface();
    const struct {
        int x, y, green;
    } cases[] = {{-5, -5, 1}, {0, -100, 1}, {575, 575, 2}, {1000, 1000, 2}, {600, -1, 3}, {287, 600, 20}};
    for (const auto& c : cases)
        EXPECT_EQ(surface->Green(c.x, c.y), c.green) << c.x << "," << c.y;

    // A leg that runs far off the frame is rated from the edge pixels.
    modGIS::Waypoint leg = Leg(map, 25.5, 1400.5);
    map.EvaluateWaypoint(leg, surface);
    EXPECT_DOUBLE_EQ(leg.TerrainFactor, 1 - 0.2);
}

TEST(BattleGroundTerrain, SnapshotOutlivesANewPicture)
{
    BattleGround map;
    map.SetTopographicPicture(Stripes(kDesign, kDesign, {{574, 77}}));
    const auto before = map.TerrainSurface();
    map.SetTopographicPicture(Stripes(100, 50, {{99, 66}}));
    const auto after = map.TerrainSurface();
    EXPECT_EQ(before->Green(574, 10), 77);
    EXPECT_EQ(before->Green(560, 10), 0);
    // A picture of another size is scaled to the design size, its stripe with it, not blurred.
    EXPECT_EQ(after->Frame.Width, kDesign);
    EXPECT_EQ(after->Terrain.size(), QSize(kDesign, kDesign));
    EXPECT_EQ(after->Green(574, 10), 66);
    EXPECT_EQ(after->Green(560, 10), 0);
}

TEST(BattleGroundTerrain, GameThreadRatesLegsWhileThePictureIsReplaced)
{
    // The game thread rates legs on the snapshot it took, without the battle mutex, while the
    // user-interface thread gives the ground a new picture. (The thread sanitizer run
    // checks this.)
    BattleGround map;
    map.SetTopographicPicture(Stripes(100, 100, {}));
    const modGIS::Waypoint start = Leg(map, 10.5, 90.5);
    std::atomic<bool> done{false};
    std::thread gameThread([&] {
        while (!done.load()) {
            modGIS::Waypoint leg = start;
            map.EvaluateWaypoint(leg, map.TerrainSurface());
            EXPECT_DOUBLE_EQ(leg.TerrainFactor, 0.9);
        }
    });
    for (int i = 0; i < 200; ++i) {
        BattleLock lock(map.BattleMutex());
        map.SetTopographicPicture(Stripes(100 + i % 7, 100 + i % 5, {}));
    }
    done.store(true);
    gameThread.join();
}

TEST(BattleGroundWaypoints, CreatedLegsAreUnrated)
{
    BattleGround map;
    const modGIS::Waypoint fromPixels = map.CreateWaypoint(10, 20, 300, 400);
    EXPECT_EQ(fromPixels.Origin.Latitude, map.YAsLatitude(20));
    EXPECT_EQ(fromPixels.Origin.Longitude, map.XAsLongitude(10));
    EXPECT_EQ(fromPixels.Destination.Latitude, map.YAsLatitude(400));
    EXPECT_EQ(fromPixels.Destination.Longitude, map.XAsLongitude(300));
    EXPECT_EQ(fromPixels.TerrainFactor, 0);

    // From a point: longitude first in the arguments, latitude first in the leg.
    const modGIS::Waypoint fromPoint = map.CreateWaypoint(-77.25, 39.81, 300, 400);
    EXPECT_EQ(fromPoint.Origin.Latitude, 39.81);
    EXPECT_EQ(fromPoint.Origin.Longitude, -77.25);
    EXPECT_EQ(fromPoint.Destination.Latitude, fromPixels.Destination.Latitude);
    EXPECT_EQ(fromPoint.Destination.Longitude, fromPixels.Destination.Longitude);
    EXPECT_EQ(fromPoint.TerrainFactor, 0);
}

class BattleGroundStart : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(QDir(m_folder.path()).mkpath("resources"));
    }
    QTemporaryDir m_folder;
    // The ground's files, over the test's folder.
    std::shared_ptr<GameFiles> m_files = std::make_shared<GameFiles>(m_folder.path());
};

TEST_F(BattleGroundStart, MissingPicturesLeaveAMapWithoutThem)
{
    BattleGround map(m_files);
    EXPECT_NO_THROW(map.CreateMapCanvasPicture());
    EXPECT_TRUE(map.MapPicture().isNull());
    ASSERT_NE(map.TerrainSurface(), nullptr);
    EXPECT_EQ(map.TerrainSurface()->Green(100, 100), 0);
}

TEST_F(BattleGroundStart, PicturesAreLoadedAtFullSizeAndTerrainAtTheDesignSize)
{
    QImage topographic(BattleGround::PictureSize, BattleGround::PictureSize, QImage::Format_RGB32);
    topographic.fill(qRgb(10, 120, 10));
    QImage shown(BattleGround::PictureSize, BattleGround::PictureSize, QImage::Format_RGB32);
    shown.fill(qRgb(230, 220, 190));
    const QString resources = m_files->ResourcesFolder() + "/";
    ASSERT_TRUE(topographic.save(resources + BattleGround::TerrainPictureFile));
    ASSERT_TRUE(shown.save(resources + BattleGround::MapPictureFile));

    // A copy of the topographic picture as read, taken before the ground reads it.
    const QImage readTopographic = m_files->LoadPicture(BattleGround::TerrainPictureFile);
    BattleGround map(m_files);
    map.CreateMapCanvasPicture();
    EXPECT_EQ(map.MapPicture().size(), QSize(1488, 1488));
    EXPECT_EQ(map.MapPicture().pixel(700, 700), qRgb(230, 220, 190));
    const auto surface = map.TerrainSurface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->Terrain.size(), QSize(kDesign, kDesign));
    EXPECT_EQ(surface->Green(kDesign - 1, kDesign - 1), 120);
    // The loaded files are not kept twice.
    EXPECT_EQ(map.MapPicture().constBits(), m_files->LoadPicture(BattleGround::MapPictureFile).constBits());
    // Once the terrain is built, neither the ground nor the cache holds the full-size
    // topographic picture: only the copy taken above does.
    EXPECT_TRUE(readTopographic.isDetached());
}

TEST_F(BattleGroundStart, ASmallerPictureStandsInTheCornerOfAFullSizeOne)
{
    QImage shown(1000, 800, QImage::Format_RGB32);
    shown.fill(qRgb(230, 220, 190));
    ASSERT_TRUE(shown.save(m_files->ResourcesFolder() + "/" + BattleGround::MapPictureFile));

    BattleGround map(m_files);
    map.CreateMapCanvasPicture();
    ASSERT_EQ(map.MapPicture().size(), QSize(1488, 1488));
    EXPECT_EQ(map.MapPicture().pixel(999, 799), qRgb(230, 220, 190));
    EXPECT_EQ(map.MapPicture().pixel(1000, 100), qRgb(0, 0, 0));
    EXPECT_EQ(map.MapPicture().pixel(100, 800), qRgb(0, 0, 0));
}

} // namespace
