// The mouse on the map, driven with real mouse events: picking units, the rubber band, a whole
// command picked under an echelon filter, the armed move, heading and aim completed by a drag,
// the chain of waypoints, double clicks and the context menu; and the feedback drawn while
// dragging, probed pixel by pixel on its layer. The window's part (context menu, unit list,
// filter, message boxes) is played by recorders, which also check that the battle mutex is free
// whenever the map hands over to the window.
#include "MapUnitsFixture.h"

#include "dialogs/DialogService.h"
#include "support/test_support.h"

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <cmath>
#include <functional>
#include <thread>
#include <tuple>

namespace {

// Ink of the followers' heading lines, looked for on the feedback layer while a heading is
// dragged.
const QColor kBlue(0, 0, 255);
// Ink of the read-outs. Its channels (165, 42, 42) fall inside ReadOutAt's window (red at least
// 100, green and blue between 20 and 110), so edges smoothed by any font still count as read-out
// pixels.
const QColor kBrown(165, 42, 42);

// A dialog recorder that fails the test if a message box is shown while the battle mutex is held.
// It then records the text through the base class, so tests can compare m_dialogs->messages
// afterwards.
class CheckingDialogs : public RecordingDialogService {
public:
    explicit CheckingDialogs(BattleMutex& battle) : m_battle(battle) {}
    void ShowMessage(const QString& text, QWidget* parent) override
    {
        // The check comes before the recording, so a failing case still leaves the message for the
        // test's later comparison.
        EXPECT_TRUE(testsupport::FreeForOthers(m_battle)) << "a message box with the battle held";
        RecordingDialogService::ShowMessage(text, parent);
    }

private:
    // Not owned. m_dialogs is a member of the derived fixture, so it is destroyed before the base
    // fixture's m_map, which holds the mutex.
    BattleMutex& m_battle;
};

class MapGestures : public MapUnitsFixture {
protected:
    // Puts recorders where the window would be. Every callback reaches the test through members of
    // this fixture.
    void SetUp() override
    {
        // Built before the callbacks are bound, so the ShowMessage callback never finds m_dialogs
        // empty.
        m_dialogs = std::make_shared<CheckingDialogs>(m_map.BattleMutex());
        m_canvas.show();
        // The ASSERT stops SetUp if the window never appears, so no test drives a canvas that is
        // not on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_canvas));
        MapCanvas::GestureOwner owner;
        // Stands in for the context menu. It counts each call in m_menus and returns m_menuAnswer,
        // which the double-click test toggles to see whether a release follows the menu.
        owner.DoContextualClick = [this] {
            EXPECT_TRUE(testsupport::FreeForOthers(m_map.BattleMutex())) << "the context menu with the battle held";
            ++m_menus;
            return m_menuAnswer;
        };
        // Stands in for the unit list. Tests take m_rebuilds before a gesture and expect exactly
        // one more when the gesture completes a pick or an order.
        owner.UpdateUnits = [this] {
            EXPECT_TRUE(testsupport::FreeForOthers(m_map.BattleMutex())) << "the unit list rebuilt with the battle held";
            ++m_rebuilds;
        };
        // Read afresh on every call, so a test may change m_filter between presses.
        owner.DisplayOption = [this] { return m_filter; };
        // Routed through m_dialogs, so messages raised by the map also get the mutex check in
        // CheckingDialogs.
        owner.ShowMessage = [this](const QString& text) { m_dialogs->ShowMessage(text, m_canvas.window()); };
        m_canvas.BindGestures(owner);
    }

