#pragma once
// The screen of a battle that runs without a window: it keeps the speed setting, remembers
// whether the clock runs, and counts what a window would have shown.

#include "battleflow/Battle.h"

#include <functional>
#include <string>
#include <vector>

class HeadlessScreen : public BattleScreen {
public:
    explicit HeadlessScreen(int speedSetting = 1) : m_nSpeed(speedSetting) {}

    int SpeedSetting() const override { return m_nSpeed; }
    void Pause() override { m_bTimerOn = false; }
    void Resume() override { m_bTimerOn = true; }
    void ShowClock(const DateTime& clock, bool weather) override
    {
        m_shownClock = clock;
        if (weather) {
            m_weatherClock = clock;
        }
    }
    void UpdateUnits() override { ++m_nUnitListUpdates; }
    void ShowDispatch(const std::string& text) override
    {
        ++m_nDispatchCount;
        if (m_bKeepDispatches) {
            m_dispatches.push_back(text);
        }
    }
    void DispatchesShown() override { ++m_nDispatchDrains; }
    void ShowStatus() override
    {
        ++m_nStatusReports;
        if (m_onStatus) {
            m_onStatus();
        }
    }
    void Repaint() override { ++m_nRepaints; }
    // The message boxes a window would have shown, kept in their order.
    void ShowMessage(const std::string& text) override { m_messages.push_back(text); }

    void SetSpeedSetting(int speed) { m_nSpeed = speed; }
    // Long runs count the dispatches without keeping them.
    void SetKeepDispatches(bool keep) { m_bKeepDispatches = keep; }
    // Called at each status report (each evening), while the clock still shows the day's end.
    void SetOnStatus(std::function<void()> onStatus) { m_onStatus = std::move(onStatus); }

    bool TimerOn() const { return m_bTimerOn; }
    const DateTime& ShownClock() const { return m_shownClock; }
    const DateTime& WeatherClock() const { return m_weatherClock; }
    const std::vector<std::string>& Dispatches() const { return m_dispatches; }
    const std::vector<std::string>& Messages() const { return m_messages; }
    long DispatchCount() const { return m_nDispatchCount; }
    // How many drains ended after adding dispatches (a window selects its last row at each).
    long DispatchDrains() const { return m_nDispatchDrains; }
    long UnitListUpdates() const { return m_nUnitListUpdates; }
    long StatusReports() const { return m_nStatusReports; }
    long Repaints() const { return m_nRepaints; }

private:
    int m_nSpeed;
    bool m_bTimerOn = false;
    bool m_bKeepDispatches = true;
    DateTime m_shownClock;
    DateTime m_weatherClock;
    std::vector<std::string> m_dispatches;
    std::vector<std::string> m_messages;
    long m_nDispatchCount = 0;
    long m_nDispatchDrains = 0;
    long m_nUnitListUpdates = 0;
    long m_nStatusReports = 0;
    long m_nRepaints = 0;
    std::function<void()> m_onStatus;
};
