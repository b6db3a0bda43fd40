// The selection on the map: which units a point or a rectangle picks and which of them leads,
// how the leader passes on when units are let go, a whole command picked through its
// headquarters, and the questions asked of the selection.
#include "MapUnitsFixture.h"

#include "foundation/clsMapRectangle.h"

namespace {

using Type = int32_t;
// Short names for the unit types keep each case of the tables below on one line.
constexpr Type Inf = UnitType::Infantry;
constexpr Type Art = UnitType::Artillery;
constexpr Type HQ = UnitType::Headquarters;

class MapSelection : public MapUnitsFixture {};

TEST_F(MapSelection, APointPicksEveryUnitUnderItAndTheTopMostNonArtilleryLeads)
{
    // Units get IDs 1, 2, ... from the bottom of the stack up, so in "a gun on top of infantry"
    // the infantry is 1 and the gun 2, and 1 leads because the foot unit is preferred; with one
    // kind only, guns give the lead to the lower unit and foot units to the upper.
    struct Case {
        const char* name;
        std::vector<Type> stack; // bottom first, all on one spot
        std::vector<int32_t> selected;
        int32_t base;
    };
    const std::vector<Case> cases = {
        {"infantry on top of a gun", {Art, Inf}, {1, 2}, 2},
        {"a gun on top of infantry", {Inf, Art}, {1, 2}, 1},
        {"two guns: the lower leads", {Art, Art}, {1, 2}, 1},
        {"two foot units: the upper leads", {Inf, Inf}, {1, 2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The roster is emptied for each case so its IDs can start again at 1 and no unit of an
        // earlier stack lies under the point.
        ClearRoster();
        int32_t id = 1;
        for (const Type type : c.stack) {
            AddUnit(id++, type, 200, 200);
        }
        BattleLock battle(m_map.BattleMutex());
        // The point is 5 off the shared centre on each axis, inside every unit's square, so the
        // count returned equals the stack's size.
        EXPECT_EQ(m_canvas.SelectAllUnits(205, 195), static_cast<int32_t>(c.stack.size()));
        EXPECT_EQ(SelectedIDs(), c.selected);
        EXPECT_EQ(BaseID(), c.base);
    }
}

TEST_F(MapSelection, AUnitsSquareHoldsItsEdgesAndAMissKeepsTheSelection)
{
    // The two units lie 200 apart on each axis, far enough that no point tried near one of them
    // touches the other.
    AddUnit(1, Inf, 100, 100);
    AddUnit(2, Inf, 300, 300);
    BattleLock battle(m_map.BattleMutex());
    // A unit's square reaches 10 either side of its centre with both ends included: 110 is centre
    // plus 10 and hits, while 111 and 89 lie 11 away and miss.
    EXPECT_EQ(m_canvas.SelectAllUnits(110, 110), 1) << "the right and bottom edges hit";
    EXPECT_EQ(m_canvas.SelectAllUnits(90, 90), 1) << "so do the left and top ones";
    EXPECT_EQ(m_canvas.SelectAllUnits(111, 100), 0);
    EXPECT_EQ(m_canvas.SelectAllUnits(100, 89), 0);
    // The misses returned 0 and left the unit picked by the last hit in place.
    EXPECT_EQ(SelectedIDs(), std::vector<int32_t>{1});
    EXPECT_EQ(BaseID(), 1) << "a miss keeps the leader";
    // UnitObjectAt only answers which unit lies at a point, here 5 and 10 off unit 2's centre, and
    // gives nullptr at 200,200, which is 100 from either centre on each axis.
    EXPECT_EQ(m_canvas.UnitObjectAt(305, 310)->ID(), 2);
    EXPECT_EQ(m_canvas.UnitObjectAt(200, 200), nullptr);
    EXPECT_EQ(SelectedIDs(), std::vector<int32_t>{1}) << "asking what lies at a point selects nothing";
}

TEST_F(MapSelection, ARectanglePicksUnitsWhoseCentresItHoldsWhicheverWayItWasDrawn)
{
    AddUnit(1, Inf, 100, 100);
    AddUnit(2, Art, 150, 120);
    AddUnit(3, Inf, 200, 200); // its centre lies exactly on the right edge
    // Unit 4's centre is 1 past the right edge, so it stays out.
    AddUnit(4, Inf, 201, 150);
    BattleLock battle(m_map.BattleMutex());
    // The same area is given by its corners in three orders, top-left first, bottom-right first
    // and top-right first; each must pick units 1 to 3, with unit 3, the top-most foot unit,
    // leading.
    for (const clsMapRectangle& band : {clsMapRectangle(90, 90, 200, 200), clsMapRectangle(200, 200, 90, 90),
                                        clsMapRectangle(200, 90, 90, 200)}) {
        // Clearing first makes each band's count and leader come from that band alone.
        m_canvas.DeselectAllUnits();
        EXPECT_EQ(m_canvas.SelectAllUnits(band), 3);
        EXPECT_EQ(SelectedIDs(), (std::vector<int32_t>{1, 2, 3}));
        EXPECT_EQ(BaseID(), 3);
    }
    // Letting go of everything clears the leader too, so BaseUnit gives nullptr.
    m_canvas.DeselectAllUnits();
    EXPECT_TRUE(SelectedIDs().empty());
    EXPECT_EQ(m_canvas.BaseUnit(), nullptr);
}

TEST_F(MapSelection, LettingGoOfATypeOrASidePassesTheLeadToTheTopMostUnitLeft)
{
    struct Case {
        const char* name;
        std::vector<std::pair<Type, int32_t>> units; // type and side, bottom first; all selected
        int32_t base;
        bool byType; // DeselectAllUnitsType(artillery) or DeselectAllUnitsNot(Union)
        std::vector<int32_t> selected;
        // A newBase of -1 is what BaseID gives here when nothing is left to lead.
        int32_t newBase;
    };
    // After guns, or units of another side, are let go, a leader still selected keeps the lead;
    // otherwise it passes to the highest unit left, which may be a gun, as in the Union case where
    // gun 3 takes it from Confederate unit 2.
    const std::vector<Case> cases = {
        {"leader of another type stays", {{Art, 1}, {Inf, 1}, {Art, 1}}, 2, true, {2}, 2},
        {"gun leader passes to the top-most left", {{Inf, 1}, {Art, 1}, {Inf, 1}, {Art, 1}}, 2, true, {1, 3}, 3},
        {"only guns: no leader", {{Art, 1}, {Art, 1}}, 1, true, {}, -1},
        {"Union kept, Confederate leader passes", {{Inf, 1}, {Inf, 2}, {Art, 1}}, 2, false, {1, 3}, 3},
        {"Union leader stays", {{Inf, 2}, {Inf, 1}}, 2, false, {2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearRoster();
        int32_t id = 1;
        for (const auto& [type, side] : c.units) {
            // Each unit stands 50 further along the row, so none overlap; id is raised only after
            // the call because AddUnit takes it as the unit's ID.
            Select(AddUnit(id, type, 50 * id, 50, side));
            ++id;
        }
        BattleLock battle(m_map.BattleMutex());
        // The leader is set by hand after all are selected, so each case can start with any unit
        // leading.
        SetBase(m_map.Roster().FindUnit(c.base));
        if (c.byType) {
            m_canvas.DeselectAllUnitsType(Art);
        } else {
            m_canvas.DeselectAllUnitsNot(SideCode::Union);
        }
        EXPECT_EQ(SelectedIDs(), c.selected);
        EXPECT_EQ(BaseID(), c.newBase);
    }
}

TEST_F(MapSelection, ACommandIsPickedThroughItsHeadquartersAtEveryDepth)
{
    // Corps HQ 10 commands division HQ 20 and brigade 11; division HQ 20 commands brigades 21, 22
    // and brigade HQ 30, which commands 31. Unit 99 serves elsewhere.
    AddUnit(30, HQ, 300, 50, 1, 20);
    // The units are added out of order, so the roster's order says nothing of the chain; the last
    // argument is the ID of the unit's commander.
    AddUnit(21, Inf, 50, 50, 1, 20);
    AddUnit(10, HQ, 100, 50, 1, 0);
    AddUnit(20, HQ, 150, 50, 1, 10);
    AddUnit(11, Inf, 200, 50, 1, 10);
    AddUnit(99, Inf, 250, 50, 1, 5);
    AddUnit(31, Art, 350, 50, 1, 30);
    AddUnit(22, Inf, 400, 50, 1, 20);
    BattleLock battle(m_map.BattleMutex());
    // Picks everything below unit 10 at any depth, reaching 31 through 20 and 30, but not 99,
    // whose commander 5 is outside the chain.
    m_canvas.SelectAllUnitsCommandedBy(10);
    EXPECT_EQ(SelectedIDs().size(), 6u);
    for (const int32_t id : {20, 11, 21, 22, 30, 31}) {
        EXPECT_TRUE(m_canvas.IsSelected(*m_map.Roster().FindUnit(id))) << id;
    }
    EXPECT_FALSE(m_canvas.IsSelected(*m_map.Roster().FindUnit(10))) << "the commander himself is not picked";
    EXPECT_FALSE(m_canvas.IsSelected(*m_map.Roster().FindUnit(99)));
    EXPECT_EQ(m_canvas.BaseUnit(), nullptr) << "the leader is not changed";
    // The headquarters met come to the top, the lower one before the one above it.
    const std::vector<int32_t> roster = RosterIDs();
    // Taking the roster's last two IDs reads its top: headquarters 30 ends directly below 20, the
    // one above it in the chain.
    EXPECT_EQ(std::vector<int32_t>(roster.end() - 2, roster.end()), (std::vector<int32_t>{30, 20}));

    m_canvas.DeselectAllUnits();
    // Unit 11 is named as commander by no unit, so nothing is picked.
    m_canvas.SelectAllUnitsCommandedBy(11);
    EXPECT_TRUE(SelectedIDs().empty()) << "a unit that commands nobody";
}

TEST_F(MapSelection, AChainOfCommandThatLoopsIsFollowedOnceRound)
{
    AddUnit(1, HQ, 100, 100, 1, 1); // under itself
    AddUnit(2, HQ, 200, 100, 1, 3); // 2 and 3 under each other
    AddUnit(3, HQ, 300, 100, 1, 2);
    AddUnit(4, Inf, 400, 100, 1, 3);
    BattleLock battle(m_map.BattleMutex());
    // Unit 1, its own commander, is picked once as its own subordinate, and the search ends
    // instead of going round again.
    m_canvas.SelectAllUnitsCommandedBy(1);
    EXPECT_EQ(SelectedIDs(), std::vector<int32_t>{1});
    m_canvas.DeselectAllUnits();
    // From 2 the chain reaches 3, then 4 and 2 itself through 3, and stops there: three units in
    // all.
    m_canvas.SelectAllUnitsCommandedBy(2);
    EXPECT_EQ(SelectedIDs().size(), 3u);
}

TEST_F(MapSelection, OneUnitPickedByIdentityAndTheQuestionsAskedOfTheSelection)
{
    auto gun = AddUnit(1, Art, 100, 100);
    AddUnit(2, Inf, 200, 100);
    AddUnit(2, Inf, 300, 100); // a second unit with the same ID, higher in the roster
    BattleLock battle(m_map.BattleMutex());
    EXPECT_EQ(m_canvas.FirstSelectedUnit(), nullptr);
    EXPECT_FALSE(m_canvas.IsUnitTypeSelected(Art));

    // With two units of ID 2, SelectUnit takes the one higher in the roster, the one at x 300, and
    // makes it leader.
    const auto picked = m_canvas.SelectUnit(2);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->X(), 300);
    EXPECT_EQ(m_canvas.BaseUnit(), picked);
    EXPECT_TRUE(m_canvas.IsUnitTypeSelected(Inf));
    EXPECT_FALSE(m_canvas.AreUnitsEngaged());

    Select(gun);
    // FirstSelectedUnit goes by height in the roster, not by the order of selection: the gun was
    // selected after unit 2 but lies lower.
    EXPECT_EQ(m_canvas.FirstSelectedUnit(), picked) << "the top-most selected";
    EXPECT_TRUE(m_canvas.IsUnitTypeSelected(Art));
    // IsUnitTypeSelected overlooks a selected unit that is not shown.
    gun->SetVisible(false);
    EXPECT_FALSE(m_canvas.IsUnitTypeSelected(Art)) << "a selected gun that is not shown";

    // An ID that no unit has picks nothing and also drops the selection and the leader held
    // before.
    EXPECT_EQ(m_canvas.SelectUnit(42), nullptr);
    EXPECT_TRUE(SelectedIDs().empty());
    EXPECT_EQ(m_canvas.BaseUnit(), nullptr);

    const std::vector<int32_t> before = RosterIDs();
    // UnitObject counts from 1, so the count itself names the top unit; bringing that unit to the
    // top leaves the order as it was.
    m_canvas.BringUnitToTop(m_map.Roster().UnitObject(m_map.Roster().UnitObjectCount()));
    EXPECT_EQ(RosterIDs(), before) << "the top unit stays on top";
    m_canvas.BringUnitToTop(gun);
    // The gun, at the bottom, goes to the top and the two units of ID 2 keep their order below it.
    EXPECT_EQ(RosterIDs(), (std::vector<int32_t>{2, 2, 1}));
}

TEST_F(MapSelection, TheFallenLeaveTheSelectionAndAnEmptiedRosterLeadsNothing)
{
    auto leader = AddUnit(1, Inf, 100, 100);
    AddUnit(2, Inf, 200, 100);
    BattleLock battle(m_map.BattleMutex());
    // The rectangle holds both centres, 100,100 and 200,100.
    ASSERT_EQ(m_canvas.SelectAllUnits(clsMapRectangle(50, 50, 250, 150)), 2);
    SetBase(leader);
    // SetDead drops the unit from the selection at once but not from the lead.
    leader->SetDead(500);
    EXPECT_EQ(SelectedIDs(), std::vector<int32_t>{2}) << "a unit that falls leaves the selection";
    EXPECT_EQ(BaseID(), 1) << "and leads until the selection changes";

    // Picked again where it fell, it stays picked until it is laid to rest again (each morning).
    EXPECT_EQ(m_canvas.SelectAllUnits(100, 100), 1);
    EXPECT_EQ(SelectedIDs(), (std::vector<int32_t>{1, 2}));
    // MakeDead drops it from the selection again.
    leader->MakeDead();
    EXPECT_EQ(SelectedIDs(), std::vector<int32_t>{2});

    // A restored game empties the roster: the old leader leads nothing, though it still exists.
    {
        // Deleting happens under the roster's lock, and the braces release that lock before the
        // canvas is asked, while leader still holds the old unit.
        auto roster = m_map.Roster().LockUnits();
        m_map.Roster().DeleteAllUnits();
    }
    EXPECT_EQ(m_canvas.BaseUnit(), nullptr);
    EXPECT_EQ(m_canvas.FirstSelectedUnit(), nullptr);
}

} // namespace
