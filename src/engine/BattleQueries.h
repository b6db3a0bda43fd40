#pragma once
// The battlefield's questions of distance, contact, direction, area and ground: how far apart two
// units are, which enemy a unit is in contact with, which engaged friend it can support, its
// closest enemy, where it falls back to, whether its way home is clear, the two victory areas,
// who stands under a gun's aim point and the terrain under a unit. They read the ground and the
// roster and change neither; the Battlefield owns them, the simulation steps and the situations
// ask them, and the units ask some through their Surroundings.
//
// Distances are great-circle miles. The contact walks run from the end of the roster down, so the
// unit nearest the end that qualifies wins, not the nearest one; comparisons with a weapon range
// are strict.
//
// Threads: under the battle mutex, as the roster they walk (REQUIRES(BattleData)).

#include "foundation/BattleMutex.h"
#include "units/Roster.h"

#include <cstdint>
#include <memory>
#include <vector>

class BattleGround;
struct FixedRoster;
class clsSituation;
class clsUnitObject;

class BattleQueries {
public:
    BattleQueries(const BattleGround& ground, ::Roster& roster);
    ~BattleQueries();
    BattleQueries(const BattleQueries&) = delete;
    BattleQueries& operator=(const BattleQueries&) = delete;

    // ==== Range and contact ========================================================================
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
    // by walking the whole roster, and the roster finds IDs in an index, with the same answers.
    // The simulation steps that move no one (Step1ReactTo, Step2ResolveCombat, Step4AfterAction)
    // hold one. They nest.
    class FixedPositions {
    public:
        explicit FixedPositions(BattleQueries& queries) REQUIRES(BattleData);
        ~FixedPositions() REQUIRES(BattleData);
        FixedPositions(const FixedPositions&) = delete;
        FixedPositions& operator=(const FixedPositions&) = delete;

    private:
        BattleQueries& m_queries;
        ::Roster::FixedOrder m_order;
    };

    // ==== Retreat headings, path home and victory areas ============================================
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

    // ==== Under a gun's aim, under a unit's feet ===================================================
    // Every unit whose square (Left, Top, Width) holds the point (pixels of the frame), the one
    // drawn on top first.
    std::vector<std::shared_ptr<clsUnitObject>> ArtilleryRange(int32_t x, int32_t y) const REQUIRES(BattleData);
    // The terrain measure (green, 0 to 255) under the unit; 0 (open ground) before any terrain.
    int32_t EvaluateTerrain(const clsUnitObject& unit) const REQUIRES(BattleData);

private:
    // The grids of the fixed positions, when they are fixed and suit grids; else nullptr.
    const FixedRoster* FixedGrids() const REQUIRES(BattleData);

    const BattleGround& m_ground;
    ::Roster& m_roster;
    // The roster's positions while they are fixed (FixedPositions: m_nFixedPositions above 0);
    // kept between times for its buffers.
    std::unique_ptr<FixedRoster> m_fixedRoster GUARDED_BY(BattleData);
    int32_t m_nFixedPositions GUARDED_BY(BattleData) = 0;
};
