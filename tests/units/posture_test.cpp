// Postures, rules of engagement and the unit codes' texts.
#include "UnitTestWorld.h"

#include "units/modUnitObject.h"

#include <gtest/gtest.h>

namespace {

using namespace unittest;

// The fields a posture may change, as they stand before it is set ("kept" means these values).
constexpr double kSpeedBefore = 0.5;
// 99, 3 and 100 are not values any posture writes, so a field left at one of them was untouched.
constexpr int32_t kOrdersBefore = 99;
constexpr int32_t kRetreatsBefore = 3;
constexpr double kLoadingBefore = 100;

// Each row gives the type and the posture requested, then what the unit must hold afterwards.
struct PostureCase {
    int32_t type;
    int32_t requested;
    int32_t posture;
    double speedPercentage;
    int32_t orders;
    int32_t retreatCount;
    double loadingSeconds;
    bool aimPointSet;
    // Each non-null log text follows the unit's name.
    const char* log; // nullptr: no line
};

// Hold zeroes speed, retreats and loading and sets orders 6. Moving and disengaging clear the aim
// point. Engaged keeps orders and retreats. Postures 9, 10, 11, 0 and 12 change nothing and log
// nothing. A gun asked to attack moves, and a gun asked to defend holds.
const PostureCase kPostureCases[] = {
    {Inf, 1, 1, 0, 6, 0, 0, true, " set to hold."},
    {Inf, 2, 2, 1.0, 5, 0, kLoadingBefore, false, " set moving."},
    {Inf, 3, 3, 0, kOrdersBefore, kRetreatsBefore, kLoadingBefore, true, " set engaged."},
    {Inf, 4, 4, 1.0, 7, kRetreatsBefore, kLoadingBefore, false, " set disengaging."},
    {Inf, 5, 5, 1.1, 1, 0, kLoadingBefore, true, " set attacking."},
    {Inf, 6, 6, 0, 3, 0, kLoadingBefore, true, " set defending, weapons free."},
    {Inf, 7, 7, 0, 4, 0, kLoadingBefore, true, " set defending, all hazards, weapons free."},
    {Inf, 8, 8, 1.1, 2, 0, kLoadingBefore, true, " set attacking, all hazards."},
    {Inf, 9, 9, kSpeedBefore, kOrdersBefore, kRetreatsBefore, kLoadingBefore, true, nullptr},
    {Inf, 10, 10, kSpeedBefore, kOrdersBefore, kRetreatsBefore, kLoadingBefore, true, nullptr},
    {Inf, 11, 11, kSpeedBefore, kOrdersBefore, kRetreatsBefore, kLoadingBefore, true, nullptr},
    {Inf, 0, 0, kSpeedBefore, kOrdersBefore, kRetreatsBefore, kLoadingBefore, true, nullptr},
    {Inf, 12, 12, kSpeedBefore, kOrdersBefore, kRetreatsBefore, kLoadingBefore, true, nullptr},
    // Guns never attack or defend by posture.
    {Art, 1, 1, 0, 6, 0, 0, true, " set to hold."},
    {Art, 2, 2, 1.0, 5, 0, kLoadingBefore, false, " set moving."},
    {Art, 3, 3, 0, kOrdersBefore, kRetreatsBefore, kLoadingBefore, true, " set engaged."},
    {Art, 4, 4, 1.0, 7, kRetreatsBefore, kLoadingBefore, false, " set disengaging."},
    {Art, 5, 2, 1.0, 5, 0, kLoadingBefore, false, " set moving."},
    {Art, 6, 1, 0, 6, 0, 0, true, " set to hold."},
    {Art, 7, 1, 0, 6, 0, 0, true, " set to hold."},
    {Art, 8, 2, 1.0, 5, 0, kLoadingBefore, false, " set moving."},
    {Art, 9, 9, kSpeedBefore, kOrdersBefore, kRetreatsBefore, kLoadingBefore, true, nullptr},
    {Art, 10, 10, kSpeedBefore, kOrdersBefore, kRetreatsBefore, kLoadingBefore, true, nullptr},
    {Art, 11, 11, kSpeedBefore, kOrdersBefore, kRetreatsBefore, kLoadingBefore, true, nullptr},
};

// A unit whose posture-governed fields hold recognisable values.
void PrimeFields(clsUnitObject& unit)
{
    // Stored and Restore round-trip the unit's fields, so only the five set here differ from a
    // freshly built unit.
    clsUnitObject::StoredFields fields = unit.Stored();
    fields.SpeedPercentage = kSpeedBefore;
    fields.Orders = kOrdersBefore;
    fields.RetreatCount = kRetreatsBefore;
    fields.ArtilleryLoadingSeconds = kLoadingBefore;
    fields.AimPointSet = true;
    unit.Restore(fields);
}

TEST(PostureTest, SettingAPostureSetsItsRowOfFields)
{
    World world;
    for (const PostureCase& c : kPostureCases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " posture " + std::to_string(c.requested));
        // Each row gets a new unit, so no posture carries over from the row before.
        auto unit = world.Loose(SideCode::Union, c.type, kCentre, "Hale's Brigade");
        PrimeFields(*unit);
        // The capture starts after priming, so only lines from SetPosture are seen.
        LogCapture log;
        unit->SetPosture(c.requested);
        EXPECT_EQ(unit->Posture(), c.posture);
        EXPECT_DOUBLE_EQ(unit->SpeedPercentage(), c.speedPercentage);
        EXPECT_EQ(unit->Orders(), c.orders);
        EXPECT_EQ(unit->RetreatCount(), c.retreatCount);
        EXPECT_DOUBLE_EQ(unit->ArtilleryLoadingSeconds(), c.loadingSeconds);
        EXPECT_EQ(unit->AimPointSet(), c.aimPointSet);
        // Both flags follow orders, not posture. For example, attacking gives orders 1 and is
        // offensive, while hold's orders 6 is neither offensive nor defensive.
        EXPECT_EQ(unit->IsOffensive(), c.orders == 1 || c.orders == 2);
        EXPECT_EQ(unit->IsDefensive(), c.orders == 3 || c.orders == 4);
        const std::vector<std::string> lines = log.Messages();
        if (c.log == nullptr) {
            EXPECT_TRUE(lines.empty());
        } else {
            EXPECT_EQ(lines, std::vector<std::string>{std::string("Hale's Brigade") + c.log});
        }
    }
}

