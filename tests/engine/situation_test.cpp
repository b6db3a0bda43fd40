// Combat situations: membership, combatants, retiring, shattered members leaving and facing the
// enemy.
#include "units/UnitTestWorld.h"

#include "engine/clsSituation.h"
#include "units/clsRetreatPlan.h"

#include <gtest/gtest.h>

namespace {

using namespace unittest;

TEST(SituationTest, Membership)
{
    World world;
    auto a = world.Add(SideCode::Union, Inf, kCentre, "A");
    auto b = world.Add(SideCode::Confederate, Inf, At(0, 0.1), "B");
    clsSituation situation(&world.map);
    // NumberOfUnits is the highest member index rather than a count, so an empty situation reports
    // -1 and a single member would report 0.
    EXPECT_EQ(situation.NumberOfUnits(), -1);
    // Unit answers nullptr for any index outside 0..NumberOfUnits, negative ones included.
    EXPECT_EQ(situation.Unit(0), nullptr);
    EXPECT_EQ(situation.Unit(-1), nullptr);
    EXPECT_FALSE(situation.HasCombatants());
    EXPECT_EQ(situation.FindClosestOpfor(*a), nullptr); // no members: no answer

    // The capture starts here so that the log check at the end sees only the pushes and removals
    // below.
    LogCapture log;
    situation.PushUnit(a);
    // Pushing a member a second time is ignored: the count below stays at 1 (two members), and
    // only one push of A is logged.
    situation.PushUnit(a);
    situation.PushUnit(b);
    EXPECT_EQ(situation.NumberOfUnits(), 1);
    EXPECT_EQ(situation.Unit(0), a);
    EXPECT_EQ(situation.Unit(1), b);
    EXPECT_EQ(situation.Unit(2), nullptr);
    EXPECT_TRUE(situation.HasUnit(b.get()));
    EXPECT_EQ(situation.FindClosestOpfor(*a), b);
    EXPECT_FALSE(a->IsEngaged()); // the caller sets the unit's side of it

    auto stranger = world.Loose(SideCode::Union, Inf, kCentre, "Stranger");
    // A unit that was never pushed can be removed without effect: the count holds and nothing is
    // logged.
    situation.RemoveUnit(stranger.get());
    EXPECT_EQ(situation.NumberOfUnits(), 1);
    situation.RemoveUnit(a.get());
    situation.RemoveUnit(b.get());
    EXPECT_EQ(situation.NumberOfUnits(), -1);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                  "A pushed onto situation #0", "B pushed onto situation #0",
                                  "A removed from situation #0", "B removed from situation #0"}));
}

TEST(SituationTest, CombatantsAreLivingMembersOfBothSides)
{
    struct Member {
        int32_t side;
        bool dead;
    };
    struct Case {
        std::vector<Member> members;
        bool combatants;
    };
    // Each case lists members in push order with their side and whether they are dead. Combatants
    // holds only when each of the two sides has at least one living member, however many dead ones
    // stand beside them.
    const Case cases[] = {
        {{}, false},
        {{{1, true}, {1, false}, {2, false}}, true},
        {{{1, false}, {2, true}}, false},
        {{{1, false}, {1, false}}, false},
        {{{1, true}, {2, true}}, false},
        {{{2, false}, {1, true}, {1, false}}, true},
        {{{1, true}, {2, false}, {2, false}}, false},
    };
    for (const Case& c : cases) {
        World world;
        // Each case gets a fresh world, so units of one case never reach another case's situation.
        auto situation = std::make_shared<clsSituation>(&world.map);
        for (const Member& m : c.members) {
            auto unit = world.Add(m.side, Inf, kCentre, "Unit");
            if (m.dead) {
                unit->SetDead(1000);
            }
            situation->PushUnit(unit);
        }
        // The streamed NumberOfUnits, one less than the members pushed, tells which case failed.
        EXPECT_EQ(situation->HasCombatants(), c.combatants) << situation->NumberOfUnits();
    }
}

TEST(SituationTest, RetiringSendsEveryMemberOnItsWay)
{
    World world;
    auto attacker = world.Add(SideCode::Union, Inf, kCentre, "Attacker");
    attacker->SetPosture(PostureCode::Attacking);
    attacker->PushWaypoint(Leg(world.map, kCentre, At(0, 1)));
    auto defender = world.Add(SideCode::Confederate, Inf, At(0, 0.1), "Defender");
    auto gun = world.Add(SideCode::Confederate, Art, At(0, 0.2), "Gun");
    auto situation = world.Engage({attacker, defender, gun});
    for (const auto& unit : {attacker, defender, gun}) {
        unit->SetPosture(PostureCode::Engaged);
        unit->SetROE(ROECode::WeaponsTight);
    }
    LogCapture log;
    situation->Retire();
    // Every member leaves, so the count falls to -1.
    EXPECT_EQ(situation->NumberOfUnits(), -1);
    // Retire chooses each member's posture anew instead of keeping Engaged: the attacker, which
    // has a leg to march, goes back to Attacking, the infantry defender to Defending and the
    // artillery to Hold.
    EXPECT_EQ(attacker->Posture(), PostureCode::Attacking);
    EXPECT_EQ(defender->Posture(), PostureCode::Defending);
    EXPECT_EQ(gun->Posture(), PostureCode::Hold);
    for (const auto& unit : {attacker, defender, gun}) {
        EXPECT_FALSE(unit->IsEngaged());
        EXPECT_EQ(unit->ROE(), ROECode::WeaponsFree);
    }
    // The situation announces its retirement first, then each member in push order.
    EXPECT_EQ(log.Matching({"retires", "retired from situation #0"}),
              (std::vector<std::string>{"Situation #0 retires", "Attacker retired from situation #0",
                                        "Defender retired from situation #0",
                                        "Gun retired from situation #0"}));
}

