// The battlefield's questions of distance, contact, direction and area: how far apart two units
// are, which enemy a unit is in contact with, which engaged friend it can support, where it
// falls back to, whether its way home is clear, the two victory areas, who stands under a gun's
// aim and the terrain under a unit.
#include "engine/BattleQueries.h"

#include "engine/UnitGrid.h"
#include "engine/clsSituation.h"
#include "foundation/BattleGround.h"
#include "foundation/clsMapRectangle.h"
#include "foundation/modLog.h"
#include "platform/ToInt32.h"
#include "platform/Yield.h"
#include "units/UnitCodes.h"
#include "units/clsUnitObject.h"
#include "units/modUnitObject.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kCanisterMiles = 0.2;

bool IsArtillery(const clsUnitObject& unit)
{
    return unit.Type() == UnitType::Artillery;
}

bool IsLivingEnemy(const clsUnitObject& unit, const clsUnitObject& candidate) REQUIRES(BattleData)
{
    return !candidate.IsDead() && !modUnitObject::IsFriend(unit, candidate);
}

// The heading straight away from one enemy: the heading towards it turned through 180 degrees.
int32_t HeadingAwayFrom(const clsUnitObject& unit, const clsUnitObject& enemy) REQUIRES(BattleData)
{
    const int32_t bearing = modGIS::CalculateBearing(unit.Heading(), unit.Latitude(),
                                                     unit.Longitude(), enemy.Latitude(),
                                                     enemy.Longitude());
    modLog::Log("OpFor " + enemy.Name() + ", bearing " + std::to_string(bearing));
    const int32_t towards = ToInt32(modGIS::AddDegrees(unit.Heading(), bearing));
    return ToInt32(modGIS::AddDegrees(towards, 180));
}

modGIS::PolarCoordinate PositionOf(const clsUnitObject& unit) REQUIRES(BattleData)
{
    return modGIS::PolarCoordinate{unit.Latitude(), unit.Longitude()};
}

using Units = std::vector<std::shared_ptr<clsUnitObject>>;

// Which of the fixed grids a walk looks in: those of the unit's own side, or of every other side.
enum class Whose { Friends, Enemies };

template <typename Visit>
void ForEachGrid(const FixedRoster& fixed, const clsUnitObject& unit, Whose whose, Visit visit) REQUIRES(BattleData)
{
    for (int32_t s = 0; s < fixed.sideCount; ++s) {
        const FixedRoster::SideGrid& sideGrid = fixed.sides[static_cast<size_t>(s)];
        if ((sideGrid.side == unit.GeoEntityID()) == (whose == Whose::Friends)) {
            visit(sideGrid.grid);
        }
    }
}

// The contact walks: from the end of the roster down, as a walk over the whole roster goes, but
// only over the units that may stand closer than miles to the unit (the others would fail any
// range test within miles), until accept takes one: that unit, or nullptr. While the positions
// are fixed the walk looks only at the friends' or the enemies' grid, as the test asks.
template <typename Accept>
std::shared_ptr<clsUnitObject> LastWithin(const Units& roster, const FixedRoster* fixed,
                                          const clsUnitObject& unit, Whose whose, double miles,
                                          Accept accept) REQUIRES(BattleData)
{
    const modGIS::PolarCoordinate at = PositionOf(unit);
    if (fixed != nullptr) {
        // Each grid's walk stops at its highest taker: the highest of those is the answer.
        int32_t last = -1;
        ForEachGrid(*fixed, unit, whose, [&](const UnitGrid& grid) REQUIRES(BattleData) {
            const int32_t found = grid.LastNear(at, miles, [&](int32_t i) REQUIRES(BattleData) {
                return i > last && accept(*roster[static_cast<size_t>(i)]);
            });
            last = std::max(last, found);
        });
        return last < 0 ? nullptr : roster[static_cast<size_t>(last)];
    }
    const modGIS::DistanceLimit limit(at.Latitude, miles);
    for (size_t i = roster.size(); i-- > 0;) {
        const clsUnitObject& candidate = *roster[i];
        if (!limit.CertainlyBeyond(candidate.Latitude() - at.Latitude, candidate.Longitude() - at.Longitude,
                                   modGIS::CosineOfLatitudeLowerBound(candidate.Latitude())) &&
            accept(candidate)) {
            return roster[i];
        }
    }
    return nullptr;
}

// A fixed area of the map at its design size, the size of the battle's frame.
bool InDesignArea(double left, double top, double right, double bottom, int32_t x, int32_t y)
{
    const clsMapRectangle area(left, top, right, bottom);
    return area.Contains(x, y);
}

} // namespace

BattleQueries::BattleQueries(const BattleGround& ground, ::Roster& roster)
    : m_ground(ground), m_roster(roster)
{
}

BattleQueries::~BattleQueries() = default;

