// The four steps of a simulation tick and the morning reset. The movement phase of every tick
// moves the units (Step3MoveUnits) and lets them react to each other (Step1ReactTo); the combat
// phase of every second tick resolves the situations and the guns (Step2ResolveCombat) and
// then rests, recovers and cuts off units and retires finished situations (Step4AfterAction).
// The game thread holds the battle mutex for each step; the morning reset runs on the
// user-interface thread under the same mutex once no tick is running.
#include "foundation/Battlefield.h"

#include "engine/EngineText.h"
#include "engine/clsSituation.h"
#include "engine/clsTheater.h"
#include "foundation/modLog.h"
#include "platform/Ticks.h"
#include "units/UnitCodes.h"
#include "units/clsUnitObject.h"

#include <memory>
#include <string>
#include <vector>

namespace {

void LogDuration(const char* label, int64_t startTicks)
{
    modLog::Log(label + EngineText::Seconds(startTicks, Ticks()) + " seconds");
}

// Enters a unit into a situation: both sides of the reference, and the Engaged posture.
void Engage(const std::shared_ptr<clsSituation>& situation, const std::shared_ptr<clsUnitObject>& unit)
    REQUIRES(BattleData)
{
    unit->SetSituation(situation);
    unit->SetPosture(PostureCode::Engaged);
    situation->PushUnit(unit);
}

} // namespace

bool Battlefield::Step3MoveUnits(double lapse, bool& infantryMarching, bool& othersMarching)
{
    const int64_t start = Ticks();
    bool anyRoute = false;
    for (int32_t i = 0; i <= UnitObjectCount(); ++i) {
        const std::shared_ptr<clsUnitObject> unit = UnitObject(i);
        if (unit == nullptr || !unit->HasWaypoints()) {
            continue;
        }
        if (unit->LinearMove(lapse)) {
            if (unit->Type() == UnitType::Infantry) {
                infantryMarching = true;
            } else {
                othersMarching = true;
            }
        } else {
            unit->WaypointCompleted();
        }
        unit->ApplyFatigueMovement(lapse);
        anyRoute = true;
    }
    LogDuration("Step3MoveUnits() - ", start);
    return anyRoute;
}

void Battlefield::Step1ReactTo()
{
    const int64_t start = Ticks();
    const FixedPositions fixed(*this);
    for (int32_t i = 0; i <= UnitObjectCount(); ++i) {
        const std::shared_ptr<clsUnitObject> v = UnitObject(i);
        if (v == nullptr || v->IsDead() || v->IsRetreating()) {
            continue;
        }
        const bool artillery = v->Type() == UnitType::Artillery;

        // Contact with an enemy: the first of the two already fighting takes the other in, or
        // the two start a new situation. Units already fighting elsewhere stay where they are.
        // A gun's own scan never draws it into a situation.
        if (!artillery) {
            if (const std::shared_ptr<clsUnitObject> w = IsEnemyUnitInInfantryWeaponRange(v.get())) {
                const std::shared_ptr<clsSituation> vs = v->Situation();
                const std::shared_ptr<clsSituation> ws = w->Situation();
                if (vs == nullptr && ws != nullptr) {
                    Engage(ws, v);
                } else if (vs != nullptr && ws == nullptr) {
                    Engage(vs, w);
                } else if (vs == nullptr && ws == nullptr) {
                    const auto situation = std::make_shared<clsSituation>(this);
                    situation->PushUnit(v);
                    situation->PushUnit(w);
                    v->SetSituation(situation);
                    w->SetSituation(situation);
                    v->SetPosture(PostureCode::Engaged);
                    w->SetPosture(PostureCode::Engaged);
                    PushSituation(situation);
                }
            }

            // Support of an engaged friend whose enemies are within reach.
            if (!v->IsEngaged()) {
                if (const std::shared_ptr<clsUnitObject> f =
                        IsFriendlyUnitEngagedInWeaponRange(v.get())) {
                    if (const std::shared_ptr<clsSituation> fs = f->Situation()) {
                        Engage(fs, v);
                    }
                }
            }
        }

        // A gun with an enemy at close range loads canister; without one it goes back to shell.
        if (artillery && !v->IsEngaged()) {
            if (const std::shared_ptr<clsUnitObject> c = IsEnemyUnitInCannisterWeaponRange(v.get())) {
                modLog::Log(v->Name() + " trying to cannister " + c->Name());
                v->ArtilleryPrepareToFireAtClosestOpFor();
            } else if (v->ShellType() == ShellKind::Canister) {
                modLog::Log(v->Name() + " cease fire cannister.");
                v->SetROE(ROECode::WeaponsTight);
                v->SetShellType(ShellKind::Shell);
            }
        }
    }
    LogDuration("Step1ReactTo() - ", start);
}

