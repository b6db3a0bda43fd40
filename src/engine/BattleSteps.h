#pragma once
// The steps of a simulation tick, the morning reset and the guns' fire: what changes the battle.
// The movement phase of every tick runs Step3MoveUnits then Step1ReactTo with the tick's lapse;
// the combat phase of every second tick runs Step2ResolveCombat then Step4AfterAction with the
// lapse gathered since the last combat phase. Lapses are game minutes; the flags passed in are
// only ever set to true. The steps work on the whole battlefield that owns them: its roster, its
// theater and its queries.
//
// Threads: the game thread holds the battle mutex for each step; the morning reset runs on the
// user-interface thread under the same mutex once no tick is running.

#include "foundation/BattleMutex.h"

class Battlefield;
class clsUnitObject;

class BattleSteps {
public:
    explicit BattleSteps(Battlefield& map) : m_map(map) {}
    BattleSteps(const BattleSteps&) = delete;
    BattleSteps& operator=(const BattleSteps&) = delete;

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
    // One unit's artillery fire in one combat step of dt game minutes; true when it fired
    // (Artillery.cpp).
    bool ArtilleryAttrition(clsUnitObject& unit, double dt) REQUIRES(BattleData);

private:
    Battlefield& m_map;
};
