#pragma once
// The battle as it runs from the player's side: the game clock and its tick, pause and resume,
// the dispatches for the player, the scenario timeline (arrivals, scheduled orders, the night)
// and the hand-off of each tick to the game thread. The main window owns one Battle and drives
// it from its timer; a headless run drives it from a loop. What the battle needs of the screen
// it asks through BattleScreen.
//
// Threads: every operation here runs on the user-interface thread. The operations that touch
// the battlefield take its battle mutex themselves in short scopes (they must be called
// without it), and Battle never holds the mutex while it calls the screen, so a screen that
// reads the battlefield takes the mutex itself.

#include "battleflow/TimelineDates.h"
#include "foundation/BattleMutex.h"
#include "platform/DateTime.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class BattleState;
class Battlefield;
class clsGameThread;
class RecordSet;
class ReadError;
class Semaphore;
class Sleeper;

// A saved game that cannot be read whole. Its message names the save and the part of it that
// could not be read ("Saved game 3 could not be read: the route of First Brigade (unit 11): ...").
//
// what() is for the log; ForPlayer() says the same in the player's words: the same text, but for
// a file that could not be read, where it says why as a failed save does ("game.data is in use
// by another program, ...") instead of the database's own text.
class SavedGameError : public std::runtime_error {
public:
    explicit SavedGameError(const std::string& what) : std::runtime_error(what), m_forPlayer(what) {}
    SavedGameError(const std::string& what, std::string forPlayer)
        : std::runtime_error(what), m_forPlayer(std::move(forPlayer))
    {
    }
    const std::string& ForPlayer() const { return m_forPlayer; }

private:
    std::string m_forPlayer;
};

// The player's words for a table that game.data lacks, or lacks a column of: the words a save
// that finds the same fault in a saved-game table uses.
std::string SavedTableNotLaidOut(const std::string& table);

// What the battle asks of the screen. The main window implements it; HeadlessScreen stands in
// for runs without a window. Battle calls it on the user-interface thread only, never while
// holding the battle mutex.
class BattleScreen {
public:
    virtual ~BattleScreen() = default;

    // The speed slider, 1 to 60: a tick moves the clock 1.2 game seconds per step.
    virtual int SpeedSetting() const = 0;
    // The clock stops (starts): the tick timer goes off (on) and the screen shows the state.
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // The clock moved: show its day and time, and the weather too when weather is true.
    virtual void ShowClock(const DateTime& clock, bool weather) = 0;
    // Rebuild the order-of-battle list from the roster.
    virtual void UpdateUnits() = 0;
    // Add one dispatch at the end of the dispatches list.
    virtual void ShowDispatch(const std::string& text) = 0;
    // The dispatches that came in have all been added: select the last and bring it into view.
    virtual void DispatchesShown() {}
    // The status report, modal: returns once the player has closed it.
    virtual void ShowStatus() = 0;
    // Repaint the map.
    virtual void Repaint() = 0;
    // A plain message box with the text, modal: returns once the player has closed it. Without
    // a window the text goes to the debug log.
    virtual void ShowMessage(const std::string& text);
    // The Play menu marks the side the player commands (1 Union, 2 Confederate); any other
    // value leaves the marks as they are.
    virtual void ShowSideToPlay(int32_t side);
};

class Battle {
public:
    // Makes the game thread of a battle: given the tick semaphore and the battlefield. Tests
    // hand in one of their own.
    using GameThreadFactory =
        std::function<std::unique_ptr<clsGameThread>(std::shared_ptr<Semaphore>, Battlefield&)>;

    // Time taken by the last released tick, in milliseconds: the game thread's part (from the
    // release until the tick had finished; lockstep only) and the user-interface side's work.
    struct TickTiming {
        double gameThreadMs = 0;
        double userInterfaceMs = 0;
    };

    // Makes the battle's state (State) and hands it to the battlefield; the log stamps its lines
    // with this battle's clock until the battle goes.
    Battle(Battlefield& map, BattleScreen& screen);
    // Stops the game thread (Cleanup) and takes the clock back from the log.
    ~Battle();

    Battle(const Battle&) = delete;
    Battle& operator=(const Battle&) = delete;

    // --- Options, set before Initialize -----------------------------------------------------
    // Lockstep: each tick waits for the game thread to finish before the user-interface side's
    // work, so a run with the same seeds gives the same battle.
    void SetLockstep(bool lockstep) { m_bLockstep = lockstep; }
    bool Lockstep() const { return m_bLockstep; }
    // The game thread's sleeps (a zero sleeper for headless runs); nullptr keeps the default.
    void SetGameThreadSleeper(std::shared_ptr<Sleeper> sleeper);
    void SetGameThreadFactory(GameThreadFactory factory);

