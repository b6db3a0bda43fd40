/*
 * Keeps the membership of one engagement: units are added once, looked up, counted, checked for
 * living enemies on both sides and taken out again. Members sit in a vector of shared pointers in
 * the order they were pushed, and NumberOfUnits gives the last index rather than the count. Every
 * loop over the members yields to the scheduler between units. Methods that erase while walking go
 * from the last index down, so each erase leaves the indices still to be visited unchanged.
 */
#include "engine/clsSituation.h"

#include "foundation/modLog.h"
#include "platform/ToInt32.h"
#include "platform/Yield.h"
#include "units/clsUnitObject.h"
#include "units/modUnitObject.h"

clsSituation::clsSituation(Battlefield* map) : m_MapCanvas(map) {}

void clsSituation::PushUnit(const std::shared_ptr<clsUnitObject>& unit)
{
    // Null and repeated pushes are ignored, so a unit is a member at most once; the HasUnit check
    // walks every member.
    if (unit == nullptr || HasUnit(unit.get())) {
        return;
    }
    m_clsUnitObjects.push_back(unit);
    modLog::Log(unit->Name() + " pushed onto situation #" + std::to_string(m_nSituationNumber));
}

int32_t clsSituation::NumberOfUnits() const
{
    // An empty situation gives -1, so the downward loops below run no pass; three members give 2.
    return static_cast<int32_t>(m_clsUnitObjects.size()) - 1;
}

std::shared_ptr<clsUnitObject> clsSituation::Unit(int32_t index) const
{
    // With three members, index 3 is beyond NumberOfUnits (2) and gives nullptr, as does any
    // negative index.
    if (index < 0 || index > NumberOfUnits()) {
        return nullptr;
    }
    return m_clsUnitObjects[static_cast<size_t>(index)];
}

bool clsSituation::HasUnit(const clsUnitObject* unit) const
{
    for (const std::shared_ptr<clsUnitObject>& member : m_clsUnitObjects) {
        if (modUnitObject::IsMe(member.get(), unit)) {
            return true;
        }
        YieldToScheduler();
    }
    return false;
}

bool clsSituation::HasCombatants() const
{
    // The first living member is the anchor; when every member is dead there is no fight and the
    // answer is false.
    const clsUnitObject* anchor = nullptr;
    for (const std::shared_ptr<clsUnitObject>& member : m_clsUnitObjects) {
        if (!member->IsDead()) {
            anchor = member.get();
            break;
        }
        YieldToScheduler();
    }
    if (anchor == nullptr) {
        return false;
    }
    for (const std::shared_ptr<clsUnitObject>& member : m_clsUnitObjects) {
        if (!modUnitObject::IsFriend(*anchor, *member) && !member->IsDead()) {
            return true;
        }
        YieldToScheduler();
    }
    return false;
}

void clsSituation::Retire()
{
    const std::string number = std::to_string(m_nSituationNumber);
    modLog::Log("Situation #" + number + " retires");
    // The front member is copied before it is erased, which keeps it alive while it is logged and
    // retired.
    while (!m_clsUnitObjects.empty()) {
        const std::shared_ptr<clsUnitObject> member = m_clsUnitObjects.front();
        modLog::Log(member->Name() + " retired from situation #" + number);
        member->RetireFromSituation();
        m_clsUnitObjects.erase(m_clsUnitObjects.begin());
        YieldToScheduler();
    }
}

std::shared_ptr<clsUnitObject> clsSituation::FindClosestOpfor(const clsUnitObject& unit) const
{
    if (m_clsUnitObjects.empty()) {
        return nullptr;
    }
    // An empty situation answers nullptr without asking the unit; otherwise the unit's own
    // map-wide search decides.
    return unit.FindClosestOpfor();
}

void clsSituation::FaceOpfor(clsUnitObject& unit, const clsUnitObject& enemy) const
{
    const int32_t bearing = modGIS::CalculateBearing(unit.Heading(), unit.Latitude(),
                                                     unit.Longitude(), enemy.Latitude(),
                                                     enemy.Longitude());
    // The bearing is measured with the unit's heading and then added to that heading, so the unit
    // turns by that bearing.
    unit.SetHeading(ToInt32(modGIS::AddDegrees(unit.Heading(), bearing)));
}

void clsSituation::RetreatShatteredUnits()
{
    const std::string number = std::to_string(m_nSituationNumber);
    // Copying the pointer keeps a dead member valid for the log that follows its erase.
    for (int32_t i = NumberOfUnits(); i >= 0; --i) {
        const std::shared_ptr<clsUnitObject> member = m_clsUnitObjects[static_cast<size_t>(i)];
        if (!member->ShouldRetreat()) {
            YieldToScheduler();
            continue;
        }
        modLog::Log(member->Name() + " should retreat.");
        // The dead leave as dead: no cheer, no plan, no retreat.
        if (member->IsDead()) {
            member->SetSituation(nullptr);
            m_clsUnitObjects.erase(m_clsUnitObjects.begin() + i);
            modLog::Log(member->Name() + " is dead.");
        } else if (member->CanRetreat()) {
            member->Retreat();
            member->SetSituation(nullptr);
            m_clsUnitObjects.erase(m_clsUnitObjects.begin() + i);
        } else {
            modLog::Log(member->Name() + " can't retreat.");
        }
        YieldToScheduler();
    }
}

void clsSituation::RemoveUnit(const clsUnitObject* unit)
{
    for (int32_t i = NumberOfUnits(); i >= 0; --i) {
        const std::shared_ptr<clsUnitObject>& member = m_clsUnitObjects[static_cast<size_t>(i)];
        if (modUnitObject::IsMe(member.get(), unit)) {
            // The log comes before the erase, since member refers into the vector; only the first
            // match is removed.
            modLog::Log(member->Name() + " removed from situation #" +
                        std::to_string(m_nSituationNumber));
            m_clsUnitObjects.erase(m_clsUnitObjects.begin() + i);
            return;
        }
        YieldToScheduler();
    }
}
