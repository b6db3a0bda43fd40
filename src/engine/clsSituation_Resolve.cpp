// STAND-IN until the infantry combat resolution is written: this whole file is replaced by the
// combat engine's fire fight (force ratios, the six factors, casualties, fatigue, smoke and the
// dispatches). Until then a situation only accrues its seconds and fights nothing.
#include "engine/clsSituation.h"

#include "foundation/Battlefield.h"
#include "units/clsUnitObject.h"

bool clsSituation::Resolve(double dt)
{
    m_dblSeconds += dt * 60;
    m_dblSecondsSinceLastFire += dt * 60;
    return false;
}

std::shared_ptr<clsUnitObject> clsSituation::IsFlanked(const clsUnitObject& /*unit*/) const
{
    return nullptr;
}

bool clsSituation::IsCommanded(const clsUnitObject& unit) const
{
    const std::shared_ptr<clsUnitObject> commander = m_MapCanvas->FindUnit(unit.ParentUnitID());
    return commander != nullptr && !commander->IsDead();
}
