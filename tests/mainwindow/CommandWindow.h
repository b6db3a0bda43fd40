#pragma once
// The main window on the offscreen platform. CommandWindow gives it a battlefield of the test's
// own: no scenario, no game thread, only the units a test places, at map pixels, selected or
// not; the player commands the Union. Message boxes and modal windows go to a recording dialog
// service.

#include "GameFolder.h"

#include "dialogs/DialogService.h"
#include "engine/Battlefield.h"
#include "mainwindow/MainWindow.h"
#include "mapview/MapCanvas.h"
#include "units/clsUnitObject.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The window with its game folder and a recording dialog service: opened as at start-up (the
// scenario's battle, paused) or, for CommandWindow, bare.
class WindowTest : public testing::Test {
protected:
    void OpenWindow(bool asAtStartUp)
    {
        ASSERT_TRUE(m_folder.Open());
        m_window = std::make_unique<MainWindow>(m_folder.Files(), m_dialogs);
        if (asAtStartUp) {
            m_window->EventOpen();
        }
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void TearDown() override { m_window.reset(); }

    GameFolder m_folder;
    std::shared_ptr<RecordingDialogService> m_dialogs = std::make_shared<RecordingDialogService>();
    std::unique_ptr<MainWindow> m_window;
};

class CommandWindow : public WindowTest {
protected:
    void SetUp() override
    {
        OpenWindow(false);
        if (HasFatalFailure()) {
            return;
        }
        BattleLock battle(Map().BattleMutex());
        Map().Initialize();
        Map().Roster().SideToPlay(1);
    }

    Battlefield& Map() { return m_window->Map(); }
    MapCanvas& GameMap() { return *m_window->GameMap(); }

    // A living, visible unit centred on a map pixel; its ID is its place in the roster plus one
    // and its name "Unit <ID>".
    std::shared_ptr<clsUnitObject> AddUnit(int32_t side, int32_t type, int x, int y, bool selected)
    {
        BattleLock battle(Map().BattleMutex());
        auto unit = std::make_shared<clsUnitObject>(&Map(), side, type, 2, Map().Ground().XAsLongitude(x + 0.5),
                                                    Map().Ground().YAsLatitude(y + 0.5));
        unit->SetID(Map().Roster().UnitObjectCount() + 2);
        unit->SetName("Unit " + std::to_string(unit->ID()));
        unit->SetMen(500);
        unit->SetVisible(true);
        Map().Roster().PushUnit(unit);
        if (selected) {
            GameMap().UnitSelection().Add(unit);
            if (!GameMap().BaseUnit()) {
                GameMap().UnitSelection().Base(unit);
            }
        }
        return unit;
    }

    // The IDs of the selected units, in roster order.
    std::vector<int32_t> SelectedIDs()
    {
        BattleLock battle(Map().BattleMutex());
        std::vector<int32_t> ids;
        for (int32_t i = 0; i <= Map().Roster().UnitObjectCount(); ++i) {
            if (GameMap().IsSelected(*Map().Roster().UnitObject(i))) {
                ids.push_back(Map().Roster().UnitObject(i)->ID());
            }
        }
        return ids;
    }

    // Puts the unit in the map's selection, or takes it out; the caller holds the battle mutex.
    void SetPicked(const std::shared_ptr<clsUnitObject>& unit, bool picked)
    {
        if (picked) {
            GameMap().UnitSelection().Add(unit);
        } else {
            GameMap().UnitSelection().Remove(*unit);
        }
    }

    // The map's gesture state by its number.
    int32_t GestureState() { return static_cast<int32_t>(GameMap().GameMapState()); }
    void SetGestureState(int32_t state) { GameMap().GameMapState(static_cast<Gesture>(state)); }
    bool IsSelected(const clsUnitObject& unit)
    {
        BattleLock battle(Map().BattleMutex());
        return GameMap().IsSelected(unit);
    }

    // A leg from the unit's place to a map pixel, so that clearing routes shows.
    void GiveLeg(clsUnitObject& unit, int x, int y)
    {
        BattleLock battle(Map().BattleMutex());
        unit.PushWaypoint(Map().Ground().CreateWaypoint(unit.Longitude(), unit.Latitude(), x, y));
    }
};
