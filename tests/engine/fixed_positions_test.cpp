// The range and contact queries give the answers of a walk over the whole roster, whether they
// look units up in the grid of fixed positions (as the steps that move no one do) or walk the
// roster skipping the pairs certainly out of range: the same unit, from the same end of the
// roster, on crowded and on open fields, with the fallen, the engaged, units standing on the very
// same spot and ties of range.
#include "EngineFixture.h"

#include "engine/clsSituation.h"
#include "platform/Random.h"
#include "units/modUnitObject.h"

using namespace enginetest;

namespace fixedpositions {

using Unit = std::shared_ptr<clsUnitObject>;

class FixedPositionsTest : public EngineTest {
protected:
    std::vector<Unit> Roster() const
    {
        std::vector<Unit> roster;
        for (int32_t i = 0; i <= map.Roster().UnitObjectCount(); ++i) {
            roster.push_back(map.Roster().UnitObject(i));
        }
        return roster;
    }

    // The walks over the whole roster, as the game has always made them.
    Unit ReferenceContact(const Unit& unit, double miles, bool guns) const
    {
        if ((unit->Type() == UnitType::Artillery) != guns) {
            return nullptr;
        }
        const std::vector<Unit> roster = Roster();
        for (auto it = roster.rbegin(); it != roster.rend(); ++it) {
            if (!(*it)->IsDead() && !modUnitObject::IsFriend(*unit, **it) &&
                map.Queries().CalculateRange(unit.get(), it->get()) < miles) {
                return *it;
            }
        }
        return nullptr;
    }
    Unit ReferenceSupport(const Unit& unit) const
    {
        const double reach = unit->WeaponRange() / 2;
        const std::vector<Unit> roster = Roster();
        for (auto it = roster.rbegin(); it != roster.rend(); ++it) {
            const Unit& c = *it;
            if (!c->IsDead() && modUnitObject::IsFriend(*unit, *c) && c != unit && c->Situation() != nullptr &&
                map.Queries().CalculateRange(unit.get(), c.get()) < reach) {
                return map.Queries().IsUnitInWeaponRangeOfAnEnemyInSituation(unit.get(), c->Situation().get()) ? c : nullptr;
            }
        }
        return nullptr;
    }
    bool ReferencePathHome(const Unit& unit) const
    {
        const std::string home = unit->GeoEntityID() == SideCode::Union ? "East" : "West";
        for (const Unit& c : Roster()) {
            if (c->IsDead() || c == unit || modUnitObject::IsFriend(*unit, *c)) {
                continue;
            }
            const int32_t heading = modGIS::CalculateBearing(0, unit->Latitude(), unit->Longitude(),
                                                             c->Latitude(), c->Longitude());
            if (modGIS::BearingAsCompassText(heading) == home &&
                map.Queries().CalculateRange(unit.get(), c.get()) < c->WeaponRange()) {
                return false;
            }
        }
        return true;
    }
    Unit ReferenceClosest(const Unit& unit) const
    {
        double best = 0;
        Unit closest;
        for (const Unit& c : Roster()) {
            if (c->IsDead() || modUnitObject::IsFriend(*unit, *c)) {
                continue;
            }
            const double d = map.Queries().CalculateRange(unit.get(), c.get());
            if (best == 0) {
                best = d;
            }
            if (d <= best) {
                closest = c;
                best = d;
            }
        }
        return closest;
    }
    Unit ReferenceFind(int32_t id) const
    {
        const std::vector<Unit> roster = Roster();
        for (auto it = roster.rbegin(); it != roster.rend(); ++it) {
            if ((*it)->ID() == id) {
                return *it;
            }
        }
        return nullptr;
    }

    // Every query for every unit, against the walks.
    void ExpectTheWalksAnswers(const char* how)
    {
        SCOPED_TRACE(how);
        int contacts = 0;
        int blocked = 0;
        for (const Unit& unit : Roster()) {
            SCOPED_TRACE(unit->Name());
            const Unit contact = map.Queries().IsEnemyUnitInInfantryWeaponRange(unit.get());
            ASSERT_EQ(contact, ReferenceContact(unit, unit->WeaponRange() / 2, false));
            contacts += contact != nullptr;
            ASSERT_EQ(map.Queries().IsEnemyUnitInCannisterWeaponRange(unit.get()), ReferenceContact(unit, 0.2, true));
            ASSERT_EQ(map.Queries().IsFriendlyUnitEngagedInWeaponRange(unit.get()), ReferenceSupport(unit));
            const bool clear = map.Queries().CalculateIsPathToHomeClear(unit.get());
            ASSERT_EQ(clear, ReferencePathHome(unit));
            blocked += !clear;
            ASSERT_EQ(unit->FindClosestOpfor(), ReferenceClosest(unit));
            ASSERT_EQ(map.Roster().FindUnit(unit->ID()), ReferenceFind(unit->ID()));
        }
        // The field is one where these questions have both answers.
        EXPECT_GT(contacts, 0);
        EXPECT_GT(blocked, 0);
    }

