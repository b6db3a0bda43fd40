// The battlefield's questions of distance, contact, direction and area: how far apart two units
// are, which enemy a unit is in contact with, which engaged friend it can support, where it
// falls back to, whether its way home is clear, and the two victory areas.
#include "foundation/Battlefield.h"

#include "engine/clsSituation.h"
#include "foundation/clsMapRectangle.h"
#include "foundation/modLog.h"
#include "platform/ToInt32.h"
#include "platform/Yield.h"
#include "units/UnitCodes.h"
#include "units/clsUnitObject.h"
#include "units/modUnitObject.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The canister distance for guns. It is fixed and does not depend on WeaponRange: a gun whose
// living enemy is strictly closer than this is returned by IsEnemyUnitInCannisterWeaponRange.
constexpr double kCanisterMiles = 0.2;

bool IsArtillery(const clsUnitObject& unit)
{
    return unit.Type() == UnitType::Artillery;
}

// Both tests must pass. A dead unit of the other side is never an enemy here, and a friend is
// never one whether alive or dead.
bool IsLivingEnemy(const clsUnitObject& unit, const clsUnitObject& candidate) REQUIRES(BattleData)
{
    return !candidate.IsDead() && !modUnitObject::IsFriend(unit, candidate);
}

// The heading straight away from one enemy: the heading towards it turned through 180 degrees.
int32_t HeadingAwayFrom(const clsUnitObject& unit, const clsUnitObject& enemy) REQUIRES(BattleData)
{
    // The bearing is reckoned from the unit's own heading, and adding that heading back turns it
    // into a compass heading. Example: heading 90 and bearing 30 give 120 towards the enemy, then
    // 300 away from it.
    const int32_t bearing = modGIS::CalculateBearing(unit.Heading(), unit.Latitude(),
                                                     unit.Longitude(), enemy.Latitude(),
                                                     enemy.Longitude());
    modLog::Log("OpFor " + enemy.Name() + ", bearing " + std::to_string(bearing));
    const int32_t towards = ToInt32(modGIS::AddDegrees(unit.Heading(), bearing));
    return ToInt32(modGIS::AddDegrees(towards, 180));
}

// A fixed area of the map at its design size, the size of the battle's frame.
bool InDesignArea(double left, double top, double right, double bottom, int32_t x, int32_t y)
{
    const clsMapRectangle area(left, top, right, bottom);
    return area.Contains(x, y);
}

} // namespace

double Battlefield::CalculateRange(const clsUnitObject* a, const clsUnitObject* b) const
{
    // A missing unit yields a range of 0. Every caller in this file rejects a null unit before it
    // asks.
    if (a == nullptr || b == nullptr) {
        return 0;
    }
    return modGIS::CalculateDistance(a->Latitude(), a->Longitude(), b->Latitude(), b->Longitude(), 1);
}

std::shared_ptr<clsUnitObject> Battlefield::IsEnemyUnitInInfantryWeaponRange(
    const clsUnitObject* unit) const
{
    if (unit == nullptr || IsArtillery(*unit)) {
        return nullptr;
    }
    // Contact needs the enemy to be within half the weapon's range. Example: a range of 0.3 counts
    // only enemies under 0.15. The situation test below uses the full range instead.
    const double contact = unit->WeaponRange() / 2;
    // The walk runs from the last index down to 0, so the highest-indexed enemy in contact is
    // returned. Each slot from 0 to UnitObjectCount() must hold a unit, because candidates are
    // dereferenced directly.
    for (int32_t i = UnitObjectCount(); i >= 0; --i) {
        const std::shared_ptr<clsUnitObject>& candidate = m_AllUnits[static_cast<size_t>(i)];
        if (IsLivingEnemy(*unit, *candidate) && CalculateRange(unit, candidate.get()) < contact) {
            return candidate;
        }
        YieldToScheduler();
    }
    return nullptr;
}

std::shared_ptr<clsUnitObject> Battlefield::IsFriendlyUnitEngagedInWeaponRange(
    const clsUnitObject* unit) const
{
    if (unit == nullptr) {
        return nullptr;
    }
    const double reach = unit->WeaponRange() / 2;
    // The walk skips dead units, enemies and the unit itself. A friend qualifies only if it
    // already has a situation and stands within half the weapon's range.
    for (int32_t i = UnitObjectCount(); i >= 0; --i) {
        const std::shared_ptr<clsUnitObject>& candidate = m_AllUnits[static_cast<size_t>(i)];
        if (!candidate->IsDead() && modUnitObject::IsFriend(*unit, *candidate) &&
            !modUnitObject::IsMe(unit, candidate.get())) {
            const std::shared_ptr<clsSituation> situation = candidate->Situation();
            if (situation != nullptr && CalculateRange(unit, candidate.get()) < reach) {
                // Only the first such friend is considered.
                return IsUnitInWeaponRangeOfAnEnemyInSituation(unit, situation.get()) ? candidate
                                                                                      : nullptr;
            }
        }
        YieldToScheduler();
    }
    return nullptr;
}