    void Press(QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(&m_canvas, button, keys, at);
    }
    void Drag(QPoint to) { QTest::mouseMove(&m_canvas, to); }
    void Release(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(&m_canvas, button, Qt::NoModifier, at);
    }
    // Sets the armed state directly, as the window's command would. It also sets the pointing-hand
    // cursor, so tests can see the end of the gesture put the arrow back.
    void Arm(Gesture state)
    {
        m_canvas.GameMapState(state);
        m_canvas.setCursor(Qt::PointingHandCursor);
    }
    // The first unit becomes the leader, so units must not be empty. The lock is held across all
    // selections and the base, so no other thread sees a half-made group.
    void SelectWithBase(const std::vector<std::shared_ptr<clsUnitObject>>& units)
    {
        BattleLock battle(m_map.BattleMutex());
        for (const auto& unit : units) {
            Select(unit);
        }
        SetBase(units.front());
    }
    // Moves the unit so that the pointer at `to` lies `miles` due east of it, on its latitude.
    void PlaceMilesWestOf(clsUnitObject& unit, QPoint to, double miles)
    {
        BattleLock battle(m_map.BattleMutex());
        const double latitude = m_map.Ground().YAsLatitude(to.y());
        const double longitude = m_map.Ground().XAsLongitude(to.x());
        // Bisection on the longitude offset. low always gives a distance under miles and high one
        // at or above it. Two hundred halvings of the 0.1 degree bracket leave low just short of
        // the distance, so a case for 1.0 mile places the unit a hair inside a mile. The distance
        // asked must be reached within 0.1 degrees, or low climbs to 0.1.
        double low = 0, high = 0.1;
        for (int i = 0; i < 200; ++i) {
            const double mid = (low + high) / 2;
            (modGIS::CalculateDistance(latitude, longitude - mid, latitude, longitude, 1) < miles ? low : high) = mid;
        }
        unit.SetLatitude(latitude);
        unit.SetLongitude(longitude - low); // just within the distance asked
    }
    // The layer the drag feedback is drawn on, read back pixel by pixel by ColourNear and the
    // read-out probes.
    const QImage& Layer() const { return m_canvas.FeedbackLayer(); }
    // Whether a read-out (brown text, red well above green and blue, as any face smooths it;
    // not the pure red, yellow or green of the lines) lies just above and right of the pointer.
    bool ReadOutAt(QPoint pointer) const
    {
        // Scans a box 30 rows tall above the pointer, from 5 pixels left to 80 right of it.
        // Requiring alpha of at least 64 ignores the faint fringe of smoothed text.
        for (int y = pointer.y() - 30; y < pointer.y(); ++y) {
            for (int x = pointer.x() - 5; x < pointer.x() + 80; ++x) {
                const QColor c = Layer().pixelColor(x, y);
                if (c.alpha() >= 64 && c.red() >= 100 && c.green() >= 20 && c.green() <= 110 && c.blue() >= 20 &&
                    c.blue() <= 110) {
                    return true;
                }
            }
        }
        return false;
    }

