#pragma once
// The battlefield: the one model of the ground and everything on it. The map widget shows it and
// the game thread changes it; neither owns the other.
//
// This header gathers the battlefield's parts in marked sections; each part has its own source
// file (Battlefield.cpp holds the map frame and terrain).
//
// The battle is the same whatever the size of the window that shows it: the battlefield's frame
// and terrain are fixed at the map's design size, and every pixel here is a pixel of that frame.
// A view of the map converts between its own pixels and latitude/longitude (ViewFrame).
//
// Threads: the battle mutex (BattleMutex) guards everything here: the roster and its units, the
// combat theater, the pictures and the side the player commands. The game thread holds it for
// each simulation step; the user-interface thread takes it in short scopes at its entry points
// (paint, commands) with a BattleLock. The operations that need it say so (REQUIRES(BattleData))
// and a Clang build checks every call (scripts/lockcheck.sh). Free of it: the dirty flag (an
// atomic), the battle's state (thread-safe itself), the frame and the program's files (fixed at
// construction) and the terrain snapshot, which stays readable after the lock is let go.

#include "foundation/BattleMutex.h"
#include "foundation/BattleState.h"
#include "foundation/modGIS.h"

#include <QImage>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class GameFiles;
class RandomSource;
struct FixedRoster;
class clsSituation;
class clsTheater;
class clsUnitObject;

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

class Battlefield {
public:
    // files: where the map's pictures and the units' pictures are read from, shared with the
    // program; without them (tests that need no pictures) files of its own over the executable's
    // folder.
    Battlefield();
    explicit Battlefield(std::shared_ptr<GameFiles> files);
    ~Battlefield();
    Battlefield(const Battlefield&) = delete;
    Battlefield& operator=(const Battlefield&) = delete;

    ::BattleMutex& BattleMutex() const { return m_battleMutex; }
    // The files the pictures come from (never null; fixed at construction, so free of the lock).
    GameFiles& Files() const { return *m_files; }

    // Start of the battle, once: the two full-size pictures, the terrain at the design size, and
    // the combat theater.
    void Initialize() REQUIRES(BattleData);

    // The map asks to be repainted; the battle flow clears it after its repaint. Atomic.
    void Dirty(bool dirty) { m_bMapDirty.store(dirty); }
    void MapDirty(bool dirty) { m_bMapDirty.store(dirty); }
    bool MapDirty() const { return m_bMapDirty.load(); }
    bool IsDirty() const { return m_bMapDirty.load(); }

    // The state of the battle this battlefield belongs to: its dispatches, its requests for the
    // screen, its clock, its tick flag and its random source. Usable from any thread. A
    // battlefield has one of its own until its battle hands it the battle's (UseState, under the
    // battle mutex, before the battle's game thread exists).
    BattleState& State() const { return *m_state; }
    const std::shared_ptr<BattleState>& SharedState() const { return m_state; }
    void UseState(std::shared_ptr<BattleState> state) REQUIRES(BattleData) { m_state = std::move(state); }

    // ==== Map frame and terrain ====================================================================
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

    // The terrain at the design size; nullptr until the topographic picture is loaded (Initialize)
    // or set. Safe from any thread.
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

    // The map shown to the player, 1488 pixels square; null when its file is missing (the map
    // then draws without it). The topographic picture is kept only as the terrain above.
    const QImage& MapPicture() const REQUIRES(BattleData) { return m_picMapPicture; }
    // Loads both pictures from the resources and rebuilds the terrain (part of Initialize).
    void CreateMapCanvasPicture() REQUIRES(BattleData);
    // A topographic picture of the caller's own in place of the file's (tests, tools); the
    // terrain is rebuilt from it. A null picture gives open ground everywhere.
    void SetTopographicPicture(const QImage& picture) REQUIRES(BattleData);

    // ==== Combat theater ===========================================================================
    // Creates the theater of the battle's combat situations (part of Initialize): a new, empty
    // theater numbered 1 in place of any earlier one. The battlefield is made with one already.
    void CreateCombatTheater() REQUIRES(BattleData);
    // The theater of live situations; never missing.
    clsTheater& Theater() const REQUIRES(BattleData) { return *m_clsTheater; }
    // Appends the situation to the theater and numbers it by the index it now holds there.
    void PushSituation(const std::shared_ptr<clsSituation>& situation) REQUIRES(BattleData);

    // ==== Roster ===================================================================================
    // The roster holds every unit on the battlefield, dead ones included, in drawing order (the
    // last is drawn on top). The battle mutex guards it; the user-interface thread marks its
    // changes to the roster with LockUnits, which counts them in the log and takes no lock of its
    // own.

