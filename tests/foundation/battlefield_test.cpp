// The battlefield's map frame: conversions and zoom at several map sizes, the terrain surface
// and the rating of a leg for terrain, and the start with missing or present pictures.
#include "foundation/Battlefield.h"
#include "platform/Files.h"
#include "platform/NilObjectError.h"
#include "platform/Pictures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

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
modGIS::Waypoint Leg(const Battlefield& map, double x1, double x2)
{
    const double latitude = map.YAsLatitude(map.Height() / 2 + 0.5);
    modGIS::Waypoint leg;
    leg.Origin = {latitude, map.XAsLongitude(x1)};
    leg.Destination = {latitude, map.XAsLongitude(x2)};
    return leg;
}

TEST(BattlefieldFrame, CornersAndZoomAtSeveralSizes)
{
    struct Case {
        int width, height;
        double zoomX, zoomY;
    };
    const Case cases[] = {{575, 575, 1, 1}, {1150, 575, 2, 1}, {300, 862, 300.0 / 575, 862.0 / 575}};
    Battlefield map;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        map.Resized(c.width, c.height);
        EXPECT_EQ(map.Width(), c.width);
        EXPECT_DOUBLE_EQ(map.ZoomXFactor(), c.zoomX);
        EXPECT_DOUBLE_EQ(map.ZoomYFactor(), c.zoomY);
        EXPECT_EQ(map.LongitudeAsX(Battlefield::UpperLeftLongitude), 0);
        EXPECT_EQ(map.LatitudeAsY(Battlefield::UpperLeftLatitude), 0);
        EXPECT_NEAR(map.LongitudeAsX(Battlefield::LowerRightLongitude), c.width, 1e-9);
        EXPECT_NEAR(map.LatitudeAsY(Battlefield::LowerRightLatitude), c.height, 1e-9);
        EXPECT_NEAR(map.XAsLongitude(c.width), Battlefield::LowerRightLongitude, 1e-12);
        EXPECT_NEAR(map.YAsLatitude(c.height), Battlefield::LowerRightLatitude, 1e-12);
        // West of the left edge and north of the top mirror to positive pixels; the way back
        // does not mirror.
        const double west = Battlefield::UpperLeftLongitude - 0.01;
        const double north = Battlefield::UpperLeftLatitude + 0.01;
        EXPECT_NEAR(map.LongitudeAsX(west), map.LongitudeAsX(Battlefield::UpperLeftLongitude + 0.01), 1e-9);
        EXPECT_GT(map.LatitudeAsY(north), 0);
        EXPECT_LT(map.XAsLongitude(-10), Battlefield::UpperLeftLongitude);
        EXPECT_GT(map.YAsLatitude(-10), Battlefield::UpperLeftLatitude);
    }
    // Twice as wide: the same longitude lies twice as far from the left edge.
    map.Resized(575, 575);
    const double x = map.LongitudeAsX(-77.2);
    map.Resized(1150, 575);
    EXPECT_DOUBLE_EQ(map.LongitudeAsX(-77.2), 2 * x);
}

TEST(BattlefieldFrame, NoSizeAndNoTerrainAreHarmless)
{
    Battlefield map;
    EXPECT_EQ(map.TerrainSurface(), nullptr);
    modGIS::Waypoint leg = Leg(map, 10, 20);
    leg.TerrainFactor = 0.33;
    EXPECT_THROW(map.EvaluateWaypoint(leg, map.TerrainSurface()), NilObjectError);
    EXPECT_EQ(leg.TerrainFactor, 0.33) << "a failed rating changed the leg";

    // A resize before the pictures: a frame without terrain reads as open ground.
    map.Resized(400, 300);
    ASSERT_NE(map.TerrainSurface(), nullptr);
    map.EvaluateWaypoint(leg, map.TerrainSurface());
    EXPECT_DOUBLE_EQ(leg.TerrainFactor, 0.9);

    // A map of no size keeps its last frame: nothing is divided by zero.
    for (const auto& [w, h] : {std::pair{0, 300}, std::pair{400, 0}, std::pair{-1, -1}}) {
        map.Resized(w, h);
        EXPECT_EQ(map.Width(), 400);
        EXPECT_EQ(map.Height(), 300);
        EXPECT_DOUBLE_EQ(map.ZoomXFactor(), 400.0 / 575);
        EXPECT_TRUE(std::isfinite(map.LongitudeAsX(-77.2)));
    }
}

TEST(BattlefieldTerrain, MeanGreenGivesTheFactor)
{
    const struct {
        int green;
        double factor;
    } cases[] = {{0, 0.9}, {10, 0.9}, {30, 0.7}, {50, 0.5}, {80, 1 - 0.8}, {255, 1 - 0.8}};
    Battlefield map;
    map.Resized(64, 64);
    for (const auto& c : cases) {
        QImage ground(64, 64, QImage::Format_RGB32);
        ground.fill(qRgb(200, c.green, 100)); // red and blue play no part
        map.SetTopographicPicture(ground);
        modGIS::Waypoint leg = Leg(map, 5.5, 50.5);
        map.EvaluateWaypoint(leg, map.TerrainSurface());
        EXPECT_DOUBLE_EQ(leg.TerrainFactor, c.factor) << "green " << c.green;
    }
}

TEST(BattlefieldTerrain, TenSamplesFromTheOriginNeverTheDestination)
{
    Battlefield map;
    map.Resized(100, 100);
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
        map.SetTopographicPicture(Stripes(100, 100, {{c.column, 255}}));
        modGIS::Waypoint leg = Leg(map, c.from, c.to);
        map.EvaluateWaypoint(leg, map.TerrainSurface());
        EXPECT_NEAR(leg.TerrainFactor, c.factor, 1e-12);
    }
}

