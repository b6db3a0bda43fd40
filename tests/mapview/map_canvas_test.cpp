// The map control's own state and events: the display options and the dirty flag, the stake and
// the previous drag position, the owner's mouse handlers, and repaints asked for from another
// thread.
#include "foundation/Battlefield.h"
#include "mapview/MapCanvas.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <thread>

namespace {

TEST(MapCanvas, DisplayOptionsStartOffAndAllButAimPointsMarkTheMapDirty)
{
    Battlefield map;
    MapCanvas canvas(map);
    struct Option {
        const char* name;
        std::function<bool()> get;
        std::function<void(bool)> set;
        bool marksDirty;
    };
    const std::vector<Option> options = {
        {"waypoints", [&] { return canvas.DisplayWaypoints(); }, [&](bool on) { canvas.SetDisplayWaypoints(on); }, true},
        {"names", [&] { return canvas.DisplayUnitnames(); }, [&](bool on) { canvas.SetDisplayUnitnames(on); }, true},
        {"aim points", [&] { return canvas.DisplayAimpoints(); }, [&](bool on) { canvas.SetDisplayAimpoints(on); }, false},
        {"subordinates", [&] { return canvas.DisplaySubordinateUnits(); },
         [&](bool on) { canvas.SetDisplaySubordinateUnits(on); }, true},
    };
    for (const Option& option : options) {
        SCOPED_TRACE(option.name);
        EXPECT_FALSE(option.get());
        map.MapDirty(false);
        option.set(!option.get());
        EXPECT_TRUE(option.get());
        option.set(!option.get());
        EXPECT_FALSE(option.get()) << "toggled twice: as it was";
        EXPECT_EQ(map.IsDirty(), option.marksDirty);
    }
    EXPECT_TRUE(canvas.GameMessage().empty());
}

TEST(MapCanvas, APressSetsTheStakeAndTheOwnerDecidesWhetherTheGestureFollows)
{
    Battlefield map;
    MapCanvas canvas(map);
    canvas.resize(575, 575);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));

    EXPECT_TRUE(canvas.PreviousMouseEqual(0, 0));
    canvas.SetPreviousMouseX(5);
    canvas.SetPreviousMouseY(6);
    EXPECT_TRUE(canvas.PreviousMouseEqual(5, 6));
    EXPECT_FALSE(canvas.PreviousMouseEqual(5, 7));
    EXPECT_FALSE(canvas.PreviousMouseEqual(4, 6));

    std::vector<std::string> events;
    canvas.MouseDrag = [&](int x, int y) { events.push_back("drag " + std::to_string(x) + "," + std::to_string(y)); };
    canvas.MouseUp = [&](int x, int y) { events.push_back("up " + std::to_string(x) + "," + std::to_string(y)); };

    // No press handler: the stake moves, the rest of the gesture is not followed.
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    QTest::mouseMove(&canvas, QPoint(35, 45));
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(35, 45));
    EXPECT_EQ(canvas.StakeX(), 30);
    EXPECT_EQ(canvas.StakeY(), 40);
    EXPECT_TRUE(events.empty());

    std::vector<std::pair<int, int>> presses;
    for (const bool follow : {false, true}) {
        events.clear();
        presses.clear();
        canvas.MouseDown = [&](int x, int y) {
            presses.emplace_back(x, y);
            EXPECT_EQ(canvas.StakeX(), x) << "the stake is set before the owner sees the press";
            return follow;
        };
        QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(100, 120));
        QTest::mouseMove(&canvas, QPoint(110, 130));
        QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(110, 130));
        ASSERT_EQ(presses.size(), 1u);
        EXPECT_FALSE(canvas.IsContextualClick());
        if (follow) {
            EXPECT_EQ(events, (std::vector<std::string>{"drag 110,130", "up 110,130"}));
        } else {
            EXPECT_TRUE(events.empty());
        }
    }

    // A contextual click moves the stake too.
    canvas.MouseDown = nullptr;
    QTest::mousePress(&canvas, Qt::RightButton, Qt::NoModifier, QPoint(7, 8));
    EXPECT_TRUE(canvas.IsContextualClick());
    EXPECT_EQ(canvas.StakeX(), 7);
    QTest::mouseRelease(&canvas, Qt::RightButton, Qt::NoModifier, QPoint(7, 8));
}

TEST(MapCanvas, AnErrorInTheOwnersHandlerStaysInsideTheHandler)
{
    Battlefield map;
    MapCanvas canvas(map);
    canvas.resize(100, 100);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    canvas.MouseDown = [](int, int) -> bool { throw std::runtime_error("a fault in a command"); };
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(canvas.StakeX(), 10);
}

TEST(MapCanvas, ARepaintAskedFromAnotherThreadPaintsOnTheUserInterfaceThread)
{
    Battlefield map;
    MapCanvas canvas(map);
    canvas.resize(200, 200);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    QApplication::processEvents();
    const int32_t before = canvas.NumTimesDrawn;

    std::thread gameThread([&] {
        canvas.Refresh(true);
        canvas.RefreshRect(10, 10, 30, 30, true);
    });
    gameThread.join();
    EXPECT_EQ(canvas.NumTimesDrawn, before) << "nothing is painted on the calling thread";
    EXPECT_TRUE(QTest::qWaitFor([&] { return canvas.NumTimesDrawn > before; }, 5000));
}

} // namespace