TEST(PostureTest, ArtilleryToldNoFireWhileStandingHolds)
{
    struct Case {
        int32_t type;
        int32_t posture;
        int32_t roe;
        int32_t postureAfter;
    };
    // Only artillery that is Loading or Engaged and told NoFire drops to Hold. Moving and
    // disengaging guns, other rules such as the out-of-range 7, and infantry keep their posture.
    const Case cases[] = {
        {Art, PostureCode::Loading, ROECode::NoFire, PostureCode::Hold},
        {Art, PostureCode::Engaged, ROECode::NoFire, PostureCode::Hold},
        {Art, PostureCode::Moving, ROECode::NoFire, PostureCode::Moving},
        {Art, PostureCode::Disengaging, ROECode::NoFire, PostureCode::Disengaging},
        {Art, PostureCode::Loading, ROECode::WeaponsTight, PostureCode::Loading},
        {Art, PostureCode::Loading, 7, PostureCode::Loading},
        {Inf, PostureCode::Defending, ROECode::NoFire, PostureCode::Defending},
    };
    World world;
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " posture " + std::to_string(c.posture) +
                     " roe " + std::to_string(c.roe));
        auto unit = world.Loose(SideCode::Union, c.type, kCentre, "Gun");
        // The posture is set before priming, so a drop to Hold must overwrite the primed values.
        // Otherwise orders stay at the primed 99.
        unit->SetPosture(c.posture);
        PrimeFields(*unit);
        unit->SetROE(c.roe);
        EXPECT_EQ(unit->Posture(), c.postureAfter);
        EXPECT_EQ(unit->ROE(), c.roe);
        if (c.postureAfter == PostureCode::Hold) {
            EXPECT_EQ(unit->SpeedPercentage(), 0);
            EXPECT_EQ(unit->Orders(), OrdersCode::Hold);
            EXPECT_EQ(unit->ArtilleryLoadingSeconds(), 0);
        } else {
            EXPECT_EQ(unit->Orders(), kOrdersBefore);
        }
    }
}