bool Battlefield::IsUnitInWeaponRangeOfAnEnemyInSituation(const clsUnitObject* unit,
                                                          const clsSituation* situation) const
{
    // A gun is never reckoned in range of a situation's enemies, so guns never join a friend's
    // fight this way.
    if (unit == nullptr || situation == nullptr || IsArtillery(*unit)) {
        return false;
    }
    // NumberOfUnits is the last index, so the loop includes it.
    const int32_t last = situation->NumberOfUnits();
    for (int32_t i = 0; i <= last; ++i) {
        const std::shared_ptr<clsUnitObject> member = situation->Unit(i);
        if (member != nullptr && IsLivingEnemy(*unit, *member) &&
            CalculateRange(unit, member.get()) < unit->WeaponRange()) {
            return true;
        }
        YieldToScheduler();
    }
    return false;
}

std::shared_ptr<clsUnitObject> Battlefield::IsEnemyUnitInCannisterWeaponRange(
    const clsUnitObject* unit) const
{
    if (unit == nullptr || !IsArtillery(*unit)) {
        return nullptr;
    }
    for (int32_t i = UnitObjectCount(); i >= 0; --i) {
        const std::shared_ptr<clsUnitObject>& candidate = m_AllUnits[static_cast<size_t>(i)];
        if (IsLivingEnemy(*unit, *candidate) && CalculateRange(unit, candidate.get()) < kCanisterMiles) {
            return candidate;
        }
        YieldToScheduler();
    }
    return nullptr;
}

int32_t Battlefield::CalculateRetreatHeading(const clsUnitObject* unit) const
{
    if (unit == nullptr) {
        return 0;
    }
    const std::shared_ptr<clsSituation> situation = unit->Situation();
    // A unit counts as not engaged when it has no situation, or when its situation has no
    // combatants left. Such a unit turns away from the closest opposing force alone.
    if (situation == nullptr || !situation->HasCombatants()) {
        const std::shared_ptr<clsUnitObject> enemy = unit->FindClosestOpfor();
        if (enemy == nullptr) {
            // Nobody left to turn away from: the unit keeps its heading.
            modLog::Log("Final retreat heading (no opfor) " + std::to_string(unit->Heading()));
            return unit->Heading();
        }
        const int32_t heading = HeadingAwayFrom(*unit, *enemy);
        modLog::Log("Final retreat heading (not engaged) " + std::to_string(heading));
        return heading;
    }
    modLog::Log("Calculating retreat heading for " + unit->Name() + ", current heading " +
                std::to_string(unit->Heading()));
    std::vector<double> headings;
    const int32_t last = situation->NumberOfUnits();
    for (int32_t i = 0; i <= last; ++i) {
        const std::shared_ptr<clsUnitObject> member = situation->Unit(i);
        // Dead enemies still count: the fight was where they stood.
        if (member != nullptr && !modUnitObject::IsFriend(*unit, *member)) {
            const int32_t heading = HeadingAwayFrom(*unit, *member);
            modLog::Log("Suggested retreat heading " + std::to_string(heading));
            headings.push_back(heading);
        }
        YieldToScheduler();
    }
    // The final heading averages the away-headings from every enemy listed in the situation.
    const int32_t heading = ToInt32(modGIS::AverageAngles(headings));
    modLog::Log("Final retreat heading (calc) " + std::to_string(heading));
    return heading;
}

bool Battlefield::ValidateRetreatHeading(int32_t a, int32_t b) const
{
    // The larger heading minus the smaller one, so the order of the two arguments does not matter.
    // Example: 30 and 100 are 70 apart, which is under 90, so the heading is valid.
    const int32_t apart = ToInt32(modGIS::SubtractDegrees(std::max(a, b), std::min(a, b)));
    return apart < 90;
}

bool Battlefield::CalculateIsPathToHomeClear(const clsUnitObject* unit) const
{
    if (unit == nullptr) {
        // A missing unit, or one of any side other than the two named, always has a clear path
        // home.
        return true;
    }
    std::string home;
    if (unit->GeoEntityID() == SideCode::Union) {
        home = "East";
    } else if (unit->GeoEntityID() == SideCode::Confederate) {
        home = "West";
    } else {
        return true;
    }
    // Every unit is scanned here. The walk stops at the first living enemy that blocks the way.
    for (const std::shared_ptr<clsUnitObject>& candidate : m_AllUnits) {
        if (candidate->IsDead() || modUnitObject::IsMe(unit, candidate.get()) ||
            modUnitObject::IsFriend(*unit, *candidate)) {
            continue;
        }
        // A starting heading of 0 makes the bearing a compass bearing, so it can be matched
        // against the home direction's text.
        const int32_t heading = modGIS::CalculateBearing(0, unit->Latitude(), unit->Longitude(),
                                                         candidate->Latitude(), candidate->Longitude());
        if (modGIS::BearingAsCompassText(heading) == home &&
            CalculateRange(unit, candidate.get()) < candidate->WeaponRange()) {
            return false;
        }
    }
    return true;
}

bool Battlefield::IsMarginalVictory(int32_t x, int32_t y) const
{
    // The major area shares its right and bottom edges with this one, and its left (297) and top
    // (351) edges lie inside this one's (231, 213). So every major-victory point is also a
    // marginal one.
    return InDesignArea(231, 213, 574, 574, x, y);
}

bool Battlefield::IsMajorVictory(int32_t x, int32_t y) const
{
    return InDesignArea(297, 351, 574, 574, x, y);
}