    // --- Start-up and shut-down --------------------------------------------------------------
    // The opening of the main window: Initialize, the welcome dispatch after the arrivals'
    // dispatches, and the first drain of the dispatches. A battle that could not be set up is
    // explained to the player in a message (as are scenario rows left out of it); false then,
    // and the program ends.
    bool Open();
    // Sets up a new, paused battle. Catches its own errors: a failing step ends it there, and
    // SetUpFailure says why. The scenario is read through first: a missing table or column, or
    // a scenario without a unit, ends it before anything is set up or written.
    void Initialize() EXCLUDES(BattleData);
    // Why the last Initialize could not set up the battle, as the player is told it; "" when it
    // could.
    const std::string& SetUpFailure() const { return m_strSetUpFailure; }
    // The scenario rows that the last Initialize found unusable and left out of the battle, one
    // text each (which row, and why).
    const std::vector<std::string>& LeftOutRows() const { return m_leftOutRows; }
    // Reads the general preferences row.
    void LoadPreferences();
    // Stops the game thread cooperatively and waits for it. Safe to call more than once and
    // after an Initialize that stopped part-way.
    void Cleanup();

    // --- The tick ----------------------------------------------------------------------------
    // One tick of the game clock; never lets an error escape.
    void RunGame();
    // The player is drawing a move or laying a chain of waypoints on the map: the clock stands
    // still, no tick at all, until the view says the drawing has ended.
    void SetMoveBeingDrawn(bool drawing) { m_bMoveBeingDrawn = drawing; }
    bool MoveBeingDrawn() const { return m_bMoveBeingDrawn; }
    // Waits until the game thread has finished the tick it is computing (returns at once when
    // none is running).
    void WaitForTickEnd();
    const TickTiming& LastTickTiming() const { return m_lastTiming; }

    // --- Pause and resume --------------------------------------------------------------------
    bool Running() const { return m_bRunning; }
    // Starts (true) or pauses (false) the clock and has the screen show it.
    void RespondToGoStop(bool go);
    // The status report on request: pauses a running game while it is shown.
    void ShowStatus();
    // The game clock.
    const DateTime& GameDate() const { return m_date; }
    // Sets the clock and publishes it (State) for the log.
    void SetGameDate(const DateTime& date);

    // --- Dispatches --------------------------------------------------------------------------
    // Any thread.
    void PushGameMessage(const std::string& text);
    // The oldest dispatch, removed from the queue; "" when the queue is empty.
    std::string GetGameMessage();
    // Moves the queued dispatches into the screen's list, oldest first; an empty dispatch ends
    // the drain (the ones behind it come with the next drain).
    void UpdateGameMessages();

    // --- Timeline ----------------------------------------------------------------------------
    // Arrivals after the arrival mark up to the clock; the mark then moves to the clock.
    void CheckForNewUnits() EXCLUDES(BattleData);
    // Places every unit arriving after `from` up to `to`, passing over the rows the set-up left
    // out; true when the window held a row. Rows that cannot be read, or a table or column gone
    // from the file, throw ReadError.
    bool LoadUnits(const DateTime& from, const DateTime& to) REQUIRES(BattleData);
    // Base speed of the headquarters `id`: that of its first brigade, else 5. Throws ReadError
    // when InitialUnits cannot be read, or has lost a column the look-up needs.
    double LoadSpeed(int32_t id);
    // Scheduled orders after the order mark up to the clock; the mark then moves to the clock.
    void CheckForNewOrders() EXCLUDES(BattleData);
    // Issues every order dated after `from` up to `to`; true when the window held a row. Orders
    // that cannot be read, or a table or column gone from the file, are noted for the player.
    bool LoadOrders(const DateTime& from, const DateTime& to) REQUIRES(BattleData);
    // Jumps over the night once the clock has passed twelve hours after the day mark.
    void CheckForDayChange() EXCLUDES(BattleData);
    // The small built-in order of battle (28 units), placed without the database.
    void CreateUnits() EXCLUDES(BattleData);