    std::shared_ptr<CheckingDialogs> m_dialogs;
    int m_menus = 0;
    // false means the menu did nothing, so no release should follow it.
    bool m_menuAnswer = false;
    int m_rebuilds = 0;
    // Under 0 a pick brings only the unit itself; the echelon test shows only 2 and 5 bring a
    // whole command.
    int32_t m_filter = 0;
};

// A press on a unit picks it at once, and a drag after it draws no band. The release after that
// press adds no rebuild, so the count stays at the one from the press.
TEST_F(MapGestures, APressOnAUnitPicksItAndTakesNoDragShiftAddsToThePick)
{
    AddUnit(1, UnitType::Infantry, 100, 100);
    AddUnit(2, UnitType::Infantry, 200, 100);
    // Five pixels off the unit's centre each way, yet still inside its picture.
    Press({105, 95});
    Drag({300, 300});
    Release({300, 300});
    EXPECT_EQ(SelectedIDs(), std::vector<int32_t>{1});
    EXPECT_EQ(BaseID(), 1);
    EXPECT_EQ(m_canvas.GameMapState(), MapCanvas::Gesture::UnitsSelected);
    EXPECT_EQ(m_rebuilds, 1) << "no release follows a press on a unit";

    // Shift keeps unit 1 and adds unit 2. The new pick is listed first, and the leader comes from
    // this press's hit.
    Press({200, 100}, Qt::ShiftModifier);
    Release({200, 100});
    EXPECT_EQ(SelectedIDs(), (std::vector<int32_t>{2, 1})) << "the unit picked alone came to the top";
    EXPECT_EQ(BaseID(), 2) << "the leader is picked among the units this press hit";
    // Without Shift the press replaces the whole selection.
    Press({200, 100});
    Release({200, 100});
    EXPECT_EQ(SelectedIDs(), std::vector<int32_t>{2});
    EXPECT_EQ(m_menus, 0);
}

// Each case spans (80,80) to (160,170), which holds the units at (100,100) and (150,150) but not
// the one at (300,300). The cases drag down-right, up-left and up-right to show the corners are
// normalised.
TEST_F(MapGestures, ARubberBandPicksTheUnitsItEnclosesDrawnEitherWay)
{
    AddUnit(1, UnitType::Infantry, 100, 100);
    AddUnit(2, UnitType::Artillery, 150, 150);
    AddUnit(3, UnitType::Infantry, 300, 300);
    struct Case {
        QPoint from, to;
    };
    // Focus is taken away first, so the hasFocus check proves the press gave it back.
    m_canvas.clearFocus();
    for (const Case& c : {Case{{80, 80}, {160, 170}}, Case{{160, 170}, {80, 80}}, Case{{80, 170}, {160, 80}}}) {
        SCOPED_TRACE(std::to_string(c.from.x()) + "," + std::to_string(c.from.y()));
        // Taken per case, because every case adds one rebuild.
        const int rebuilds = m_rebuilds;
        Press(c.from);
        EXPECT_EQ(m_canvas.GameMapState(), MapCanvas::Gesture::RubberBand);
        EXPECT_EQ(m_rebuilds, rebuilds) << "a press on open ground picks nothing to list";
        EXPECT_TRUE(m_canvas.hasFocus()) << "a press takes the keyboard to the map";
        Drag(c.to);
        // x = 120 lies between 80 and 160 in every case, so it sits on the horizontal edge at the
        // pointer's row. y = 125 lies between 80 and 170, so it sits on the vertical edge through
        // the stake.
        EXPECT_TRUE(ColourNear(Layer(), {120, c.to.y()}, kYellow)) << "the band's edge at the pointer";
        EXPECT_TRUE(ColourNear(Layer(), {c.from.x(), 125}, kYellow)) << "the band's edge at the stake";
        Release(c.to);
        EXPECT_EQ(m_rebuilds, rebuilds + 1);
        EXPECT_EQ(SelectedIDs(), (std::vector<int32_t>{1, 2}));
        EXPECT_EQ(BaseID(), 1);
        EXPECT_EQ(m_canvas.GameMapState(), MapCanvas::Gesture::UnitsSelected);
    }

    // Shift keeps the selection through the press, not through the band; an empty band picks
    // nothing and the state stays a rubber band.
    Press({400, 400}, Qt::ShiftModifier);
    // Shift spares the selection at the press.
    EXPECT_EQ(SelectedIDs(), (std::vector<int32_t>{1, 2}));
    Drag({450, 450});
    Release({450, 450});
    // The release of a band that holds nothing still replaces the selection, leaving nothing
    // picked and no leader.
    EXPECT_TRUE(SelectedIDs().empty());
    EXPECT_EQ(m_canvas.GameMapState(), MapCanvas::Gesture::RubberBand);
    EXPECT_EQ(m_canvas.BaseUnit(), nullptr);
}

// The drag handler is called directly, with no QTest events. (150,200) lies on the bottom edge of
// the band to (200,200), but on no edge of the band to (300,250), whose bottom edge passes through
// (250,250).
TEST_F(MapGestures, ADragKeepsItsPointAndWipesTheBandOfTheLastOne)
{
    Press({100, 100});
    ASSERT_EQ(m_canvas.GameMapState(), MapCanvas::Gesture::RubberBand);
    m_canvas.GameMap_MouseDrag(200, 200);
    EXPECT_TRUE(m_canvas.PreviousMouseEqual(200, 200));
    EXPECT_TRUE(ColourNear(Layer(), {150, 200}, kYellow));
    m_canvas.GameMap_MouseDrag(300, 250);
    EXPECT_TRUE(m_canvas.PreviousMouseEqual(300, 250));
    EXPECT_TRUE(ColourNear(Layer(), {250, 250}, kYellow));
    EXPECT_FALSE(ColourNear(Layer(), {150, 200}, kYellow)) << "the band to the last point is gone";
}

TEST_F(MapGestures, ABandAroundOneUnitPicksItAsAPressWould)
{
    // 11 names 10 in its last argument and comes along when 10 is picked; 12 names 0 and stays
    // behind.
    AddUnit(10, UnitType::Headquarters, 100, 100, SideCode::Union, 0);
    AddUnit(11, UnitType::Infantry, 300, 300, SideCode::Union, 10);
    AddUnit(12, UnitType::Infantry, 400, 400, SideCode::Union, 0);
    // Under filter 2 the band around the headquarters alone picks its command as well.
    m_filter = 2;
    Press({80, 80});
    Drag({120, 120});
    Release({120, 120});
    EXPECT_EQ(m_canvas.GameMapState(), MapCanvas::Gesture::UnitsSelected);
    EXPECT_EQ(SelectedIDs(), (std::vector<int32_t>{11, 10})) << "its command came along";
    EXPECT_EQ(RosterIDs().back(), 10) << "and it came to the top";
}

// The tree is 10 over 20 and 11, and 20 over 21. Under an echelon filter a press on 10 takes all
// four; under every other filter it takes 10 alone. Either way 10 is the leader and ends at the
// roster's top.
TEST_F(MapGestures, UnderAnEchelonFilterOneUnitPickedBringsItsWholeCommand)
{
    for (const int32_t filter : {0, 1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(filter);
        // Cleared each round, so no selection or roster order carries over between filters.
        ClearRoster();
        AddUnit(10, UnitType::Headquarters, 100, 100, SideCode::Confederate, 0);
        AddUnit(20, UnitType::Headquarters, 200, 100, SideCode::Confederate, 10);
        AddUnit(21, UnitType::Infantry, 300, 100, SideCode::Confederate, 20);
        AddUnit(11, UnitType::Infantry, 400, 100, SideCode::Confederate, 10);
        m_filter = filter;
        Press({100, 100});
        Release({100, 100});
        // The expected count comes from the filter values 2 and 5 only.
        const bool echelon = filter == 2 || filter == 5; // either side's: the side plays no part here
        EXPECT_EQ(SelectedIDs().size(), echelon ? 4u : 1u);
        EXPECT_EQ(BaseID(), 10);
        EXPECT_EQ(RosterIDs().back(), 10) << "the unit picked comes to the top";
        if (echelon) {
            EXPECT_EQ(RosterIDs(), (std::vector<int32_t>{21, 11, 20, 10}));
        }
    }
}

// Offsets from the leader at (100,100) are kept: right is +40 in x and below is +60 in y. So a
// drag to (300,300) sends them to (340,300) and (300,360). The fallen unit draws no circle, and
// the bystander gets no leg.
TEST_F(MapGestures, AnArmedMoveIsDraggedInFormationAndGivesTheLegsOnRelease)
{
    auto base = AddUnit(1, UnitType::Infantry, 100, 100);
    auto right = AddUnit(2, UnitType::Infantry, 140, 100);
    auto below = AddUnit(3, UnitType::Cavalry, 100, 160);
    auto fallen = AddUnit(4, UnitType::Infantry, 60, 130);
    auto bystander = AddUnit(5, UnitType::Infantry, 500, 500);
    {
        BattleLock battle(m_map.BattleMutex());
        // Marks unit 4 fallen while it stays in the selection, to see that its leg and circle are
        // skipped.
        fallen->SetDead(500);
    }
    SelectWithBase({base, right, below, fallen});
    Arm(MapCanvas::Gesture::MoveArmed);

    Press({500, 500}); // on a unit: an armed press does not select
    EXPECT_EQ(m_canvas.GameMapState(), MapCanvas::Gesture::MoveDragged);
    EXPECT_TRUE(m_canvas.UnitBeingOrderedToMove());
    EXPECT_FALSE(m_canvas.IsSelected(*bystander));
    Drag({300, 300});
    // Each line's midpoint is checked. The leader runs (100,100) to (300,300), through (200,200).
    // The follower on the right runs (140,100) to (340,300), through (240,200). The one below runs
    // (100,160) to (300,360), through (200,260).
    EXPECT_TRUE(ColourNear(Layer(), {200, 200}, kRed)) << "the leader's line ends at the pointer";
    EXPECT_TRUE(ColourNear(Layer(), {240, 200}, kYellow)) << "a follower's parallel line";
    EXPECT_TRUE(ColourNear(Layer(), {200, 260}, kYellow));
    // The circles are probed 9 pixels left or right of their centres, which puts the probe on the
    // ring itself.
    EXPECT_TRUE(ColourNear(Layer(), {309, 300}, kGreen)) << "circle at the pointer";
    EXPECT_TRUE(ColourNear(Layer(), {349, 300}, kGreen)) << "circle at the follower's target";
    EXPECT_TRUE(ColourNear(Layer(), {91, 100}, kGreen)) << "circle on the leader";
    EXPECT_FALSE(ColourNear(Layer(), {51, 130}, kGreen)) << "the fallen draw nothing";

    // The paint lays the feedback over the map.
    QImage painted(m_canvas.size(), QImage::Format_RGB32);
    {
        // A painter on a private image shows that Paint lays the feedback layer over the map.
        QPainter g(&painted);
        m_canvas.Paint(g);
    }
    EXPECT_TRUE(ColourNear(painted, {200, 200}, kRed));

    // Taken after the drag, so only the release's rebuild is counted.
    const int rebuilds = m_rebuilds;
    Release({300, 300});
    EXPECT_EQ(m_canvas.GameMapState(), MapCanvas::Gesture::Idle);
    EXPECT_TRUE(SelectedIDs().empty());
    EXPECT_EQ(m_canvas.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(m_rebuilds, rebuilds + 1);
    EXPECT_FALSE(ColourNear(Layer(), {200, 200}, kRed)) << "the feedback goes with the gesture";
    BattleLock battle(m_map.BattleMutex());
    // Each destination is the release point plus that unit's offset from the leader.
    for (const auto& [unit, x, y] : {std::tuple{base, 300, 300}, std::tuple{right, 340, 300}, std::tuple{below, 300, 360}}) {
        ASSERT_TRUE(unit->HasWaypoints());
        ExpectSamePoint(unit->Waypoint(0).Destination, At(x, y));
    }
    EXPECT_FALSE(bystander->HasWaypoints());
}

// The pointer at (200,100) is due north of the leader at (200,300), so the leader turns to 360.
// The infantry flank copies the leader's heading, and the artillery keeps its 180.
TEST_F(MapGestures, AHeadingIsTakenFromTheLeaderByEveryoneButTheGuns)
{
    auto base = AddUnit(1, UnitType::Infantry, 200, 300);
    auto flank = AddUnit(2, UnitType::Infantry, 260, 300);
    auto gun = AddUnit(3, UnitType::Artillery, 230, 330);
    {
        BattleLock battle(m_map.BattleMutex());
        base->SetLongitude(m_map.Ground().XAsLongitude(200)); // the pointer below lies due north
        for (const auto& u : {base, flank, gun}) {
            u->SetHeading(180);
        }
    }
    SelectWithBase({base, flank, gun});
    Arm(MapCanvas::Gesture::HeadingArmed);
    // An armed press anywhere begins the heading drag.
    Press({10, 10});
    EXPECT_EQ(m_canvas.GameMapState(), MapCanvas::Gesture::HeadingDragged);
    Drag({200, 100});
    // The leader's line runs (200,300) to (200,100), through (200,200). The flank's parallel line
    // runs from (260,300), through (260,200).
    EXPECT_TRUE(ColourNear(Layer(), {200, 200}, kRed));
    EXPECT_TRUE(ColourNear(Layer(), {260, 200}, kBlue)) << "followers' heading lines are blue";
    EXPECT_TRUE(ReadOutAt({200, 100})) << "the heading read at the pointer";
    Release({200, 100});
    // North is given as 360, not 0.
    EXPECT_EQ(base->Heading(), 360);
    EXPECT_EQ(flank->Heading(), 360) << "the leader's heading, not one of its own";
    EXPECT_EQ(gun->Heading(), 180);
    EXPECT_TRUE(SelectedIDs().empty());
    EXPECT_EQ(m_canvas.GameMapState(), MapCanvas::Gesture::Idle);
    EXPECT_EQ(m_canvas.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(MapGestures, OnAMapTwiceAsLargeTheGesturesMeanTheSameGround)
{
    auto base = AddUnit(1, UnitType::Artillery, 200, 300);
    auto foot = AddUnit(2, UnitType::Infantry, 260, 300);
    const QPoint target(450, 300); // design pixels
    // Placed before the resize, in the design pixels that Ground works in.
    PlaceMilesWestOf(*base, target, 0.85);
    {
        BattleLock battle(m_map.BattleMutex());
        base->SetHeading(180);
        foot->SetLongitude(m_map.Ground().XAsLongitude(260)); // the pointer below lies due north of it
    }
    // Only the view doubles. Ground keeps its design frame, so target stays in design pixels while
    // the presses go at twice its coordinates.
    m_canvas.resize(2 * kSize, 2 * kSize);

    // A heading drawn from the infantry to a point due north of it, where the map shows them.
    SelectWithBase({foot});
    Arm(MapCanvas::Gesture::HeadingArmed);
    Press({10, 10});
    Drag({520, 200});
    // The pointer (520,200) is design (260,100), due north of the foot at design (260,300). Its
    // line on screen runs from (520,600) to (520,200), through (520,400).
    EXPECT_TRUE(ColourNear(Layer(), {520, 400}, kRed)) << "the leader's line starts at its place on the map";
    Release({520, 200});
    EXPECT_EQ(foot->Heading(), 360);

    // An aim 0.85 miles away is within reach at any size.
    SelectWithBase({base});
    Arm(MapCanvas::Gesture::AimArmed);
    Press(2 * target);
    Release(2 * target);
    EXPECT_TRUE(m_dialogs->messages.empty());
    BattleLock battle(m_map.BattleMutex());
    ASSERT_TRUE(base->AimPointSet());
    ExpectSamePoint(base->AimPoint(), At(target.x(), target.y()));
    // Aiming turns the battery toward the target, with the heading taken from its own place.
    EXPECT_EQ(base->Heading(), modGIS::CalculateHeading(base->Latitude(), base->Longitude(), m_map.Ground().YAsLatitude(target.y()),
                                                        m_map.Ground().XAsLongitude(target.x())));
}

// The unit is placed a hair inside each distance. 1.0 and 0.85 are within a mile and aim. 1.004 is
// refused, and its distance, just under 1.004, is printed to two decimals as 1.00.
TEST_F(MapGestures, AnAimReachesAMileFromTheLeaderAndNoFarther)
{
    struct Case {
        double miles;
        bool aims;
    };
    const QPoint target(450, 300);
    for (const Case& c : {Case{1.0, true}, Case{0.85, true}, Case{1.004, false}}) {
        SCOPED_TRACE(c.miles);
        ClearRoster();
        auto base = AddUnit(1, UnitType::Artillery, 100, 300);
        PlaceMilesWestOf(*base, target, c.miles);
        // The second battery sits 30 pixels below the leader, so its aim point is the target
        // shifted 30 pixels down.
        const QPoint at(base->X(), base->Y() + 30);
        auto second = AddUnit(2, UnitType::Artillery, at.x(), at.y());
        {
            BattleLock battle(m_map.BattleMutex());
            second->SetDead(500); // a fallen battery still takes the aim
            // Canister is set first, so the switch to Shell shows the aim reached this battery,
            // and a refusal leaves canister.
            second->SetShellType(ShellKind::Canister);
        }
        SelectWithBase({base, second});
        // Cleared so each case judges only its own message.
        m_dialogs->messages.clear();
        Arm(MapCanvas::Gesture::AimArmed);
        Press(target);
        // A one-pixel drag brings out the feedback. The second battery's line ends at the pointer
        // plus 30, at y 331, and its midpoint is probed with a tolerance of 2.
        Drag(target + QPoint(0, 1));
        EXPECT_TRUE(ColourNear(Layer(), {(base->X() + target.x()) / 2, 300}, kRed, 2));
        EXPECT_TRUE(ColourNear(Layer(), {(base->X() + target.x()) / 2, 331}, kYellow, 2));
        EXPECT_TRUE(ReadOutAt(target + QPoint(0, 1))) << "the range read at the pointer";
        // Released on the target itself, so aim points match target exactly.
        Release(target);

        BattleLock battle(m_map.BattleMutex());
        EXPECT_EQ(base->AimPointSet(), c.aims);
        EXPECT_EQ(second->AimPointSet(), c.aims);
        if (c.aims) {
            EXPECT_TRUE(m_dialogs->messages.empty());
            ExpectSamePoint(second->AimPoint(), At(target.x(), target.y() + 30));
            EXPECT_EQ(second->ShellType(), ShellKind::Shell);
            const int32_t heading = modGIS::CalculateHeading(base->Latitude(), base->Longitude(),
                                                             m_map.Ground().YAsLatitude(target.y()), m_map.Ground().XAsLongitude(target.x()));
            EXPECT_EQ(base->Heading(), heading);
            EXPECT_EQ(second->Heading(), heading) << "every battery faces as the leader sees the target";
        } else {
            EXPECT_EQ(m_dialogs->messages,
                      std::vector<QString>{QStringLiteral("Sir, the target is out of range at 1.00 miles!")});
            EXPECT_EQ(second->ShellType(), ShellKind::Canister);
        }
        EXPECT_TRUE(SelectedIDs().empty());
        EXPECT_EQ(m_canvas.GameMapState(), MapCanvas::Gesture::Idle);
    }

    // Without a leader no aim is given, and the gesture still ends.
    Arm(MapCanvas::Gesture::AimArmed);
    Press(target);
    Release(target);
    EXPECT_EQ(m_canvas.GameMapState(), MapCanvas::Gesture::Idle);
    EXPECT_EQ(m_canvas.cursor().shape(), Qt::ArrowCursor);
}

// The pointer is (300,301). The leader runs from (100,300), giving red near (200,300), and the
// battery 40 pixels lower gives yellow near (200,341). The infantry at 380 and the unselected
// battery at 420 must leave their midpoints blank.
TEST_F(MapGestures, AimLinesComeFromTheSelectedBatteriesOnly)
{
    auto base = AddUnit(1, UnitType::Artillery, 100, 300);
    auto battery = AddUnit(2, UnitType::Artillery, 100, 340);
    auto foot = AddUnit(3, UnitType::Infantry, 100, 380);
    auto idle = AddUnit(4, UnitType::Artillery, 100, 420);
    SelectWithBase({base, battery, foot});
    Arm(MapCanvas::Gesture::AimArmed);
    Press({300, 300});
    Drag({300, 301});
    EXPECT_TRUE(ColourNear(Layer(), {200, 300}, kRed, 2)) << "the leader's aim";
    EXPECT_TRUE(ColourNear(Layer(), {200, 341}, kYellow, 2)) << "a selected battery's";
    EXPECT_FALSE(ColourNear(Layer(), {200, 381}, kYellow, 3)) << "no aim from foot soldiers";
    EXPECT_FALSE(ColourNear(Layer(), {200, 421}, kYellow, 3)) << "nor from a battery not selected";
}

// Both draws are called directly under the lock, first with no leader and then with one. The probe
// box (290,270)-(360,300) lies just above and right of the pointer (300,300).
TEST_F(MapGestures, TheReadOutsFollowTheLeaderAndNeedOne)
{
    auto base = AddUnit(1, UnitType::Artillery, 100, 300);
    // The read-out stands just above and right of the pointer, in brown over a white shadow.
    const auto drawsBrown = [&] { return testsupport::HasInk(Layer(), QRect(290, 270, 70, 30), kBrown); };
    BattleLock battle(m_map.BattleMutex());
    for (const bool withLeader : {false, true}) {
        SCOPED_TRACE(withLeader);
        SetBase(withLeader ? base : nullptr);
        // Cleared before each draw, so each read-out is judged alone.
        m_canvas.ClearFeedback();
        m_canvas.DrawHeadingFromSelectedUnits(300, 300);
        EXPECT_EQ(drawsBrown(), withLeader);
        m_canvas.ClearFeedback();
        m_canvas.DrawRangeFromSelectedUnits(300, 300);
        EXPECT_EQ(drawsBrown(), withLeader);
    }
}

TEST_F(MapGestures, TheReadOutsAreDarkOverAWhiteCopy)
{
    auto base = AddUnit(1, UnitType::Artillery, 100, 300);
    // Pixels of the layer above the pointer, told apart by colour with room for any face's
    // smoothing: the dark copy (red well above green and blue) and the white one under it.
    const auto count = [&](const std::function<bool(const QColor&)>& test) {
        int n = 0;
        for (int y = 270; y < 300; ++y) {
            for (int x = 290; x < 380; ++x) {
                const QColor c = Layer().pixelColor(x, y);
                n += c.alpha() >= 64 && test(c) ? 1 : 0;
            }
        }
        return n;
    };
    const auto white = [](const QColor& c) { return c.red() >= 200 && c.green() >= 200 && c.blue() >= 200; };
    // Matches kBrown and its smoothed edges. It is told from the white copy by the low green and
    // blue.
    const auto dark = [](const QColor& c) { return c.red() >= 100 && c.green() <= 110 && c.blue() <= 110; };
    BattleLock battle(m_map.BattleMutex());
    SetBase(base);
    for (const auto& draw : std::vector<std::function<void()>>{[&] { m_canvas.DrawHeadingFromSelectedUnits(300, 300); },
                                                               [&] { m_canvas.DrawRangeFromSelectedUnits(300, 300); }}) {
        m_canvas.ClearFeedback();
        draw();
        EXPECT_GT(count(white), 0);
        EXPECT_GT(count(dark), 0);
    }
}

// first runs (100,100) to (100,200), bare has no route, and third runs (200,100) to (200,150). The
// chain walk draws routes and chain lines, stops at bare, and drops the state to Idle.
TEST_F(MapGestures, AChainOfWaypointsEndsAtAUnitWithoutARoute)
{
    auto first = AddUnit(1, UnitType::Infantry, 100, 100);
    auto bare = AddUnit(2, UnitType::Infantry, 150, 100);
    auto third = AddUnit(3, UnitType::Infantry, 200, 100);
    {
        BattleLock battle(m_map.BattleMutex());
        first->PushWaypoint(m_map.Ground().CreateWaypoint(100, 100, 100, 200));
        third->PushWaypoint(m_map.Ground().CreateWaypoint(200, 100, 200, 150));
    }
    // Routes of units not selected, or not shown, are not drawn.
    auto idle = AddUnit(4, UnitType::Infantry, 400, 100);
    auto hidden = AddUnit(5, UnitType::Infantry, 450, 100);
    {
        BattleLock battle(m_map.BattleMutex());
        idle->PushWaypoint(m_map.Ground().CreateWaypoint(400, 100, 400, 200));
        hidden->PushWaypoint(m_map.Ground().CreateWaypoint(450, 100, 450, 200));
        hidden->SetVisible(false);
    }
    SelectWithBase({first, bare, third, hidden});
    // Set directly, with no press, as the waypoint key would leave it.
    m_canvas.GameMapState(MapCanvas::Gesture::ChainOfWaypoints);
    m_canvas.GameMap_MouseDrag(300, 200);
    EXPECT_TRUE(ColourNear(Layer(), {100, 150}, kRed)) << "the leader's route";
    EXPECT_TRUE(ColourNear(Layer(), {200, 125}, kYellow)) << "a follower's route";
    // The circles are probed 9 pixels left of their centres, at the start of first's leg and the
    // end of third's.
    EXPECT_TRUE(ColourNear(Layer(), {91, 100}, kGreen)) << "a circle at the start of each leg";
    EXPECT_TRUE(ColourNear(Layer(), {191, 150}, kGreen)) << "and at its end";
    EXPECT_FALSE(ColourNear(Layer(), {400, 150}, kYellow, 3)) << "a unit not selected";
    EXPECT_FALSE(ColourNear(Layer(), {450, 150}, kYellow, 3)) << "a unit not shown";
    EXPECT_TRUE(ColourNear(Layer(), {200, 200}, kRed)) << "the leader's chain line from the end of its route";
    // third's chain line would run from (200,150) to the pointer plus its 100-pixel offset,
    // (400,200), through (300,175). Finding it blank shows the chain stopped at bare.
    EXPECT_FALSE(ColourNear(Layer(), {300, 175}, kYellow, 3)) << "nothing after the unit without a route";
    EXPECT_EQ(m_canvas.GameMapState(), MapCanvas::Gesture::Idle);

    // Without a leader no line is drawn, but the unit without a route still ends the chain.
    {
        BattleLock battle(m_map.BattleMutex());
        // Base is cleared under the lock, as every change to the selection is here.
        SetBase(nullptr);
    }
    m_canvas.GameMapState(MapCanvas::Gesture::ChainOfWaypoints);
    m_canvas.GameMap_MouseDrag(310, 210);
    EXPECT_EQ(m_canvas.GameMapState(), MapCanvas::Gesture::Idle);

    // A press in the chain state is an ordinary pick, and wipes the chain's feedback.
    m_canvas.GameMapState(MapCanvas::Gesture::ChainOfWaypoints);
    // The press lands on bare at (150,100).
    Press({150, 100});
    EXPECT_FALSE(ColourNear(Layer(), {100, 150}, kRed));
    EXPECT_EQ(SelectedIDs(), std::vector<int32_t>{2});
    EXPECT_EQ(m_canvas.GameMapState(), MapCanvas::Gesture::UnitsSelected);
}

// An armed move is dragged to (200,200), and the waypoint key is played under the lock. The
// release at (300,250) then adds a second leg for each unit, from the first leg's end to the
// pointer plus its offset.
TEST_F(MapGestures, TheReleaseEndsAChainOfWaypointsWithTheLastLegs)
{
    auto base = AddUnit(1, UnitType::Infantry, 100, 100);
    auto right = AddUnit(2, UnitType::Infantry, 140, 100);
    SelectWithBase({base, right});
    Arm(MapCanvas::Gesture::MoveArmed);
    Press({200, 200});
    Drag({200, 200});
    {
        // The waypoint key in the middle of the drag: a leg to the pointer, and the chain goes on.
        BattleLock battle(m_map.BattleMutex());
        // The legs are applied and the state changed under one lock, as one step.
        PlayerOrders::Apply(m_map, m_canvas.LegsTo(200, 200));
        m_canvas.GameMapState(MapCanvas::Gesture::ChainOfWaypoints);
    }
    EXPECT_TRUE(m_canvas.UnitBeingOrderedToMove()) << "the clock stands still through the chain";
    Drag({300, 250});
    // Taken after the last drag, so the release's rebuild alone is counted.
    const int rebuilds = m_rebuilds;
    Release({300, 250});

    EXPECT_EQ(m_canvas.GameMapState(), MapCanvas::Gesture::Idle);
    EXPECT_FALSE(m_canvas.UnitBeingOrderedToMove());
    EXPECT_TRUE(SelectedIDs().empty());
    EXPECT_EQ(m_canvas.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(m_rebuilds, rebuilds + 1);
    BattleLock battle(m_map.BattleMutex());
    // right keeps its 40-pixel offset from the leader on both legs.
    for (const auto& [unit, dx] : {std::pair{base, 0}, std::pair{right, 40}}) {
        ASSERT_EQ(unit->WaypointCount(), 1) << unit->ID();
        ExpectSamePoint(unit->Waypoint(0).Destination, At(200 + dx, 200));
        // The last leg goes on from where the route ended, to the pixel.
        EXPECT_NEAR(m_map.Ground().LongitudeAsX(unit->Waypoint(1).Origin.Longitude), 200 + dx, 1.5);
        // A tolerance of 1.5 pixels allows for the round trip through latitude and longitude.
        EXPECT_NEAR(m_map.Ground().LatitudeAsY(unit->Waypoint(1).Origin.Latitude), 200, 1.5);
        ExpectSamePoint(unit->Waypoint(1).Destination, At(300 + dx, 250));
    }
}

TEST_F(MapGestures, EveryHandlerRepaintsTheMap)
{
    AddUnit(1, UnitType::Infantry, 100, 100);
    // Pending events are flushed first, so a rise in NumTimesDrawn is owed to the handler. The
    // wait allows up to 5000 ms for the repaint.
    const auto repaints = [&](const std::function<void()>& handler) {
        QApplication::processEvents();
        const int32_t before = m_canvas.NumTimesDrawn;
        handler();
        return QTest::qWaitFor([&] { return m_canvas.NumTimesDrawn > before; }, 5000);
    };
    // The handlers are called directly, without QTest events.
    EXPECT_TRUE(repaints([&] { m_canvas.GameMap_MouseDown(100, 100); })) << "a pick";
    EXPECT_TRUE(repaints([&] { m_canvas.GameMap_MouseDown(300, 300); })) << "a rubber band begins";
    EXPECT_TRUE(repaints([&] { m_canvas.GameMap_MouseDrag(320, 320); }));
    EXPECT_TRUE(repaints([&] { m_canvas.GameMap_MouseUp(320, 320); }));
    EXPECT_TRUE(repaints([&] { m_canvas.GameMap_DoubleClick(100, 100); }));
}

// A double click on open ground drops the selection and returns to Idle. A right click asks the
// menu, leaves the selection to it, and rebuilds the list only when the menu answers that it
// acted.
TEST_F(MapGestures, ADoubleClickLetsGoAndTheContextMenuDecidesWhatFollows)
{
    AddUnit(1, UnitType::Infantry, 100, 100);
    Press({100, 100});
    ASSERT_EQ(SelectedIDs(), std::vector<int32_t>{1});
    QTest::mouseDClick(&m_canvas, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    EXPECT_TRUE(SelectedIDs().empty());
    EXPECT_EQ(m_canvas.GameMapState(), MapCanvas::Gesture::Idle);

    Press({100, 100});
    ASSERT_EQ(SelectedIDs(), std::vector<int32_t>{1});
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        m_menuAnswer = answer;
        const int rebuilds = m_rebuilds;
        Press({300, 300}, Qt::NoModifier, Qt::RightButton);
        Release({300, 300}, Qt::RightButton);
        EXPECT_EQ(SelectedIDs(), std::vector<int32_t>{1}) << "the menu's command decides the selection";
        EXPECT_EQ(m_rebuilds, rebuilds + (answer ? 1 : 0)) << "a release follows only a menu that acted";
    }
    // One menu for each of the two right clicks.
    EXPECT_EQ(m_menus, 2);
}

} // namespace
