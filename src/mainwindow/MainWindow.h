#pragma once
// The game screen. On the left the battlefield map (GameMap) over the "Important Dispatches"
// list; on the right the "Game" group (date, time, weather, Go/Stop with its status lamp, the
// speed slider, the side summaries) over the "Order Of Battle" group (selection filter and unit
// list). The window owns the battlefield, the battle that runs on it and the map control that
// shows it; it drives the battle from its tick timer and shows what the battle asks to show. It
// shares the program's files (pictures, the help file) with the battlefield and the map, and
// lends them and the dialog service to the windows it opens.
//
// Every handler of a window or control event runs its game code through CatchAndLog: an error
// is logged and the program goes on; nothing reaches Qt's event loop.

#include "battleflow/Battle.h"
#include "foundation/modDatabase.h"

#include <QMainWindow>
#include <QSize>
#include <memory>
#include <vector>

class AnchorLayout;
class BattleEffects;
class Battlefield;
class DialogService;
class GameFiles;
class MapCanvas;
class PictureCanvas;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QTableView;
class SoundOutput;
class QTimer;
namespace modUnitListbox {
struct CellGraphics;
class UnitRowPictures;
}
class MainMenuBar;
class QAction;
class QKeyEvent;
class QMenu;
class QUrl;
class DispatchListModel;
class UnitListModel;

class MainWindow : public QMainWindow, public BattleScreen, public modDatabase::WindowGeometry {
public:
    // The size of the window's client area as designed, also its smallest size.
    static constexpr QSize DesignSize{850, 700};
    static constexpr QSize MaximumSize{4120, 2998};
    // The period of the tick timer, in milliseconds.
    static constexpr int GameTimerPeriod = 2000;

