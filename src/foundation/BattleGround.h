#pragma once
// The ground the battle is fought on: its geographic frame at the map's design size, its terrain,
// the picture shown to the player, and what every part of the battle shares (the battle mutex,
// the map's dirty flag, the battle's state). Everything placed on the map (clsMapObject) knows
// the ground it lies on; the Battlefield owns it together with the roster and the theater.
//
// The battle is the same whatever the size of the window that shows it: the frame and the
// terrain are fixed at the map's design size, and every pixel here is a pixel of that frame. A
// view of the map converts between its own pixels and latitude/longitude (ViewFrame).
//
// Threads: the battle mutex (BattleMutex) guards the pictures; the operations that need it say so
// (REQUIRES(BattleData)). Free of it: the dirty flag (an atomic), the battle's state (thread-safe
// itself), the frame and the program's files (fixed at construction) and the terrain snapshot,
// which stays readable after the lock is let go.

#include "foundation/BattleMutex.h"
#include "foundation/BattleState.h"
#include "foundation/modGIS.h"

#include <QImage>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class GameFiles;

// The map's geographic frame at one size of the map: degrees per pixel on each axis, and the four
// conversions between latitude/longitude and pixels of that size (origin at the upper-left
// corner, x east, y south). The battle's frame has the design size; a view has its own.
struct MapFrame {
    // The battlefield's fixed bounds, in degrees: north is up, west is left.
    static constexpr double UpperLeftLatitude = 39.85875947854826;
    static constexpr double UpperLeftLongitude = -77.27680206298828;
    static constexpr double LowerRightLatitude = 39.78532331459258;
    static constexpr double LowerRightLongitude = -77.17964172363281;

    int32_t Width = 0;  // pixels
    int32_t Height = 0;
    double GISWidthFactor = 0;  // degrees of longitude per pixel
    double GISHeightFactor = 0; // degrees of latitude per pixel

    // The frame of a map of that size.
    static MapFrame ForSize(int32_t width, int32_t height);

    // The first two give the distance from the upper or left edge whichever side of it the
    // point lies (a point west of the frame mirrors to a positive x); the last two do not.
    double LongitudeAsX(double longitude) const;
    double LatitudeAsY(double latitude) const;
    double XAsLongitude(double x) const;
    double YAsLatitude(double y) const;
};

// The frame and the terrain picture at the design size, made whole when the topographic picture
// is loaded and never changed afterwards: a reader keeps its copy as long as it holds the
// pointer, also when another picture replaces it meanwhile.
struct TerrainSnapshot {
    MapFrame Frame;
    // The green channel of the topographic picture scaled to the frame's size, one byte a pixel
    // (Grayscale8): the rest of the picture is never read. Null without a picture.
    QImage Terrain;

    // The terrain measure (the green channel, 0 to 255) of a pixel of the frame. A pixel off the
    // surface (a leg that runs off the frame) reads the nearest edge pixel; without a terrain
    // picture every pixel reads 0, open ground.
    int Green(int32_t x, int32_t y) const;
};

class BattleGround {
public:
    // files: where the map's pictures and the units' pictures are read from, shared with the
    // program; without them (tests that need no pictures) files of its own over the executable's
    // folder.
    BattleGround();
    explicit BattleGround(std::shared_ptr<GameFiles> files);
    ~BattleGround();
    BattleGround(const BattleGround&) = delete;
    BattleGround& operator=(const BattleGround&) = delete;

    ::BattleMutex& BattleMutex() const { return m_battleMutex; }
    // The files the pictures come from: never null, fixed at construction.
    GameFiles& Files() const { return *m_files; }

    // The map asks to be repainted; the battle flow clears it after its repaint. Atomic.
    void Dirty(bool dirty) { m_bMapDirty.store(dirty); }
    void MapDirty(bool dirty) { m_bMapDirty.store(dirty); }
    bool MapDirty() const { return m_bMapDirty.load(); }
    bool IsDirty() const { return m_bMapDirty.load(); }

    // The state of the battle this ground belongs to: its dispatches, its requests for the
    // screen, its clock, its tick flag and its random source. Usable from any thread. The ground
    // has one of its own until its battle hands it the battle's (UseState, under the battle
    // mutex, before the battle's game thread exists).
    BattleState& State() const { return *m_state; }
    const std::shared_ptr<BattleState>& SharedState() const { return m_state; }
    void UseState(std::shared_ptr<BattleState> state) REQUIRES(BattleData) { m_state = std::move(state); }