bool Battlefield::Step2ResolveCombat(double lapse, bool& musketry, bool& cannon)
{
    bool fought = false;
    const int64_t start = Ticks();
    const FixedPositions fixed(*this);
    for (int32_t i = 0; i <= Theater().NumberOfSituations(); ++i) {
        const std::shared_ptr<clsSituation> situation = Theater().Situation(i);
        if (situation == nullptr) {
            continue;
        }
        modLog::Log("Resolving situation #" + std::to_string(i));
        std::string members = "Units (" + std::to_string(situation->NumberOfUnits() + 1) + ") : ";
        for (int32_t m = 0; m <= situation->NumberOfUnits(); ++m) {
            members += situation->Unit(m)->Name() + " ";
        }
        modLog::Log(members);
        if (situation->Resolve(lapse)) {
            musketry = true;
            fought = true;
        }
    }
    LogDuration("Step2ResolveCombat() InfantryCombat - ", start);

    const int64_t artilleryStart = Ticks();
    for (int32_t i = 0; i <= UnitObjectCount(); ++i) {
        const std::shared_ptr<clsUnitObject> unit = UnitObject(i);
        if (unit != nullptr && ArtilleryAttrition(*unit, lapse)) {
            cannon = true;
            fought = true;
        }
    }
    LogDuration("Step2ResolveCombat() ArtilleryAttrition - ", artilleryStart);
    return fought;
}

void Battlefield::Step4AfterAction(double lapse)
{
    const int64_t start = Ticks();
    const FixedPositions fixed(*this);
    for (int32_t i = 0; i <= UnitObjectCount(); ++i) {
        const std::shared_ptr<clsUnitObject> unit = UnitObject(i);
        if (unit == nullptr || unit->IsDead()) {
            continue;
        }
        // Asked once for both uses: resting and recovering change no one's position or losses,
        // so the answer holds through the unit's turn.
        const bool pathHomeClear = CalculateIsPathToHomeClear(unit.get());
        if (!unit->IsEngaged()) {
            unit->ApplyRest(lapse, pathHomeClear);
        }
        if (unit->HasRetreatPlan()) {
            unit->RetreatPlanEvaluate(m_ground);
        }
        if (!pathHomeClear) {
            State().PushGameMessage("Sir, " + unit->Name() + " is cut off from supply!");
        }
    }

    for (int32_t i = 0; i <= Theater().NumberOfSituations(); ++i) {
        if (const std::shared_ptr<clsSituation> situation = Theater().Situation(i)) {
            situation->RetreatShatteredUnits();
        }
    }

    // Finished situations leave the theater; the walk goes on with the one that followed.
    clsTheater& theater = Theater();
    int32_t i = 0;
    while (i <= theater.NumberOfSituations()) {
        const std::shared_ptr<clsSituation> situation = theater.Situation(i);
        const int32_t before = theater.NumberOfSituations();
        if (situation != nullptr && !situation->HasCombatants()) {
            situation->Retire();
            theater.RemoveSituation(situation.get());
        }
        if (theater.NumberOfSituations() == before) {
            ++i;
        }
    }
    LogDuration("Step4AfterAction() - ", start);
}

void Battlefield::Morning()
{
    clsTheater& theater = Theater();
    std::vector<std::shared_ptr<clsSituation>> situations;
    for (int32_t i = 0; i <= theater.NumberOfSituations(); ++i) {
        situations.push_back(theater.Situation(i));
    }
    for (const std::shared_ptr<clsSituation>& situation : situations) {
        situation->Retire();
        theater.RemoveSituation(situation.get());
    }

    for (int32_t i = 0; i <= UnitObjectCount(); ++i) {
        const std::shared_ptr<clsUnitObject> unit = UnitObject(i);
        if (unit == nullptr) {
            continue;
        }
        unit->ClearAllWaypoints();
        // The fallen stay fallen: only the living stand to arms again. A fallen unit that was
        // still listed in a situation has just been given a posture by its retirement: it is
        // laid to rest again.
        if (unit->IsDead()) {
            unit->MakeDead();
        } else {
            unit->SetPosture(PostureCode::Defending);
            unit->SetROE(ROECode::WeaponsFree);
        }
        unit->SetRetreatPlan(nullptr);
        unit->SetAimPointSet(false);
        unit->SetFatigue(-0.9);
        unit->SetArtilleryRounds(clsUnitObject::kFullArtilleryRounds);
        unit->SetInfantryCavalryRounds(clsUnitObject::kFullInfantryCavalryRounds);
    }
    m_ground.MapDirty(true);
}