    // n units within `miles` of the middle, both sides, every type, ranges of every length; some
    // fallen, some in fights, some standing where another stands, some sharing an ID.
    void Field(int n, double miles, uint64_t seed)
    {
        RandomSource random(seed);
        std::vector<Unit> units;
        for (int i = 0; i < n; ++i) {
            UnitSpec wanted;
            wanted.side = random.Range(1, 2);
            const int32_t types[] = {UnitType::Infantry, UnitType::Cavalry, UnitType::Artillery,
                                     UnitType::Headquarters};
            wanted.type = types[random.Range(0, 3)];
            wanted.name = "U" + std::to_string(i);
            wanted.id = i % 50 == 7 ? 7 : i + 1;
            modGIS::PolarCoordinate at =
                Offset(Centre(), random.Range(1, 360), miles * std::sqrt(random.Uniform()));
            if (i % 9 == 4) {
                at = units.back()->PolarCoordinate(); // on the very spot of the one before
            }
            Unit unit = Add(wanted, at);
            unit->SetWeaponRange(0.1 + 0.7 * random.Uniform());
            if (i % 11 == 5) {
                unit->SetDead(wanted.men);
            }
            units.push_back(unit);
        }
        for (int k = 0; k + 1 < n; k += 13) {
            if (!modUnitObject::IsFriend(*units[static_cast<size_t>(k)], *units[static_cast<size_t>(k + 1)])) {
                auto situation = std::make_shared<clsSituation>(&map);
                for (const Unit& member : {units[static_cast<size_t>(k)], units[static_cast<size_t>(k + 1)]}) {
                    situation->PushUnit(member);
                    member->SetSituation(situation);
                }
                map.PushSituation(situation);
            }
        }
    }
};

TEST_F(FixedPositionsTest, CrowdedFieldAnswersAsTheWalks)
{
    Field(400, 1.0, 3);
    ExpectTheWalksAnswers("walking the roster");
    const BattleQueries::FixedPositions fixed(map.Queries());
    ExpectTheWalksAnswers("from the grid");
}

TEST_F(FixedPositionsTest, OpenFieldAnswersAsTheWalks)
{
    Field(300, 3.0, 5);
    ExpectTheWalksAnswers("walking the roster");
    const BattleQueries::FixedPositions fixed(map.Queries());
    const BattleQueries::FixedPositions nested(map.Queries());
    ExpectTheWalksAnswers("from the grid");
}

TEST_F(FixedPositionsTest, TheGridFollowsMovesAndArrivalsBetweenSteps)
{
    const Unit unit = Add({SideCode::Union, UnitType::Infantry, 1000, "Unit", 1}, Centre());
    const Unit enemy = Add({SideCode::Confederate, UnitType::Infantry, 1000, "Enemy", 2}, Offset(Centre(), 90, 1));
    {
        const BattleQueries::FixedPositions fixed(map.Queries());
        EXPECT_EQ(map.Queries().IsEnemyUnitInInfantryWeaponRange(unit.get()), nullptr);
        EXPECT_EQ(unit->FindClosestOpfor(), enemy);
    }
    const modGIS::PolarCoordinate near = Offset(Centre(), 90, 0.1);
    enemy->SetLatitude(near.Latitude);
    enemy->SetLongitude(near.Longitude);
    {
        const BattleQueries::FixedPositions fixed(map.Queries());
        EXPECT_EQ(map.Queries().IsEnemyUnitInInfantryWeaponRange(unit.get()), enemy);
        EXPECT_FALSE(map.Queries().CalculateIsPathToHomeClear(unit.get()));
    }
    const Unit arrival = Add({SideCode::Confederate, UnitType::Infantry, 1000, "Arrival", 3}, Offset(Centre(), 270, 0.05));
    {
        const BattleQueries::FixedPositions fixed(map.Queries());
        EXPECT_EQ(map.Queries().IsEnemyUnitInInfantryWeaponRange(unit.get()), arrival);
        EXPECT_EQ(unit->FindClosestOpfor(), arrival);
        EXPECT_EQ(map.Roster().FindUnit(3), arrival);
    }
    // A unit off the map's frame altogether is found all the same.
    const Unit stray = Add({SideCode::Confederate, UnitType::Infantry, 1000, "Stray", 4}, {60, 10});
    const BattleQueries::FixedPositions fixed(map.Queries());
    EXPECT_EQ(map.Roster().FindUnit(4), stray);
    EXPECT_EQ(map.Queries().IsEnemyUnitInInfantryWeaponRange(unit.get()), arrival);
    EXPECT_EQ(stray->FindClosestOpfor(), unit);
}

} // namespace fixedpositions