    // ==== Map frame ================================================================================
    static constexpr double UpperLeftLatitude = MapFrame::UpperLeftLatitude;
    static constexpr double UpperLeftLongitude = MapFrame::UpperLeftLongitude;
    static constexpr double LowerRightLatitude = MapFrame::LowerRightLatitude;
    static constexpr double LowerRightLongitude = MapFrame::LowerRightLongitude;
    // The map's design size: the size of the battle's own frame, from which a view's zoom is
    // measured.
    static constexpr int32_t DesignWidth = 575;
    static constexpr int32_t DesignHeight = 575;
    // Both full-size pictures are this many pixels square.
    static constexpr int32_t PictureSize = 1488;
    static constexpr const char* MapPictureFile = "dunsmarrow_1488x1488.bmp";
    static constexpr const char* TerrainPictureFile = "dunsmarrow_topo_1488x1488.bmp";

    // The battle's frame: always the design size.
    int32_t Width() const { return m_frame.Width; }
    int32_t Height() const { return m_frame.Height; }

    const MapFrame& Frame() const { return m_frame; }
    double LongitudeAsX(double longitude) const { return m_frame.LongitudeAsX(longitude); }
    double LatitudeAsY(double latitude) const { return m_frame.LatitudeAsY(latitude); }
    double XAsLongitude(double x) const { return m_frame.XAsLongitude(x); }
    double YAsLatitude(double y) const { return m_frame.YAsLatitude(y); }

    // ==== Terrain and legs of a route ==============================================================
    // The terrain at the design size; nullptr until the topographic picture is loaded
    // (CreateMapCanvasPicture) or set. Safe from any thread.
    std::shared_ptr<const TerrainSnapshot> TerrainSurface() const;
    // Rates a leg for terrain from ten samples along it (the origin, never the destination): a
    // mean green of 10 or less gives 0.9, 80 or more 0.2, and 1 - mean/100 between. Throws
    // NilObjectError without a surface, leaving the leg as it was.
    void EvaluateWaypoint(modGIS::Waypoint& waypoint, const TerrainSnapshot* surface) const;
    void EvaluateWaypoint(modGIS::Waypoint& waypoint,
                          const std::shared_ptr<const TerrainSnapshot>& surface) const
    {
        EvaluateWaypoint(waypoint, surface.get());
    }
    // A leg, not yet rated, from one pixel of the frame to another, or from a point (longitude
    // first) to a pixel of the frame.
    modGIS::Waypoint CreateWaypoint(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    modGIS::Waypoint CreateWaypoint(double longitude, double latitude, int32_t x, int32_t y) const;

    // ==== Pictures =================================================================================
    // The map shown to the player, 1488 pixels square; null when its file is missing (the map
    // then draws without it). The topographic picture is kept only as the terrain above.
    const QImage& MapPicture() const REQUIRES(BattleData) { return m_picMapPicture; }
    // Loads both pictures from the resources and rebuilds the terrain (part of the battlefield's
    // Initialize).
    void CreateMapCanvasPicture() REQUIRES(BattleData);
    // A topographic picture of the caller's own in place of the file's (tests, tools); the
    // terrain is rebuilt from it. A null picture gives open ground everywhere.
    void SetTopographicPicture(const QImage& picture) REQUIRES(BattleData);

private:
    // Stores the frame at the design size.
    void GeoCode();
    // Makes the terrain snapshot at the design size from the topographic picture.
    void NewTerrain() REQUIRES(BattleData);

    mutable ::BattleMutex m_battleMutex;
    const std::shared_ptr<GameFiles> m_files;
    std::atomic<bool> m_bMapDirty{false};
    std::shared_ptr<BattleState> m_state = std::make_shared<BattleState>();

    MapFrame m_frame; // set by the constructor, never changed
    QImage m_picMapPicture GUARDED_BY(BattleData);
    QImage m_picTerrain GUARDED_BY(BattleData);
    mutable std::mutex m_terrainMutex; // guards the pointer; the snapshot itself never changes
    std::shared_ptr<const TerrainSnapshot> m_terrain;
};