TEST(BattlefieldTerrain, ReadsOffTheSurfaceTakeTheNearestEdge)
{
    Battlefield map;
    map.Resized(50, 40);
    QImage ground(50, 40, QImage::Format_RGB32);
    ground.fill(qRgb(0, 20, 0));
    ground.setPixel(0, 0, qRgb(0, 1, 0));
    ground.setPixel(49, 39, qRgb(0, 2, 0));
    ground.setPixel(49, 0, qRgb(0, 3, 0));
    map.SetTopographicPicture(ground);
    const auto surface = map.TerrainSurface();
    const struct {
        int x, y, green;
    } cases[] = {{-5, -5, 1}, {0, -100, 1}, {50, 40, 2}, {1000, 1000, 2}, {60, -1, 3}, {25, 45, 20}};
    for (const auto& c : cases)
        EXPECT_EQ(surface->Green(c.x, c.y), c.green) << c.x << "," << c.y;

    // A leg that runs far off the frame is rated from the edge pixels.
    modGIS::Waypoint leg = Leg(map, 25.5, 400.5);
    map.EvaluateWaypoint(leg, surface);
    EXPECT_DOUBLE_EQ(leg.TerrainFactor, 1 - 0.2);
}

TEST(BattlefieldTerrain, SnapshotOutlivesAResize)
{
    Battlefield map;
    map.Resized(100, 100);
    map.SetTopographicPicture(Stripes(100, 100, {{99, 77}}));
    const auto before = map.TerrainSurface();
    map.Resized(200, 50);
    const auto after = map.TerrainSurface();
    EXPECT_EQ(before->Frame.Width, 100);
    EXPECT_EQ(before->Green(99, 10), 77);
    EXPECT_EQ(after->Frame.Width, 200);
    EXPECT_EQ(after->Terrain.size(), QSize(200, 50));
    EXPECT_EQ(after->Green(199, 10), 77); // the stripe is scaled with the map, not blurred
    EXPECT_EQ(after->Green(196, 10), 0);
}

TEST(BattlefieldTerrain, GameThreadRatesLegsWhileTheMapIsResized)
{
    // The game thread rates legs on the snapshot it took, without the battle mutex, while the
    // user-interface thread resizes the map under it. (The thread sanitizer run checks this.)
    Battlefield map;
    map.Resized(100, 100);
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
        std::lock_guard lock(map.BattleMutex());
        map.Resized(100 + i % 7, 100 + i % 5);
    }
    done.store(true);
    gameThread.join();
}

TEST(BattlefieldWaypoints, CreatedLegsAreUnrated)
{
    Battlefield map;
    map.Resized(575, 575);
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

class BattlefieldStart : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(QDir(m_folder.path()).mkpath("resources"));
        SetAppFolder(m_folder.path());
        ClearPictureCache();
    }
    void TearDown() override
    {
        SetAppFolder(QString());
        ClearPictureCache();
    }
    QTemporaryDir m_folder;
};

TEST_F(BattlefieldStart, MissingPicturesLeaveAMapWithoutThem)
{
    Battlefield map;
    map.GameMapState(300);
    EXPECT_NO_THROW(map.Initialize());
    EXPECT_EQ(map.GameMapState(), 0);
    EXPECT_TRUE(map.MapPicture().isNull());
    ASSERT_NE(map.TerrainSurface(), nullptr);
    EXPECT_EQ(map.TerrainSurface()->Green(100, 100), 0);
}

TEST_F(BattlefieldStart, PicturesAreLoadedAtFullSizeAndTerrainAtTheMapSize)
{
    QImage topographic(Battlefield::PictureSize, Battlefield::PictureSize, QImage::Format_RGB32);
    topographic.fill(qRgb(10, 120, 10));
    QImage shown(Battlefield::PictureSize, Battlefield::PictureSize, QImage::Format_RGB32);
    shown.fill(qRgb(230, 220, 190));
    const QString resources = ResourcesFolder() + "/";
    ASSERT_TRUE(topographic.save(resources + Battlefield::TerrainPictureFile));
    ASSERT_TRUE(shown.save(resources + Battlefield::MapPictureFile));

    Battlefield map;
    map.Resized(850, 700);
    map.Initialize();
    EXPECT_EQ(map.MapPicture().size(), QSize(1488, 1488));
    EXPECT_EQ(map.MapPicture().pixel(700, 700), qRgb(230, 220, 190));
    const auto surface = map.TerrainSurface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->Terrain.size(), QSize(850, 700));
    EXPECT_EQ(surface->Green(849, 699), 120);
    // The loaded files are not kept twice.
    EXPECT_EQ(map.MapPicture().constBits(), LoadPicture(Battlefield::MapPictureFile).constBits());
    EXPECT_EQ(map.TopographicPicture().constBits(),
              LoadPicture(Battlefield::TerrainPictureFile).constBits());
}

TEST_F(BattlefieldStart, ASmallerPictureStandsInTheCornerOfAFullSizeOne)
{
    QImage shown(1000, 800, QImage::Format_RGB32);
    shown.fill(qRgb(230, 220, 190));
    ASSERT_TRUE(shown.save(ResourcesFolder() + "/" + Battlefield::MapPictureFile));

    Battlefield map;
    map.Initialize();
    ASSERT_EQ(map.MapPicture().size(), QSize(1488, 1488));
    EXPECT_EQ(map.MapPicture().pixel(999, 799), qRgb(230, 220, 190));
    EXPECT_EQ(map.MapPicture().pixel(1000, 100), qRgb(0, 0, 0));
    EXPECT_EQ(map.MapPicture().pixel(100, 800), qRgb(0, 0, 0));
}

} // namespace