    // A mark of the roster being changed, as its holder keeps it: released by UnlockUnits, or
    // when it goes (the battle mutex still held).
    class RosterLock {
    public:
        RosterLock(RosterLock&& other) noexcept;
        RosterLock& operator=(RosterLock&&) = delete;
        ~RosterLock() REQUIRES(BattleData);
        bool Held() const { return m_map != nullptr; }

    private:
        friend class Battlefield;
        explicit RosterLock(Battlefield* map);
        Battlefield* m_map;
    };

    // Appends the unit; it is drawn on top.
    void PushUnit(const std::shared_ptr<clsUnitObject>& unit) REQUIRES(BattleData);
    // The unit at that index; nullptr past either end.
    std::shared_ptr<clsUnitObject> UnitObject(int32_t index) const REQUIRES(BattleData);
    // The roster's last index, -1 when it is empty.
    int32_t UnitObjectCount() const REQUIRES(BattleData)
    {
        return static_cast<int32_t>(m_AllUnits.size()) - 1;
    }
    // The unit with that ID nearest the end of the roster, or nullptr.
    std::shared_ptr<clsUnitObject> FindUnit(int32_t id) const REQUIRES(BattleData);
    // Marks a change of the roster ("(L) Unit list lock count n" in the log) until UnlockUnits
    // ("(U) ..."). It orders nothing: the battle mutex does.
    RosterLock LockUnits() REQUIRES(BattleData);
    void UnlockUnits(RosterLock& lock) REQUIRES(BattleData);
    // The side the player commands: 1 Union, 2 Confederate (0 before the battle starts).
    int32_t SideToPlay() const REQUIRES(BattleData) { return m_nSideToPlay; }
    void SideToPlay(int32_t side) REQUIRES(BattleData) { m_nSideToPlay = side; }
    // Empties the roster, last unit first. The caller marks the change with LockUnits.
    void DeleteAllUnits() REQUIRES(BattleData);
    // Moves the unit to the end of the roster, a change marked with LockUnits, so that it is
    // drawn on top; a unit not in the roster changes nothing.
    void BringUnitToTop(const clsUnitObject* unit) REQUIRES(BattleData);

    // ==== Range and contact queries ================================================================
    // Distances are great-circle miles. The contact walks run from the end of the roster down, so
    // the unit nearest the end that qualifies wins, not the nearest one; comparisons with a
    // weapon range are strict.

    // Miles between the two units; 0 when either is missing.
    double CalculateRange(const clsUnitObject* a, const clsUnitObject* b) const REQUIRES(BattleData);
    // A living enemy closer than half the unit's weapon range; never for artillery.
    std::shared_ptr<clsUnitObject> IsEnemyUnitInInfantryWeaponRange(const clsUnitObject* unit) const
        REQUIRES(BattleData);
    // The engaged friend (not the unit itself) nearest the end of the roster within half the
    // unit's weapon range, when an enemy of its situation is within the unit's full weapon range.
    std::shared_ptr<clsUnitObject> IsFriendlyUnitEngagedInWeaponRange(const clsUnitObject* unit) const
        REQUIRES(BattleData);
    // A living enemy member of the situation is closer than the unit's full weapon range; false
    // without a situation and for artillery.
    bool IsUnitInWeaponRangeOfAnEnemyInSituation(const clsUnitObject* unit,
                                                 const clsSituation* situation) const REQUIRES(BattleData);
    // A living enemy closer than 0.2 mile; only artillery asks.
    std::shared_ptr<clsUnitObject> IsEnemyUnitInCannisterWeaponRange(const clsUnitObject* unit) const
        REQUIRES(BattleData);
    // The unit's closest living enemy, or nullptr (clsUnitObject::FindClosestOpfor). Of two at
    // the same range the one later in the roster wins; an enemy at range 0 gives way to the next
    // living enemy in the roster, if there is one.
    std::shared_ptr<clsUnitObject> ClosestOpfor(const clsUnitObject& unit) const REQUIRES(BattleData);

    // While one of these lives, no unit moves and the roster keeps its units and their order: the
    // queries above then find a unit's neighbours in a grid of where the units stand rather than
    // by walking the whole roster, with the same answers. The simulation steps that move no one
    // (Step1ReactTo, Step2ResolveCombat, Step4AfterAction) hold one. They nest.
    class FixedPositions {
    public:
        explicit FixedPositions(Battlefield& map) REQUIRES(BattleData);
        ~FixedPositions() REQUIRES(BattleData);
        FixedPositions(const FixedPositions&) = delete;
        FixedPositions& operator=(const FixedPositions&) = delete;

    private:
        Battlefield& m_map;
    };

