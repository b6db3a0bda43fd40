// The battlefield as a whole, and its combat theater: the live situations and their numbers.
#include "foundation/Battlefield.h"

#include "engine/UnitGrid.h"
#include "engine/clsSituation.h"
#include "engine/clsTheater.h"

namespace {

// Every theater this battlefield creates gets this same number.
constexpr int32_t kTheaterNumber = 1;

} // namespace

Battlefield::Battlefield() = default;

Battlefield::Battlefield(std::shared_ptr<GameFiles> files) : m_ground(std::move(files)) {}

Battlefield::~Battlefield() = default;

// The map picture is made first, then the theater. PushSituation depends on m_clsTheater, which
// only CreateCombatTheater sets.
void Battlefield::Initialize()
{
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
    // This replaces any earlier theater, together with all of its situations.
    m_clsTheater = NewTheater();
}

void Battlefield::PushSituation(const std::shared_ptr<clsSituation>& situation)
{
    m_clsTheater->PushSituation(situation);
    // The number is read after the push, so it includes the new situation.
    situation->SituationNumber(m_clsTheater->NumberOfSituations());
}