TEST(PostureTest, CodeTexts)
{
    // 0, 12 and -1 all read "Undefined".
    const std::pair<int32_t, const char*> postures[] = {
        {0, "Undefined"},     {1, "Hold"},
        {2, "Moving"},        {3, "Engaged"},
        {4, "Disengaging"},   {5, "Attacking!"},
        {6, "Defending"},     {7, "Defending, All Hazards!"},
        {8, "Attacking, All Hazards!"}, {9, "Dead"},
        {10, "Loading"},      {11, "Firing!"},
        {12, "Undefined"},    {-1, "Undefined"},
    };
    for (const auto& [code, text] : postures) {
        EXPECT_EQ(modUnitObject::PostureAsString(code), text) << code;
    }
    const std::pair<int32_t, const char*> rules[] = {
        {-1, "Undefined"}, {0, "No Fire"}, {1, "Weapons Tight"}, {2, "Weapons Free"}, {3, "Undefined"},
    };
    for (const auto& [code, text] : rules) {
        EXPECT_EQ(modUnitObject::ROEAsString(code), text) << code;
    }
    // Names match exactly, case included. An unknown name, an empty one or "army" in lower case
    // gives 1.
    const std::pair<const char*, int32_t> echelons[] = {
        {"Army", 5},   {"Corps", 4}, {"Division", 3}, {"Brigade", 2},
        {"Battalion", 1}, {"", 1},   {"army", 1},     {"Regiment", 1},
    };
    for (const auto& [text, number] : echelons) {
        EXPECT_EQ(modUnitObject::EchelonAsInteger(text), number) << text;
    }
    for (int32_t posture = 0; posture <= 12; ++posture) {
        // The postures that count as moving are moving, disengaging, attacking and attacking, all
        // hazards.
        const bool moving = posture == 2 || posture == 4 || posture == 5 || posture == 8;
        EXPECT_EQ(modUnitObject::IsMoving(posture), moving) << posture;
    }
}

TEST(PostureTest, FriendIsTheSideAndMeIsTheObject)
{
    World world;
    auto a = world.Loose(SideCode::Union, Inf, kCentre, "A");
    auto twin = world.Loose(SideCode::Union, Inf, kCentre, "A");
    auto enemy = world.Loose(SideCode::Confederate, Inf, kCentre, "E");
    // a and twin share side, name and ID but are separate objects.
    a->SetID(7);
    twin->SetID(7);
    // IsFriend compares sides, so a unit is its own friend and so is its twin.
    EXPECT_TRUE(modUnitObject::IsFriend(*a, *a));
    EXPECT_TRUE(modUnitObject::IsFriend(*a, *twin));
    EXPECT_FALSE(modUnitObject::IsFriend(*a, *enemy));
    // IsMe compares pointers. The twin is not a, a null against a unit is false, and two nulls
    // count as the same.
    EXPECT_TRUE(modUnitObject::IsMe(a.get(), a.get()));
    EXPECT_FALSE(modUnitObject::IsMe(a.get(), twin.get()));
    EXPECT_FALSE(modUnitObject::IsMe(a.get(), nullptr));
    EXPECT_TRUE(modUnitObject::IsMe(nullptr, nullptr));
}

} // namespace