    // ==== Retreat headings, path home and victory zones ============================================
    // The heading a unit falls back along: away from the nearest living enemy when it is not in a
    // live fight, else the mean of the headings away from every enemy of its situation. With no
    // living enemy left it keeps its own heading.
    int32_t CalculateRetreatHeading(const clsUnitObject* unit) const REQUIRES(BattleData);
    // The two headings are less than 90 degrees apart (the larger less the smaller).
    bool ValidateRetreatHeading(int32_t a, int32_t b) const;
    // No living enemy in the unit's home direction (east for the Union, west for the
    // Confederacy) has it within its own weapon range.
    bool CalculateIsPathToHomeClear(const clsUnitObject* unit) const REQUIRES(BattleData);
    // The point (pixels of the frame) lies in the marginal or the major victory area.
    bool IsMarginalVictory(int32_t x, int32_t y) const;
    bool IsMajorVictory(int32_t x, int32_t y) const;

    // ==== Simulation steps, combat and artillery fire ===============================================
    // The steps of a tick (the game thread holds the battle mutex for each): the movement phase
    // runs Step3MoveUnits then Step1ReactTo with the tick's lapse; the combat phase runs
    // Step2ResolveCombat then Step4AfterAction with the lapse gathered since the last combat
    // phase. Lapses are game minutes; the flags passed in are only ever set to true.

    // Units with a route move along it; true when any had one. The flags tell whether infantry
    // or other units marched.
    bool Step3MoveUnits(double lapse, bool& infantryMarching, bool& othersMarching) REQUIRES(BattleData);
    // Units in contact form and join combat situations; guns load canister at close range.
    void Step1ReactTo() REQUIRES(BattleData);
    // Every situation is resolved, then every gun fires; true when either fought.
    bool Step2ResolveCombat(double lapse, bool& musketry, bool& cannon) REQUIRES(BattleData);
    // Rest, recovery, the supply cut-off, shattered units and finished situations.
    void Step4AfterAction(double lapse) REQUIRES(BattleData);
    // The start of a new day (user-interface thread, no tick running): every situation
    // retired; every living unit defending with weapons free; every unit rested, resupplied,
    // without route, retreat plan or aim. The fallen stay dead.
    void Morning() REQUIRES(BattleData);
    // The terrain measure (green, 0 to 255) under the unit; 0 (open ground) before any terrain.
    int32_t EvaluateTerrain(const clsUnitObject& unit) const REQUIRES(BattleData);
    // One unit's artillery fire in one combat step of dt game minutes; true when it fired.
    bool ArtilleryAttrition(clsUnitObject& unit, double dt) REQUIRES(BattleData);
    // Every unit whose square (Left, Top, Width) holds the point (pixels of the frame), the one
    // drawn on top first.
    std::vector<std::shared_ptr<clsUnitObject>> ArtilleryRange(int32_t x, int32_t y) const REQUIRES(BattleData);
    // The battle's random source (the guns' draws, game thread only), kept in the battle's state.
    void SetRandomSource(std::shared_ptr<RandomSource> source);
    std::shared_ptr<RandomSource> Random() const;

private:
    // Stores the frame at the design size.
    void GeoCode();
    // Makes the terrain snapshot at the design size from the topographic picture.
    void NewTerrain() REQUIRES(BattleData);
    // The grids of the fixed positions, when they are fixed and suit grids; else nullptr.
    const FixedRoster* FixedGrids() const REQUIRES(BattleData);
    // FindUnit while the positions are fixed.
    std::shared_ptr<clsUnitObject> FixedFindUnit(int32_t id) const REQUIRES(BattleData);

    mutable ::BattleMutex m_battleMutex;
    const std::shared_ptr<GameFiles> m_files;
    std::atomic<bool> m_bMapDirty{false};
    std::shared_ptr<BattleState> m_state = std::make_shared<BattleState>();

    // ---- Map frame and terrain ----
    MapFrame m_frame; // set by the constructor, never changed
    QImage m_picMapPicture GUARDED_BY(BattleData);
    QImage m_picTerrain GUARDED_BY(BattleData);
    mutable std::mutex m_terrainMutex; // guards the pointer; the snapshot itself never changes
    std::shared_ptr<const TerrainSnapshot> m_terrain;

    // ---- Combat theater ----
    static std::shared_ptr<clsTheater> NewTheater() REQUIRES(BattleData);
    std::shared_ptr<clsTheater> m_clsTheater GUARDED_BY(BattleData) = NewTheater();

    // ---- Roster ----
    std::vector<std::shared_ptr<clsUnitObject>> m_AllUnits GUARDED_BY(BattleData);
    int32_t m_nLockCount GUARDED_BY(BattleData) = 0; // for the log only
    int32_t m_nSideToPlay GUARDED_BY(BattleData) = 0;
    // ---- Range and contact queries ----
    // The roster's positions while they are fixed (FixedPositions: m_nFixedPositions above 0);
    // kept between times for its buffers.
    std::unique_ptr<FixedRoster> m_fixedRoster GUARDED_BY(BattleData);
    int32_t m_nFixedPositions GUARDED_BY(BattleData) = 0;
};
