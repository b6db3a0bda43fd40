#pragma once
// The battlefield: the one model of the battle, the whole of its parts. The map widget shows it
// and the game thread changes it; neither owns the other. It owns
// - the ground (BattleGround, foundation): frame, terrain, pictures, the battle mutex, the dirty
//   flag and the battle's state;
// - the roster (Roster, units): every unit in drawing order, and the side the player commands;
// - the combat theater (clsTheater): the live situations;
// - the queries (BattleQueries): range, contact, retreat headings, the way home, victory areas;
// - the steps (BattleSteps): the four simulation steps, the morning reset and the guns' fire;
// and hands each out. To a unit it is its Surroundings: the ground, the roster and the questions
// about the units around it, answered by the queries.
//
// Threads: the battle mutex (BattleMutex) guards everything here: the roster and its units, the
// combat theater, the ground's pictures and the side the player commands. The game thread holds
// it for each simulation step; the user-interface thread takes it in short scopes at its entry
// points (paint, commands) with a BattleLock. The operations that need it say so
// (REQUIRES(BattleData)) and a Clang build checks every call (scripts/lockcheck.sh).

#include "engine/BattleQueries.h"
#include "engine/BattleSteps.h"
#include "foundation/BattleGround.h"
#include "units/Roster.h"
#include "units/Surroundings.h"

#include <memory>

class GameFiles;
class clsSituation;
class clsTheater;
class clsUnitObject;

class Battlefield final : public Surroundings {
public:
    // files: where the ground's pictures and the units' pictures are read from, shared with the
    // program; without them (tests that need no pictures) files of its own over the executable's
    // folder.
    Battlefield();
    explicit Battlefield(std::shared_ptr<GameFiles> files);
    ~Battlefield();

    // Start of the battle, once: the ground's pictures and terrain, and the combat theater.
    void Initialize() REQUIRES(BattleData);

    // ==== The parts ================================================================================
    BattleGround& Ground() override { return m_ground; }
    const BattleGround& Ground() const { return m_ground; }
    ::Roster& Roster() override { return m_roster; }
    const ::Roster& Roster() const { return m_roster; }
    BattleQueries& Queries() { return m_queries; }
    const BattleQueries& Queries() const { return m_queries; }
    BattleSteps& Steps() { return m_steps; }

    // The battle mutex and the battle's state, which the ground keeps for the whole battle.
    ::BattleMutex& BattleMutex() const { return m_ground.BattleMutex(); }
    BattleState& State() const { return m_ground.State(); }

    // ==== Combat theater ===========================================================================
    // Creates the theater of the battle's combat situations (part of Initialize): a new, empty
    // theater numbered 1 in place of any earlier one. The battlefield is made with one already.
    void CreateCombatTheater() REQUIRES(BattleData);
    // The theater of live situations; never missing.
    clsTheater& Theater() const REQUIRES(BattleData) { return *m_clsTheater; }
    // Appends the situation to the theater and numbers it by the index it now holds there.
    void PushSituation(const std::shared_ptr<clsSituation>& situation) REQUIRES(BattleData);

private:
    // ---- What a unit asks of its surroundings: the queries answer ----
    std::shared_ptr<clsUnitObject> ClosestOpfor(const clsUnitObject& unit) const override
        REQUIRES(BattleData);
    std::shared_ptr<clsUnitObject> IsEnemyUnitInInfantryWeaponRange(const clsUnitObject* unit) const override
        REQUIRES(BattleData);
    bool CalculateIsPathToHomeClear(const clsUnitObject* unit) const override REQUIRES(BattleData);
    int32_t CalculateRetreatHeading(const clsUnitObject* unit) const override REQUIRES(BattleData);
    void LeaveSituation(clsSituation& situation, const clsUnitObject& unit) override REQUIRES(BattleData);

    static std::shared_ptr<clsTheater> NewTheater() REQUIRES(BattleData);

    BattleGround m_ground;
    ::Roster m_roster;
    BattleQueries m_queries{m_ground, m_roster};
    BattleSteps m_steps{*this};
    std::shared_ptr<clsTheater> m_clsTheater GUARDED_BY(BattleData) = NewTheater();
};