double BattleQueries::CalculateRange(const clsUnitObject* a, const clsUnitObject* b) const
{
    if (a == nullptr || b == nullptr) {
        return 0;
    }
    return modGIS::CalculateDistance(a->Latitude(), a->Longitude(), b->Latitude(), b->Longitude(), 1);
}

BattleQueries::FixedPositions::FixedPositions(BattleQueries& queries)
    : m_queries(queries), m_order(queries.m_roster)
{
    if (m_queries.m_nFixedPositions++ > 0) {
        return;
    }
    if (m_queries.m_fixedRoster == nullptr) {
        m_queries.m_fixedRoster = std::make_unique<FixedRoster>(); // kept for its buffers
    }
    FixedRoster& fixed = *m_queries.m_fixedRoster;
    const Units& roster = m_queries.m_roster.Units();
    fixed.longestWeaponRange = 0;
    // The grids of the last time serve again when nobody has moved, come or gone since.
    bool same = fixed.built && fixed.units.size() == roster.size();
    for (size_t i = 0; i < roster.size(); ++i) {
        const clsUnitObject* unit = roster[i].get();
        if (unit == nullptr) {
            same = false;
            continue;
        }
        fixed.longestWeaponRange = std::max(fixed.longestWeaponRange, unit->WeaponRange());
        same = same && fixed.units[i] == unit && fixed.sideOf[i] == unit->GeoEntityID() &&
               modGIS::PolarCoodinateEqual(fixed.positions[i], PositionOf(*unit));
    }
    if (same) {
        return;
    }

    fixed.built = false;
    fixed.units.clear();
    fixed.positions.clear();
    fixed.sideOf.clear();
    fixed.gridded = true;
    for (int32_t s = 0; s < fixed.sideCount; ++s) {
        fixed.sides[static_cast<size_t>(s)].points.clear();
    }
    fixed.sideCount = 0;
    const double none = std::numeric_limits<double>::quiet_NaN();
    for (size_t i = 0; i < roster.size(); ++i) {
        const clsUnitObject* unit = roster[i].get();
        fixed.units.push_back(unit);
        if (unit == nullptr) {
            // A gap in the roster has no position, and so the roster no grid.
            fixed.positions.push_back(modGIS::PolarCoordinate{none, none});
            fixed.sideOf.push_back(0);
            fixed.gridded = false;
            continue;
        }
        fixed.positions.push_back(PositionOf(*unit));
        fixed.sideOf.push_back(unit->GeoEntityID());
        int32_t s = 0;
        while (s < fixed.sideCount && fixed.sides[static_cast<size_t>(s)].side != unit->GeoEntityID()) {
            ++s;
        }
        if (s == fixed.sideCount) {
            if (fixed.sides.size() <= static_cast<size_t>(s)) {
                fixed.sides.emplace_back();
            }
            fixed.sides[static_cast<size_t>(s)].side = unit->GeoEntityID();
            ++fixed.sideCount;
        }
        fixed.sides[static_cast<size_t>(s)].points.push_back(
            UnitGrid::Point{static_cast<int32_t>(i), fixed.positions.back()});
    }
    for (int32_t s = 0; s < fixed.sideCount && fixed.gridded; ++s) {
        FixedRoster::SideGrid& sideGrid = fixed.sides[static_cast<size_t>(s)];
        fixed.gridded = sideGrid.grid.Build(sideGrid.points);
    }
    fixed.built = true;
}

BattleQueries::FixedPositions::~FixedPositions()
{
    if (--m_queries.m_nFixedPositions > 0) {
        return;
    }
#ifndef NDEBUG
    // Nobody moved, changed sides or IDs, and the roster kept its order while the positions were
    // fixed.
    const FixedRoster& fixed = *m_queries.m_fixedRoster;
    const Units& roster = m_queries.m_roster.Units();
    assert(fixed.units.size() == roster.size());
    for (size_t i = 0; i < fixed.units.size(); ++i) {
        const clsUnitObject* unit = roster[i].get();
        assert(fixed.units[i] == unit);
        assert(unit == nullptr ||
               (modGIS::PolarCoodinateEqual(fixed.positions[i], PositionOf(*unit)) &&
                fixed.sideOf[i] == unit->GeoEntityID()));
    }
#endif
}

const FixedRoster* BattleQueries::FixedGrids() const
{
    if (m_nFixedPositions == 0 || !m_fixedRoster->gridded ||
        m_fixedRoster->units.size() != m_roster.Units().size()) {
        return nullptr;
    }
    return m_fixedRoster.get();
}