    // files: the program's files, shared with the battlefield and the map; dialogs: the service
    // every message box and modal window of the game goes through (the standard one when not
    // given).
    // sounds: the program's sound output, shared with the greeting (the game's sound output of
    // the files when not given).
    explicit MainWindow(std::shared_ptr<GameFiles> files, std::shared_ptr<DialogService> dialogs = nullptr,
                        std::shared_ptr<SoundOutput> sounds = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The opening of the window, before it is shown: sets up the battle (paused), posts the
    // welcome dispatch after the arrivals' dispatches, gives the map the keyboard focus and
    // restores the stored place and size. False when the battle could not be set up: the
    // player has been told why, and the program ends without showing the window.
    bool EventOpen();

    Battle& GameBattle() { return *m_battle; }
    Battlefield& Map() { return *m_battlefield; }
    GameFiles& Files() const { return *m_files; }

    // --- The controls, by name ----------------------------------------------------------------
    MapCanvas* GameMap() const { return m_gameMap; }
    QTimer* GameTimer() const { return m_gameTimer; }
    QGroupBox* GamePlayGroupBox() const { return m_gamePlayGroupBox; }
    QTableView* GamePlayListbox() const { return m_gamePlayListbox; }
    // The dispatches the list shows.
    const DispatchListModel& GamePlayListboxModel() const { return *m_gamePlayListboxModel; }
    QGroupBox* OrderOfBattleGroupBox() const { return m_orderOfBattleGroupBox; }
    QTableView* UnitListbox() const { return m_unitListbox; }
    // The rows the unit list shows.
    const UnitListModel& UnitListboxModel() const { return *m_unitListboxModel; }
    QComboBox* GeoSelectionPopupMenu() const { return m_geoSelectionPopupMenu; }
    QGroupBox* GameGroupBox() const { return m_gameGroupBox; }
    QPushButton* GoStopBevelButton() const { return m_goStopBevelButton; }
    QSlider* GameSpeedSlider() const { return m_gameSpeedSlider; }
    QLabel* StaticText1() const { return m_staticText1; }
    PictureCanvas* GameStatusCanvas() const { return m_gameStatusCanvas; }
    PictureCanvas* UnionSummaryCanvas() const { return m_unionSummaryCanvas; }
    QLabel* UnionSummaryActiveStaticText() const { return m_unionSummaryActiveStaticText; }
    QLabel* ConfederateSummaryActiveStaticText() const { return m_confederateSummaryActiveStaticText; }
    PictureCanvas* ConfederateSummaryCanvas() const { return m_confederateSummaryCanvas; }
    QLabel* UnionSummaryCasualtiesStaticText() const { return m_unionSummaryCasualtiesStaticText; }
    QLabel* ConfederateSummaryCasulatiesStaticText() const { return m_confederateSummaryCasulatiesStaticText; }
    QLabel* StaticText2() const { return m_staticText2; }
    QLabel* StaticText3() const { return m_staticText3; }
    QLabel* UnionSummaryArtilleryStaticText() const { return m_unionSummaryArtilleryStaticText; }
    QLabel* ConfederateSummaryArtilleryStaticText() const { return m_confederateSummaryArtilleryStaticText; }
    PictureCanvas* ArtilleryCanvas() const { return m_artilleryCanvas; }
    QLabel* GameTimeStaticText() const { return m_gameTimeStaticText; }
    QLabel* SpeedFactorStaticText() const { return m_speedFactorStaticText; }
    QLabel* GameWeatherStaticText() const { return m_gameWeatherStaticText; }
    // The widget that holds the controls; its size is the window's client size.
    QWidget* ClientArea() const { return m_clientArea; }
    const AnchorLayout& Layout() const { return *m_layout; }

    // --- Game controls ------------------------------------------------------------------------
    // The Go/Stop button: pauses a running game, starts a paused one.
    void GoStopBevelButton_Action();
    // The speed label follows the slider: "1:" and the slider's value.
    void GameSpeedSlider_ValueChanged();
    // One tick of the timer: one tick of the battle.
    void GameTimer_Action();
    bool Running() const;
    void RespondToGoStop(bool go);

    // --- Quitting -----------------------------------------------------------------------------
    // True unless the preference asks first and the player answers No.
    bool OkToQuit();
    // The quit command: pauses the game for good, asks (OkToQuit) and answers whether to quit.
    // Declining leaves the game paused.
    bool ConfirmQuit();
    // Stops the game thread. Safe to call more than once.
    void Cleanup();

    // --- What the battle asks of the screen ----------------------------------------------------
    int SpeedSetting() const override;
    void Pause() override;
    void Resume() override;
    void ShowClock(const DateTime& clock, bool weather) override;
    void UpdateUnits() EXCLUDES(BattleData) override;
    void ShowDispatch(const std::string& text) override;
    void DispatchesShown() override;
    void ShowStatus() override;
    void Repaint() override;

    // --- The window's place and size, as stored in the settings --------------------------------
    // Left and top are the client area's place on the screen, width and height its size.
    int32_t Left() const override;
    int32_t Top() const override;
    int32_t Width() const override;
    int32_t Height() const override;
    void SetLeft(int32_t left) override;
    void SetTop(int32_t top) override;
    void SetWidth(int32_t width) override;
    void SetHeight(int32_t height) override;
    // The part of the screen that windows may cover (without its panels and docks). The stored
    // size is applied within it and within MaximumSize, never below the design size, as a
    // window manager would. By default the window's screen; tests give one.
    using ScreenArea = std::function<QRect()>;
    void SetScreenArea(ScreenArea area) { m_screenArea = std::move(area); }

    // Takes what the battle queued for the screen (repaints now; sounds and animations later).
    void DrainScreenRequests();

    // ==== Commands: keys, the map's context menu and the menu bar =================================
    // (MainWindow_commands.cpp, MainWindow_contextmenu.cpp, MainWindow_menus.cpp)
    // The one interpreter of the player's orders: a typed key, or the text of a context-menu
    // item. True when the units or the display changed, so that the caller rebuilds the unit
    // list and repaints the map. Takes the battle mutex itself, in short scopes.
    bool ProcessCommand(const QString& command) EXCLUDES(BattleData);
    // The window's key events, the key as a one-character text (Escape and the left and right
    // arrows as the characters 27, 28 and 29). Key down answers false for every key.
    bool Event_KeyDown(const QString& key);
    void Event_KeyUp(const QString& key) EXCLUDES(BattleData);
    // The map's context menu at the mouse; true when the chosen command changed something.
    // Called by the map's press handler on a contextual click, without the battle mutex.
    bool DoContextualClick() EXCLUDES(BattleData);
    // Shows the context menu and answers the chosen item, or nullptr when dismissed. The
    // default pops the menu up at the mouse; tests choose without a player.
    using ContextMenuChooser = std::function<QAction*(QMenu& menu)>;
    void SetContextMenuChooser(ContextMenuChooser chooser) { m_contextMenuChooser = std::move(chooser); }
    // Where the mouse is, in map-control pixels, wherever the pointer stands.
    QPoint MapMousePosition() const;

    // The menu bar and its ten commands. Each handler answers true when it handled the
    // command; the quit command answers false when the player confirms quitting.
    MainMenuBar* MainMenu() const { return m_mainMenuBar; }
    QAction* UnionMenuItem() const;
    QAction* ConfederateMenuItem() const;
    // Binds the command handlers to the menu items of their names.
    void AddMenuHandlers();
    // Runs the handler bound to the item of that name; when the quit item's handler does not
    // claim the command, the application quits. True when a handler handled it.
    bool MenuCommand(const QString& itemName);
    bool _AboutItem_Action();
    bool _FileQuit_Action();
    bool _UnionMenuItem_Action();
    bool _ConfederateMenuItem_Action();
    bool _FilePreferences_Action();
    bool _OriginalMenuItem_Action();
    bool _StatusMenuItem_Action();
    bool _SaveMenuItem_Action();
    bool _OpenMenuItem_Action();
    bool _HelpMenuItem_Action();
    // The Play menu's mark: the green ball on the side the player commands (1 Union,
    // 2 Confederate); any other value leaves the marks as they are.
    void ShowSideToPlay(int32_t side) override;
    // A message box for the battle (a save the database refused).
    void ShowMessage(const std::string& text) override;
    // Hands a document to the system's viewer (the Help command's guide) and answers whether a
    // viewer took it; tests look instead.
    using DocumentViewer = std::function<bool(const QUrl& document)>;
    void SetDocumentViewer(DocumentViewer viewer) { m_documentViewer = std::move(viewer); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Takes the command keys from whichever control has the focus (text fields keep theirs).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls hand their command keys to the window (construction).
    void RouteCommandKeys();
    // A key event carried out as the window's key down or up; false for a key that types nothing.
    bool TakeKeyPress(const QKeyEvent& event);
    bool TakeKeyRelease(const QKeyEvent& event);
    void InstallMenuBar();
    // The quit item's own action: the ordinary shut-down, through the window's closing.
    void QuitApplication();
    MainMenuBar* m_mainMenuBar = nullptr;
    ContextMenuChooser m_contextMenuChooser;
    DocumentViewer m_documentViewer;
    std::vector<std::pair<QString, bool (MainWindow::*)()>> m_menuHandlers;
    // ==== End of commands =======================================================================

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void ShowRunState(bool running);
    // The window has been resized: the stored size follows, once the window shows its own size.
    void EventResized();
    QSize ClientSizeFor(QSize windowSize) const;
    // The largest client size that keeps the window on the screen area and within MaximumSize.
    QSize LargestClientSize() const;

    std::shared_ptr<GameFiles> m_files;
    std::shared_ptr<DialogService> m_dialogs;
    std::unique_ptr<Battlefield> m_battlefield;
    std::unique_ptr<Battle> m_battle;
    // The unit list's pictures and portrait table.
    std::unique_ptr<modUnitListbox::UnitRowPictures> m_unitRowPictures;

    QWidget* m_clientArea = nullptr;
    AnchorLayout* m_layout = nullptr;
    MapCanvas* m_gameMap = nullptr;
    QTimer* m_gameTimer = nullptr;
    QGroupBox* m_gamePlayGroupBox = nullptr;
    QTableView* m_gamePlayListbox = nullptr;
    DispatchListModel* m_gamePlayListboxModel = nullptr;
    QGroupBox* m_orderOfBattleGroupBox = nullptr;
    QTableView* m_unitListbox = nullptr;
    UnitListModel* m_unitListboxModel = nullptr;
    QComboBox* m_geoSelectionPopupMenu = nullptr;
    QGroupBox* m_gameGroupBox = nullptr;
    QPushButton* m_goStopBevelButton = nullptr;
    QSlider* m_gameSpeedSlider = nullptr;
    QLabel* m_staticText1 = nullptr;
    PictureCanvas* m_gameStatusCanvas = nullptr;
    PictureCanvas* m_unionSummaryCanvas = nullptr;
    QLabel* m_unionSummaryActiveStaticText = nullptr;
    QLabel* m_confederateSummaryActiveStaticText = nullptr;
    PictureCanvas* m_confederateSummaryCanvas = nullptr;
    QLabel* m_unionSummaryCasualtiesStaticText = nullptr;
    QLabel* m_confederateSummaryCasulatiesStaticText = nullptr;
    QLabel* m_staticText2 = nullptr;
    QLabel* m_staticText3 = nullptr;
    QLabel* m_unionSummaryArtilleryStaticText = nullptr;
    QLabel* m_confederateSummaryArtilleryStaticText = nullptr;
    PictureCanvas* m_artilleryCanvas = nullptr;
    QLabel* m_gameTimeStaticText = nullptr;
    QLabel* m_speedFactorStaticText = nullptr;
    QLabel* m_gameWeatherStaticText = nullptr;
    QTimer* m_screenRequestTimer = nullptr;
    // The sounds and the explosions and gun smoke over the map.
    std::unique_ptr<BattleEffects> m_effects;

    // The stored size is written only for sizes the player (or a command) gave the window: not
    // for the sizes Qt passes through while the window is built and first shown.
    bool m_bSizeRestored = false;
    QSize m_storedClientSize;
    ScreenArea m_screenArea;
    bool m_bCleanedUp = false;

    // ==== Order-of-battle list and unit selection filter (MainWindow_unitlist.cpp) =============
public:
    // UpdateUnits (above) takes the battle mutex itself: call it without holding it. This one
    // refreshes the list and the side summaries for a caller that holds the mutex.
    void UpdateUnitsLocked() REQUIRES(BattleData);
    // The unit selection filter (0 to 6): which units the list shows; at 2 and 5 (the echelon
    // values) a single unit picked brings its whole command into the selection.
    int32_t DisplayOption() const { return m_nDisplayOption; }
    // Applies a filter value (-1, no row chosen, is ignored) and rebuilds the list.
    void ProcessDisplayOption(int32_t option) EXCLUDES(BattleData);
    // The filter popup's row changed; the pointer moved over the popup (the first time, its
    // first row becomes "None").
    void GeoSelectionPopupMenu_Change();
    void GeoSelectionPopupMenu_MouseMove(int32_t x, int32_t y);
    // A row of the list was chosen: its unit becomes the map's only selected unit (with its
    // command when it is a headquarters under an echelon value). Takes the battle mutex.
    void UnitListbox_Change() EXCLUDES(BattleData);
    // The cells of the two lists: banded backgrounds, and the unit rows' portraits and details.
    bool UnitListbox_CellBackgroundPaint(modUnitListbox::CellGraphics& g, int32_t row, int32_t column);
    bool GamePlayListbox_CellBackgroundPaint(modUnitListbox::CellGraphics& g, int32_t row, int32_t column);
    bool UnitListbox_CellTextPaint(modUnitListbox::CellGraphics& g, int32_t row, int32_t column, int32_t x,
                                   int32_t y);

private:
    // Installs the lists' painters and binds the list's and the filter's events (construction).
    void BindUnitList();
    // The rows of the listed units and the side summaries, as the roster stands now; then shown.
    struct ListedUnits;
    ListedUnits ReadListedUnits() REQUIRES(BattleData);
    void ShowListedUnits(ListedUnits listed);
    // The ID of the unit in that row of the list; 0 past the last row.
    int32_t UnitListboxID(int32_t row) const;
    int32_t m_nDisplayOption = 0;
    bool m_bSelectionOptionsUsed = false;
};
