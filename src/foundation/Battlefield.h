#pragma once
// The battlefield: the one model of the ground and everything on it. The map widget shows it and
// the game thread changes it; neither owns the other.
//
// The battlefield owns the ground (BattleGround: frame, terrain, pictures, the battle mutex and
// the battle's state) and hands it out; this header gathers its other parts in marked sections,
// each with its own source file.
//
// Threads: the battle mutex (BattleMutex) guards everything here: the roster and its units, the
// combat theater, the ground's pictures and the side the player commands. The game thread holds
// it for each simulation step; the user-interface thread takes it in short scopes at its entry
// points (paint, commands) with a BattleLock. The operations that need it say so
// (REQUIRES(BattleData)) and a Clang build checks every call (scripts/lockcheck.sh).

#include "foundation/BattleGround.h"

#include <cstdint>
#include <memory>
#include <vector>

class GameFiles;
class RandomSource;
struct FixedRoster;
class clsSituation;
class clsTheater;
class clsUnitObject;

class Battlefield {
public:
    // files: where the ground's pictures and the units' pictures are read from, shared with the
    // program; without them (tests that need no pictures) files of its own over the executable's
    // folder.
    Battlefield();
    explicit Battlefield(std::shared_ptr<GameFiles> files);
    ~Battlefield();
    Battlefield(const Battlefield&) = delete;
    Battlefield& operator=(const Battlefield&) = delete;

    // The ground: its frame, terrain and pictures, the battle mutex, the dirty flag and the
    // battle's state. Everything on the map knows it.
    BattleGround& Ground() { return m_ground; }
    const BattleGround& Ground() const { return m_ground; }
    // The battle mutex and the battle's state, which the ground keeps for the whole battle.
    ::BattleMutex& BattleMutex() const { return m_ground.BattleMutex(); }
    BattleState& State() const { return m_ground.State(); }

    // Start of the battle, once: the ground's pictures and terrain, and the combat theater.
    void Initialize() REQUIRES(BattleData);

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
    // The grids of the fixed positions, when they are fixed and suit grids; else nullptr.
    const FixedRoster* FixedGrids() const REQUIRES(BattleData);
    // FindUnit while the positions are fixed.
    std::shared_ptr<clsUnitObject> FixedFindUnit(int32_t id) const REQUIRES(BattleData);

    BattleGround m_ground;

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