std::shared_ptr<clsUnitObject> BattleQueries::IsEnemyUnitInInfantryWeaponRange(
    const clsUnitObject* unit) const
{
    if (unit == nullptr || IsArtillery(*unit)) {
        return nullptr;
    }
    const double contact = unit->WeaponRange() / 2;
    return LastWithin(m_roster.Units(), FixedGrids(), *unit, Whose::Enemies, contact,
                      [&](const clsUnitObject& candidate) REQUIRES(BattleData) {
                          return IsLivingEnemy(*unit, candidate) &&
                                 CalculateRange(unit, &candidate) < contact;
                      });
}

std::shared_ptr<clsUnitObject> BattleQueries::IsFriendlyUnitEngagedInWeaponRange(
    const clsUnitObject* unit) const
{
    if (unit == nullptr) {
        return nullptr;
    }
    const double reach = unit->WeaponRange() / 2;
    const std::shared_ptr<clsUnitObject> engaged =
        LastWithin(m_roster.Units(), FixedGrids(), *unit, Whose::Friends, reach,
                   [&](const clsUnitObject& candidate) REQUIRES(BattleData) {
                       return !candidate.IsDead() && modUnitObject::IsFriend(*unit, candidate) &&
                              !modUnitObject::IsMe(unit, &candidate) &&
                              candidate.Situation() != nullptr &&
                              CalculateRange(unit, &candidate) < reach;
                   });
    // Only the first such friend is considered.
    if (engaged == nullptr ||
        !IsUnitInWeaponRangeOfAnEnemyInSituation(unit, engaged->Situation().get())) {
        return nullptr;
    }
    return engaged;
}

bool BattleQueries::IsUnitInWeaponRangeOfAnEnemyInSituation(const clsUnitObject* unit,
                                                          const clsSituation* situation) const
{
    if (unit == nullptr || situation == nullptr || IsArtillery(*unit)) {
        return false;
    }
    const int32_t last = situation->NumberOfUnits();
    for (int32_t i = 0; i <= last; ++i) {
        const std::shared_ptr<clsUnitObject> member = situation->Unit(i);
        if (member != nullptr && IsLivingEnemy(*unit, *member) &&
            modGIS::DistanceLowerBound(unit->Latitude(), unit->Longitude(), member->Latitude(),
                                       member->Longitude()) < unit->WeaponRange() &&
            CalculateRange(unit, member.get()) < unit->WeaponRange()) {
            return true;
        }
        YieldToScheduler();
    }
    return false;
}

std::shared_ptr<clsUnitObject> BattleQueries::IsEnemyUnitInCannisterWeaponRange(
    const clsUnitObject* unit) const
{
    if (unit == nullptr || !IsArtillery(*unit)) {
        return nullptr;
    }
    return LastWithin(m_roster.Units(), FixedGrids(), *unit, Whose::Enemies, kCanisterMiles,
                      [&](const clsUnitObject& candidate) REQUIRES(BattleData) {
                          return IsLivingEnemy(*unit, candidate) &&
                                 CalculateRange(unit, &candidate) < kCanisterMiles;
                      });
}

std::shared_ptr<clsUnitObject> BattleQueries::ClosestOpfor(const clsUnitObject& unit) const
{
    if (const FixedRoster* fixed = FixedGrids()) {
        // In each enemy grid ring by ring of cells around the unit, until no unit farther out can
        // be as close as the closest enemy found. Every enemy at the closest range is then among
        // those seen.
        const modGIS::PolarCoordinate at = PositionOf(unit);
        const Units& roster = m_roster.Units();
        double best = std::numeric_limits<double>::infinity();
        int32_t bestIndex = -1;
        bool settled = true;
        std::vector<int32_t> ring;
        ForEachGrid(*fixed, unit, Whose::Enemies, [&](const UnitGrid& grid) REQUIRES(BattleData) {
            for (int32_t k = 0; settled; ++k) {
                ring.clear();
                const double beyond = grid.Ring(at, k, ring);
                for (const int32_t i : ring) {
                    const clsUnitObject& candidate = *roster[static_cast<size_t>(i)];
                    if (candidate.IsDead() || modUnitObject::IsFriend(unit, candidate) ||
                        modGIS::DistanceLowerBound(at.Latitude, at.Longitude, candidate.Latitude(),
                                                   candidate.Longitude()) > best) {
                        continue; // not an enemy, or certainly farther than the closest so far
                    }
                    const double d = CalculateRange(&unit, &candidate);
                    if (!(d > 0)) {
                        settled = false; // an enemy on the very spot: the walk below settles it
                        break;
                    }
                    if (d < best || (d == best && i > bestIndex)) {
                        best = d;
                        bestIndex = i;
                    }
                }
                if (beyond > best || std::isinf(beyond)) {
                    break;
                }
            }
        });
        if (settled) {
            return bestIndex < 0 ? nullptr : roster[static_cast<size_t>(bestIndex)];
        }
    }
    double best = 0;
    std::shared_ptr<clsUnitObject> closest;
    for (const std::shared_ptr<clsUnitObject>& candidate : m_roster.Units()) {
        if (candidate == nullptr || candidate->IsDead() || modUnitObject::IsFriend(unit, *candidate)) {
            continue;
        }
        const double d = CalculateRange(&unit, candidate.get());
        // A best distance of 0 counts as none found yet, so an enemy at range 0 gives way to
        // the next one; of two at the same range the later one wins.
        if (best == 0) {
            best = d;
        }
        if (d <= best) {
            closest = candidate;
            best = d;
        }
    }
    return closest;
}

