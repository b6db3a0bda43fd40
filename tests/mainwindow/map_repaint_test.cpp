// The window's repaints of the map at the start of the shipped battle: every caller asks how the
// map paints, so that a buffered map copies its freshly painted buffer without erasing and a
// direct one is erased and repainted.
#include "CommandWindow.h"

#include "foundation/BattleState.h"

#include <QTableView>
#include <functional>

namespace {

class MapRepaintInWindow : public WindowTest {
protected:
    void SetUp() override { OpenWindow(true); }
};

TEST_F(MapRepaintInWindow, EveryCallerAsksWhetherTheMapPaintsThroughItsBuffer)
{
    MapCanvas& map = *m_window->GameMap();
    std::vector<bool> erases; // of each repaint of the whole map
    map.RepaintRequested = [&](const QRect& area, bool erase) {
        if (area == map.rect()) {
            erases.push_back(erase);
        }
    };
    const struct {
        const char* name;
        std::function<void()> call;
    } callers[] = {
        {"a command key", [&] { m_window->Event_KeyDown(QStringLiteral("1")); }},
        {"the clock's tick, a restore", [&] { m_window->Repaint(); }},
        {"the game thread",
         [&] {
             ScreenRequest repaint;
             repaint.kind = ScreenRequest::Kind::Repaint;
             m_window->Map().State().PushScreenRequest(repaint);
         }},
        {"a pick in the unit list",
         [&] {
             {
                 BattleLock battle(m_window->Map().BattleMutex());
                 m_window->GameMap()->UnitSelection().Add(m_window->Map().Roster().UnitObject(0));
             }
             m_window->UpdateUnits();
             m_window->UnitListbox()->selectRow(0);
         }},
        {"a press on the map", [&] { QTest::mouseClick(&map, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); }},
        {"a new size", [&] { m_window->resize(m_window->size() + QSize(20, 10)); }},
    };
    for (const bool buffered : {false, true}) {
        map.SetBuffered(buffered);
        for (const auto& caller : callers) {
            SCOPED_TRACE(std::string(caller.name) + (buffered ? ", buffered" : ", direct"));
            erases.clear();
            caller.call();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !erases.empty(); }, 5000));
            EXPECT_EQ(erases, std::vector<bool>(erases.size(), !buffered));
        }
    }
    map.RepaintRequested = nullptr;
}

} // namespace
