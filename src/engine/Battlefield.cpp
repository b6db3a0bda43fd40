// The battlefield as a whole: its start, its combat theater (the live situations and their
// numbers), and the answers to what a unit asks of its surroundings.
#include "engine/Battlefield.h"

#include "engine/clsSituation.h"
#include "engine/clsTheater.h"

namespace {

// The number given to every theater NewTheater makes, so a theater made at construction and one
// remade by Initialize carry the same number.
constexpr int32_t kTheaterNumber = 1;

} // namespace

Battlefield::Battlefield() = default;

Battlefield::Battlefield(std::shared_ptr<GameFiles> files) : m_ground(std::move(files)) {}

Battlefield::~Battlefield() = default;

void Battlefield::Initialize()
{
    // The canvas picture is made first, then CreateCombatTheater replaces the theater made at
    // construction with a fresh, empty one.
    m_ground.CreateMapCanvasPicture();
    CreateCombatTheater();
}

std::shared_ptr<clsTheater> Battlefield::NewTheater()
{
    auto theater = std::make_shared<clsTheater>();
    theater->TheaterNumber(kTheaterNumber);
    return theater;
}

void Battlefield::CreateCombatTheater()
{
    m_clsTheater = NewTheater();
}

void Battlefield::PushSituation(const std::shared_ptr<clsSituation>& situation)
{
    m_clsTheater->PushSituation(situation);
    // The number is read after the push, so it already counts the situation just added.
    situation->SituationNumber(m_clsTheater->NumberOfSituations());
}

// ---- Surroundings ----

std::shared_ptr<clsUnitObject> Battlefield::ClosestOpfor(const clsUnitObject& unit) const
{
    // Each Surroundings question is passed to m_queries unchanged, which was built over this
    // battlefield's own ground and roster.
    return m_queries.ClosestOpfor(unit);
}

std::shared_ptr<clsUnitObject> Battlefield::IsEnemyUnitInInfantryWeaponRange(const clsUnitObject* unit) const
{
    return m_queries.IsEnemyUnitInInfantryWeaponRange(unit);
}

bool Battlefield::CalculateIsPathToHomeClear(const clsUnitObject* unit) const
{
    return m_queries.CalculateIsPathToHomeClear(unit);
}

int32_t Battlefield::CalculateRetreatHeading(const clsUnitObject* unit) const
{
    return m_queries.CalculateRetreatHeading(unit);
}

void Battlefield::LeaveSituation(clsSituation& situation, const clsUnitObject& unit)
{
    // Leaving adds nothing to the situation's own RemoveUnit.
    situation.RemoveUnit(&unit);
}