int32_t BattleQueries::CalculateRetreatHeading(const clsUnitObject* unit) const
{
    if (unit == nullptr) {
        return 0;
    }
    const std::shared_ptr<clsSituation> situation = unit->Situation();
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
    const int32_t heading = ToInt32(modGIS::AverageAngles(headings));
    modLog::Log("Final retreat heading (calc) " + std::to_string(heading));
    return heading;
}

bool BattleQueries::ValidateRetreatHeading(int32_t a, int32_t b) const
{
    const int32_t apart = ToInt32(modGIS::SubtractDegrees(std::max(a, b), std::min(a, b)));
    return apart < 90;
}

bool BattleQueries::CalculateIsPathToHomeClear(const clsUnitObject* unit) const
{
    if (unit == nullptr) {
        return true;
    }
    // An enemy in the east quarter lies east of the unit (the sine of the heading towards it has
    // the sign of the difference of longitude), one in the west quarter west of it.
    int home = 0;
    UnitGrid::Side side = UnitGrid::Side::Anywhere;
    if (unit->GeoEntityID() == SideCode::Union) {
        home = modGIS::CompassQuarter(90);
        side = UnitGrid::Side::East;
    } else if (unit->GeoEntityID() == SideCode::Confederate) {
        home = modGIS::CompassQuarter(270);
        side = UnitGrid::Side::West;
    } else {
        return true;
    }
    // An enemy blocks the way when the unit is within the enemy's own weapon range and the
    // enemy lies in the home direction; the bearing is only worth measuring once in range.
    const auto blocks = [&](const clsUnitObject& candidate) REQUIRES(BattleData) {
        if (candidate.IsDead() || modUnitObject::IsMe(unit, &candidate) ||
            modUnitObject::IsFriend(*unit, candidate) ||
            !(modGIS::DistanceLowerBound(unit->Latitude(), unit->Longitude(), candidate.Latitude(),
                                         candidate.Longitude()) < candidate.WeaponRange()) ||
            !(CalculateRange(unit, &candidate) < candidate.WeaponRange())) {
            return false;
        }
        const int32_t heading = modGIS::CalculateBearing(0, unit->Latitude(), unit->Longitude(),
                                                         candidate.Latitude(), candidate.Longitude());
        return modGIS::CompassQuarter(heading) == home;
    };
    const Units& roster = m_roster.Units();
    if (const FixedRoster* fixed = FixedGrids()) {
        bool blocked = false;
        ForEachGrid(*fixed, *unit, Whose::Enemies, [&](const UnitGrid& grid) REQUIRES(BattleData) {
            blocked = blocked || grid.AnyNear(PositionOf(*unit), fixed->longestWeaponRange, side,
                                              [&](int32_t i) REQUIRES(BattleData) {
                                                  return blocks(*roster[static_cast<size_t>(i)]);
                                              });
        });
        return !blocked;
    }
    return std::none_of(roster.begin(), roster.end(),
                        [&](const std::shared_ptr<clsUnitObject>& candidate) REQUIRES(BattleData) {
                            return blocks(*candidate);
                        });
}

bool BattleQueries::IsMarginalVictory(int32_t x, int32_t y) const
{
    return InDesignArea(231, 213, 574, 574, x, y);
}

bool BattleQueries::IsMajorVictory(int32_t x, int32_t y) const
{
    return InDesignArea(297, 351, 574, 574, x, y);
}

std::vector<std::shared_ptr<clsUnitObject>> BattleQueries::ArtilleryRange(int32_t x, int32_t y) const
{
    std::vector<std::shared_ptr<clsUnitObject>> targets;
    for (int32_t i = m_roster.UnitObjectCount(); i >= 0; --i) {
        const std::shared_ptr<clsUnitObject> unit = m_roster.UnitObject(i);
        if (unit == nullptr) {
            continue;
        }
        const clsMapRectangle square(unit->Left(), unit->Top(), unit->Width());
        if (square.Contains(x, y)) {
            targets.push_back(unit);
        }
    }
    return targets;
}

int32_t BattleQueries::EvaluateTerrain(const clsUnitObject& unit) const
{
    const std::shared_ptr<const TerrainSnapshot> surface = m_ground.TerrainSurface();
    if (surface == nullptr) {
        return 0; // no terrain yet: open ground
    }
    return surface->Green(unit.X(), unit.Y());
}