    // --- Saved games (Battle_saves.cpp) --------------------------------------------------------
    // Writes the battle under a new save number (one more than the largest): the clock and the
    // side to play, then every unit of the roster with its legs, retreat plan and order. The
    // save is one transaction: when the database refuses any row, nothing of it is written and
    // the screen shows the database's message. Waits for a running tick first. Returns the
    // save number, 0 when nothing was saved.
    int32_t SaveGame() EXCLUDES(BattleData);
    // Replaces the battle by saved game saveID: the clock and the arrival and order marks at
    // the saved time, the day mark at 08:00 of the saved day (the night falls at 20:00), the
    // side to play, and the saved units in place of the roster (the replaced game's combat
    // situations end with it), each saved order issued again. Everything is read before
    // anything changes: a save that cannot be read whole throws SavedGameError, naming what
    // could not be read, and leaves the battle as it was. So does a save whose rows the game
    // never writes: no units, two units with one ID, a leg, plan or order of no unit of the
    // save, a second plan or order of one unit, a retreat route without its plan. A number
    // without a saved game changes nothing. Waits for a running tick first. True when the game
    // was restored.
    bool RestoreGame(int32_t saveID) EXCLUDES(BattleData);

    // The timeline marks: arrivals and orders are loaded up to these times; the day mark is
    // the start of the current game day.
    const DateTime& LastCheckedUnits() const { return m_dateLastCheckedUnits; }
    const DateTime& LastCheckedOrders() const { return m_dateLastCheckedOrders; }
    const DateTime& LastCheckedDayChange() const { return m_dateLastCheckedDayChange; }

    // --- Preferences and parts ---------------------------------------------------------------
    // 1: ask before quitting.
    int32_t PromptBeforeExit() const { return m_nPromptBeforeExit; }
    int32_t ShowSplashScreenAtStartup() const { return m_nShowSplashScreenAtStartup; }
    Battlefield& Map() { return m_map; }
    // The battle's dispatches, requests for the screen, published clock, tick flag and random
    // source, shared with its battlefield and game thread; made with the battle.
    BattleState& State() { return *m_state; }
    BattleScreen& Screen() { return m_screen; }
    // nullptr until Initialize has started it.
    clsGameThread* GameThread() { return m_clsGameThread.get(); }
    Semaphore* ControlSemaphore() { return m_controlSemaphore.get(); }

private:
    // A read of the arrivals that fails ends the set-up at the opening, and is told in play.
    enum class TimelineRead { Opening, InPlay };
    void CheckForNewUnitsHeld(TimelineRead read = TimelineRead::InPlay) REQUIRES(BattleData);
    void CheckForNewOrdersHeld() REQUIRES(BattleData);
    // Builds, announces and places the unit of one arrival row and its InitialUnits row.
    void PlaceArrival(const RecordSet& arrival, const RecordSet& unitRow) REQUIRES(BattleData);
    // A read of the scenario that failed during the battle: logged, and the player is told
    // once for each table (the message waits for ShowReadFailures, outside the battle's lock).
    void NoteReadFailure(const ReadError& error, const std::string& lost);
    // Shows the read failures noted since the last call, the clock paused while they are shown.
    void ShowReadFailures();
    void PublishClock();

    Battlefield& m_map;
    BattleScreen& m_screen;
    std::shared_ptr<BattleState> m_state;
    int32_t m_logClock = 0; // the registration of the clock that stamps the log's lines

    // Dispatches taken from the shared queue but not yet shown (user-interface thread only).
    std::deque<std::string> m_pendingMessages;
    std::atomic<bool> m_bRunning{false};
    bool m_bMoveBeingDrawn = false;
    DateTime m_date;
    DateTime m_dateLastCheckedUnits;
    DateTime m_dateLastCheckedOrders;
    std::unique_ptr<clsGameThread> m_clsGameThread;
    std::shared_ptr<Semaphore> m_controlSemaphore;
    DateTime m_dateLastCheckedDayChange;
    int32_t m_nPromptBeforeExit = 0;
    int32_t m_nShowSplashScreenAtStartup = 0;
    std::string m_strSetUpFailure;
    std::vector<std::string> m_leftOutRows;
    std::set<int64_t> m_arrivalRowsLeftOut; // the Appearance rows among them, by rowid
    std::vector<std::string> m_unreadTables;       // tables whose failed read the player was told
    std::vector<std::string> m_readFailuresToShow; // told, not yet shown

    bool m_bLockstep = false;
    std::shared_ptr<Sleeper> m_gameThreadSleeper;
    GameThreadFactory m_gameThreadFactory;
    TickTiming m_lastTiming;
    // The dates of the arrival and order rows: a tick with nothing due asks the database nothing.
    TimelineDates m_arrivalDates{"Appearance"};
    TimelineDates m_orderDates{"Orders"};
};