// Members, last first: D (dead, could retreat), C (dead under an all-hazards order), B (an
// enemy in good order), A (out of rounds: should and can retreat).
TEST(SituationTest, ShatteredMembersLeaveAndTheDeadLeaveAsDead)
{
    World world;
    auto a = world.Add(SideCode::Union, Inf, kCentre, "A");
    auto b = world.Add(SideCode::Confederate, Inf, At(0, 0.1), "B");
    auto c = world.Add(SideCode::Union, Inf, At(90, 0.05), "C");
    auto d = world.Add(SideCode::Union, Inf, At(270, 0.05), "D");
    auto situation = world.Engage({a, b, c, d});
    a->SetPosture(PostureCode::Engaged);
    a->SetInfantryCavalryRounds(0);
    c->SetPosture(PostureCode::DefendingAllHazards);
    c->SetDead(1000);
    d->SetDead(1000);
    // This drains the sounds made while setting up, so the check below sees only those from
    // RetreatShatteredUnits.
    world.TakeSounds();
    LogCapture log;

    // Members are judged last first, as the log order D, C, A shows; B, in good order, is passed
    // over without a message.
    situation->RetreatShatteredUnits();
    // Only B remains, now moved to index 0, and it is still engaged.
    EXPECT_EQ(situation->NumberOfUnits(), 0);
    EXPECT_EQ(situation->Unit(0), b);
    EXPECT_TRUE(b->IsEngaged());
    EXPECT_FALSE(a->IsEngaged());
    EXPECT_FALSE(c->IsEngaged());
    EXPECT_FALSE(d->IsEngaged());
    // A, out of rounds, leaves Disengaging with a retreat plan, and its retreat count rises to 1.
    EXPECT_EQ(a->Posture(), PostureCode::Disengaging);
    EXPECT_TRUE(a->HasRetreatPlan());
    EXPECT_EQ(a->RetreatCount(), 1);
    // The dead leave the situation too, but they keep the Dead posture and get no plan, no route
    // and no retreat counted.
    for (const auto& dead : {c, d}) {
        EXPECT_EQ(dead->Posture(), PostureCode::Dead);
        EXPECT_FALSE(dead->HasRetreatPlan());
        EXPECT_FALSE(dead->HasWaypoints());
        EXPECT_EQ(dead->RetreatCount(), 0);
    }
    EXPECT_EQ(world.TakeSounds(), std::vector<int32_t>{SoundKind::Cheers}); // A's alone
    // C logs no "can't retreat." despite its all-hazards order; its death is logged in its place.
    EXPECT_EQ(log.Matching({" should retreat.", " is dead.", " can't retreat.", " retreat count 1"}),
              (std::vector<std::string>{"D should retreat.", "D is dead.", "C should retreat.",
                                        "C is dead.", "A should retreat.", "A retreat count 1"}));
}

TEST(SituationTest, AMemberThatMayNotRetreatStays)
{
    World world;
    auto holder = world.Add(SideCode::Union, Inf, kCentre, "Holder");
    auto enemy = world.Add(SideCode::Confederate, Inf, At(0, 0.1), "Enemy");
    auto situation = world.Engage({holder, enemy});
    // An all-hazards order plus empty rounds makes a unit that should retreat but may not.
    holder->SetPosture(PostureCode::DefendingAllHazards);
    holder->SetInfantryCavalryRounds(0);
    LogCapture log;
    situation->RetreatShatteredUnits();
    // A second call judges the unit the same way again, so the message is logged twice and the
    // unit still stays.
    situation->RetreatShatteredUnits();
    EXPECT_EQ(situation->NumberOfUnits(), 1);
    EXPECT_TRUE(holder->IsEngaged());
    EXPECT_EQ(holder->Posture(), PostureCode::DefendingAllHazards);
    EXPECT_EQ(log.Matching({" can't retreat."}),
              (std::vector<std::string>{"Holder can't retreat.", "Holder can't retreat."}));
}

TEST(SituationTest, FacingTheEnemy)
{
    World world;
    auto unit = world.Add(SideCode::Union, Inf, kCentre, "Unit");
    clsSituation situation(&world.map);
    // The bearings fall in all four quadrants. The heading is reset to 45 each time, so a right
    // answer cannot be left over from the previous enemy.
    for (int32_t bearing : {0, 90, 200, 315}) {
        auto enemy = world.Loose(SideCode::Confederate, Inf, At(bearing, 0.3), "Enemy");
        unit->SetHeading(45);
        // FaceOpfor turns the unit to the heading from its own position to the enemy's, as
        // modGIS::CalculateHeading gives it. Neither unit is a member of the situation here.
        situation.FaceOpfor(*unit, *enemy);
        EXPECT_EQ(unit->Heading(), modGIS::CalculateHeading(kCentre.Latitude, kCentre.Longitude,
                                                            enemy->Latitude(), enemy->Longitude()))
            << bearing;
    }
}

} // namespace
