// The ground's map frame, terrain and pictures: where a point of the ground lies on the map at its
// design size, and how hard the ground is to cross along a leg of a route.
#include "foundation/BattleGround.h"

#include "foundation/modLog.h"
#include "platform/NilObjectError.h"
#include "platform/GameFiles.h"
#include "platform/ToInt32.h"
#include "platform/Yield.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <string>

// ---- MapFrame ----

MapFrame MapFrame::ForSize(int32_t width, int32_t height)
{
    MapFrame frame;
    frame.Width = width;
    frame.Height = height;
    frame.GISWidthFactor = std::abs(LowerRightLongitude - UpperLeftLongitude) / width;
    frame.GISHeightFactor = std::abs(LowerRightLatitude - UpperLeftLatitude) / height;
    return frame;
}

double MapFrame::LongitudeAsX(double longitude) const
{
    return std::abs((UpperLeftLongitude - longitude) / GISWidthFactor);
}

double MapFrame::LatitudeAsY(double latitude) const
{
    return std::abs((UpperLeftLatitude - latitude) / GISHeightFactor);
}

double MapFrame::XAsLongitude(double x) const
{
    return UpperLeftLongitude + x * GISWidthFactor;
}

double MapFrame::YAsLatitude(double y) const
{
    return UpperLeftLatitude - y * GISHeightFactor;
}

// ---- TerrainSnapshot ----

int TerrainSnapshot::Green(int32_t x, int32_t y) const
{
    if (Terrain.isNull())
        return 0;
    const int32_t column = std::clamp(x, 0, Terrain.width() - 1);
    const int32_t row = std::clamp(y, 0, Terrain.height() - 1);
    return Terrain.constScanLine(row)[column];
}

// ---- BattleGround ----

BattleGround::BattleGround() : BattleGround(std::make_shared<GameFiles>()) {}

BattleGround::BattleGround(std::shared_ptr<GameFiles> files)
    : m_files(files ? std::move(files) : std::make_shared<GameFiles>())
{
    // The frame is usable from the start and never changes; the terrain comes with the
    // topographic picture.
    GeoCode();
}

BattleGround::~BattleGround() = default;

void BattleGround::GeoCode()
{
    m_frame = MapFrame::ForSize(DesignWidth, DesignHeight);
}

namespace {

// A full-size picture from the resources, drawn at its own size into a picture of 1488 pixels
// square. A missing file is logged and gives no picture: the map goes on without it.
QImage FullSizePicture(GameFiles& files, const char* fileName)
{
    const QImage file = files.LoadPicture(QString::fromLatin1(fileName));
    if (file.isNull()) {
        modLog::Log(std::string("Missing picture ") + fileName);
        return {};
    }
    if (file.size() == QSize(BattleGround::PictureSize, BattleGround::PictureSize) &&
        file.format() == QImage::Format_RGB32) {
        // Already what the drawing would make: the map shares the loaded picture's pixels
        // instead of keeping a second 9 MB of them.
        return file;
    }
    QImage picture(BattleGround::PictureSize, BattleGround::PictureSize, QImage::Format_RGB32);
    if (picture.isNull()) {
        modLog::Log("you got no memory man!");
        throw NilObjectError("No memory for the picture " + std::string(fileName));
    }
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.drawImage(0, 0, file);
    return picture;
}

// The green channel of an RGB32 picture, one byte a pixel; null for a null picture.
QImage GreenChannel(const QImage& picture)
{
    QImage green(picture.size(), QImage::Format_Grayscale8);
    if (picture.isNull() || green.isNull()) {
        return {};
    }
    for (int y = 0; y < picture.height(); ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        uchar* target = green.scanLine(y);
        for (int x = 0; x < picture.width(); ++x) {
            target[x] = static_cast<uchar>(qGreen(source[x]));
        }
    }
    return green;
}

} // namespace

void BattleGround::CreateMapCanvasPicture()
{
    // The topographic picture is read on another thread while this one reads the map (unless
    // both are on their way already: the application reads them ahead at start-up).
    m_files->PreloadPictures({QString::fromLatin1(TerrainPictureFile)});
    m_picMapPicture = FullSizePicture(*m_files, MapPictureFile);
    m_picTerrain = FullSizePicture(*m_files, TerrainPictureFile);
    NewTerrain();
    // Nothing reads the full-size topographic picture once the terrain is built from it: the
    // cache lets go of it too (9 MB).
    m_files->ForgetPicture(QString::fromLatin1(TerrainPictureFile));
}

void BattleGround::SetTopographicPicture(const QImage& picture)
{
    m_picTerrain = picture.convertToFormat(QImage::Format_RGB32);
    NewTerrain();
}

void BattleGround::NewTerrain()
{
    auto snapshot = std::make_shared<TerrainSnapshot>();
    snapshot->Frame = m_frame;
    if (!m_picTerrain.isNull()) {
        // Nearest-pixel scaling keeps the terrain classes of the picture: no blended greens at
        // the edge of a wood.
        const QImage scaled = m_picTerrain
                                  .scaled(m_frame.Width, m_frame.Height, Qt::IgnoreAspectRatio,
                                          Qt::FastTransformation)
                                  .convertToFormat(QImage::Format_RGB32);
        snapshot->Terrain = GreenChannel(scaled);
        if (snapshot->Terrain.isNull())
            modLog::Log("Not enough memory for double buffer!");
    }
    // Only the terrain at the design size is read from here on.
    m_picTerrain = QImage();
    std::lock_guard lock(m_terrainMutex);
    m_terrain = std::move(snapshot);
}

std::shared_ptr<const TerrainSnapshot> BattleGround::TerrainSurface() const
{
    std::lock_guard lock(m_terrainMutex);
    return m_terrain;
}

void BattleGround::EvaluateWaypoint(modGIS::Waypoint& waypoint, const TerrainSnapshot* surface) const
{
    if (!surface)
        throw NilObjectError("There is no terrain to rate the leg on.");
    // Ten samples from the origin on, 0.11 of the way apart: the destination itself is never one.
    double sum = 0;
    int count = 0;
    for (double f = 0; f < 1; f += 0.11) {
        const modGIS::PolarCoordinate p =
            modGIS::GetEarthMiddlePoint(f, waypoint.Origin.Latitude, waypoint.Origin.Longitude,
                                        waypoint.Destination.Latitude,
                                        waypoint.Destination.Longitude);
        const int32_t x = ToInt32(surface->Frame.LongitudeAsX(p.Longitude));
        const int32_t y = ToInt32(surface->Frame.LatitudeAsY(p.Latitude));
        sum += surface->Green(x, y);
        ++count;
        YieldToScheduler();
    }
    double mean = sum / count / 100;
    if (mean < 0.1)
        mean = 0.1;
    if (mean > 0.8)
        mean = 0.8;
    waypoint.TerrainFactor = 1 - mean;
}

modGIS::Waypoint BattleGround::CreateWaypoint(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    modGIS::Waypoint leg;
    leg.Origin = {YAsLatitude(y1), XAsLongitude(x1)};
    leg.Destination = {YAsLatitude(y2), XAsLongitude(x2)};
    return leg;
}

modGIS::Waypoint BattleGround::CreateWaypoint(double longitude, double latitude, int32_t x,
                                             int32_t y) const
{
    modGIS::Waypoint leg;
    leg.Origin = {latitude, longitude};
    leg.Destination = {YAsLatitude(y), XAsLongitude(x)};
    return leg;
}
