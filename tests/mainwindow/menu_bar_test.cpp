// The menu bar: its menus and items as built, and the ten commands on a real game opened as at
// start-up: the windows that pause a running game around them, the side, quitting, the original
// size, the guide, saving and opening, and opening when the saved games cannot be read.
#include "CommandWindow.h"

#include "dialogs/DialogService.h"
#include "dialogs/PreferencesWindow.h"
#include "dialogs/SavedGamePicker.h"
#include "engine/Battlefield.h"
#include "engine/clsGameThread.h"
#include "foundation/modDatabase.h"
#include "mainwindow/MainMenuBar.h"
#include "mainwindow/MainWindow.h"
#include "mapview/MapCanvas.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

namespace {

// Each test starts from a window opened as at start-up.
class MenuBarTest : public WindowTest {
protected:
    void SetUp() override { OpenWindow(true); }

    // Choose runs a command by its item name and returns its result. The quit tests show it
    // returns false when a confirmed quit is left to the quit item's own action.
    MainMenuBar& Bar() { return *m_window->MainMenu(); }
    bool Choose(const char* item) { return m_window->MenuCommand(QString::fromLatin1(item)); }

    // Counts the rows of SavedGames, read from the single row of the COUNT query.
    int32_t SavedGames() const
    {
        auto rows = modDatabase::GameDatabase()->SQLSelect("SELECT COUNT(*) AS n FROM SavedGames");
        return rows->Field("n").IntegerValue();
    }
};

TEST_F(MenuBarTest, TheMenusAndTheirItemsAsBuilt)
{
    using Kind = MainMenuBar::ItemKind;
    struct Item {
        const char* name;
        Kind kind;
        const char* caption; // "-": a separator
        const char* shortcut;
        bool enabled;
    };
    struct Menu {
        const char* name;
        const char* caption;
        bool autoEnable;
        std::vector<Item> items;
    };
    // Menus and items are compared by position, so this order must match the bar's order exactly.
    const std::vector<Menu> bar = {
        {"FileMenu", "&File", false,
         {{"SaveMenuItem", Kind::Plain, "Save", "Cmd+s", true},
          {"OpenMenuItem", Kind::Plain, "Open", "Cmd+o", true},
          {"FileQuit", Kind::Quit, "Quit", "Cmd+Q", true},
          {"AboutItem", Kind::About, "About Dunsmarrow", "", true},
          {"UntitledSeparator", Kind::Plain, "-", "", true},
          {"FilePreferences", Kind::Preferences, "Preferences...", "Cmd+,", true}}},
        {"EditMenu", "&Edit", false,
         {{"EditUndo", Kind::Plain, "&Undo", "Cmd+Z", false},
          {"UntitledMenu0", Kind::Plain, "-", "", false},
          {"EditCut", Kind::Plain, "Cu&t", "Cmd+X", false},
          {"EditCopy", Kind::Plain, "&Copy", "Cmd+C", false},
          {"EditPaste", Kind::Plain, "&Paste", "Cmd+V", false},
          {"EditClear", Kind::Plain, "Clear", "", false}}},
        {"PlayAsMenu", "Play", true,
         {{"UnionMenuItem", Kind::Plain, "Union", "Cmd+F", true},
          {"ConfederateMenuItem", Kind::Plain, "Confederate", "Cmd+R", true}}},
        {"ViewMenu", "View", true, {{"OriginalMenuItem", Kind::Plain, "Original", "Cmd+o", true}}},
        {"GameMenu", "Game", true, {{"StatusMenuItem", Kind::Plain, "Status", "Cmd+t", true}}},
        {"HelpMenu", "Help", true, {{"HelpMenuItem", Kind::Plain, "Dunsmarrow Help", "", true}}},
    };

    ASSERT_EQ(m_window->menuBar(), &Bar());
    // The bar has no menus beyond those listed.
    ASSERT_EQ(Bar().actions().size(), static_cast<qsizetype>(bar.size()));
    for (size_t m = 0; m < bar.size(); ++m) {
        const Menu& menu = bar[m];
        SCOPED_TRACE(menu.name);
        const QAction* title = Bar().actions()[static_cast<qsizetype>(m)];
        EXPECT_EQ(title->objectName(), menu.name);
        EXPECT_EQ(title->text(), menu.caption);
        // Menu titles carry no shortcut text. Only the items do.
        EXPECT_EQ(MainMenuBar::AutoEnable(title), menu.autoEnable);
        EXPECT_TRUE(MainMenuBar::KeyboardShortcut(title).isEmpty());
        const QList<QAction*> items = title->menu()->actions();
        ASSERT_EQ(items.size(), static_cast<qsizetype>(menu.items.size()));
        for (size_t i = 0; i < menu.items.size(); ++i) {
            const Item& expected = menu.items[i];
            const QAction* item = items[static_cast<qsizetype>(i)];
            SCOPED_TRACE(expected.name);
            // Looking an item up by name finds the same action that stands at its position.
            EXPECT_EQ(item, Bar().Item(QString::fromLatin1(expected.name)));
            EXPECT_EQ(MainMenuBar::Kind(item), expected.kind);
            // Separators are checked with isSeparator rather than by their text.
            if (std::string(expected.caption) == "-") {
                EXPECT_TRUE(item->isSeparator());
            } else {
                EXPECT_EQ(item->text(), expected.caption);
            }
            // KeyboardShortcut is the stored text, such as "Cmd+s". The table of key sequences
            // below checks the keys actually bound.
            EXPECT_EQ(MainMenuBar::KeyboardShortcut(item), expected.shortcut);
            EXPECT_EQ(item->isEnabled(), expected.enabled);
        }
    }

    // The keys: Control stands for the command key; Open and Original share one text and Open
    // takes the key.
    const struct {
        const char* item;
        QKeySequence keys;
    } keys[] = {{"SaveMenuItem", QKeySequence(Qt::CTRL | Qt::Key_S)},
                {"OpenMenuItem", QKeySequence(Qt::CTRL | Qt::Key_O)},
                {"OriginalMenuItem", QKeySequence()},
                {"FileQuit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
                {"FilePreferences", QKeySequence(Qt::CTRL | Qt::Key_Comma)},
                {"UnionMenuItem", QKeySequence(Qt::CTRL | Qt::Key_F)},
                {"ConfederateMenuItem", QKeySequence(Qt::CTRL | Qt::Key_R)},
                {"StatusMenuItem", QKeySequence(Qt::CTRL | Qt::Key_T)},
                {"HelpMenuItem", QKeySequence()}};
    // An empty QKeySequence means no key is bound. Help has none, and neither does Original.
    for (const auto& k : keys) {
        EXPECT_EQ(Bar().Item(QString::fromLatin1(k.item))->shortcut(), k.keys) << k.item;
    }

    // The player starts with the Union, and its item carries the mark.
    EXPECT_FALSE(m_window->UnionMenuItem()->icon().isNull());
    EXPECT_TRUE(m_window->ConfederateMenuItem()->icon().isNull());
}

TEST_F(MenuBarTest, TheSideCommandsSetTheSideAndMoveTheMark)
{
    // The game is started first, so each step can show that a side change does not pause it.
    m_window->RespondToGoStop(true);
    const struct {
        const char* item;
        int32_t side;
    } steps[] = {{"ConfederateMenuItem", 2}, {"ConfederateMenuItem", 2}, {"UnionMenuItem", 1}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.item);
        EXPECT_TRUE(Choose(step.item));
        EXPECT_EQ(m_window->Map().Roster().SideToPlay(), step.side);
        EXPECT_EQ(m_window->UnionMenuItem()->icon().isNull(), step.side != 1);
        EXPECT_EQ(m_window->ConfederateMenuItem()->icon().isNull(), step.side != 2);
        EXPECT_TRUE(m_window->Running()) << "the side changes without a pause";
    }

    // Through the item itself, as the player chooses it.
    Bar().ConfederateMenuItem()->trigger();
    EXPECT_EQ(m_window->Map().Roster().SideToPlay(), 2);
}

TEST_F(MenuBarTest, TheWindowsOfTheMenuPauseARunningGameAroundThem)
{
    const struct {
        const char* item;
        const char* window;
    } commands[] = {{"AboutItem", "About Dunsmarrow"},
                    {"FilePreferences", "General Preferences"},
                    {"StatusMenuItem", "Dunsmarrow Status"},
                    {"OpenMenuItem", "Select Save"}};
    for (const auto& command : commands) {
        for (const bool running : {true, false}) {
            SCOPED_TRACE(std::string(command.item) + (running ? " running" : " paused"));
            // Each command is tried from both states. The onWindow hook runs while the dialog is
            // up and records Running at that moment.
            m_window->RespondToGoStop(running);
            // This starts as true, so a hook that never runs fails the paused check.
            bool runningMeanwhile = true;
            m_dialogs->windows.clear();
            m_dialogs->onWindow = [&](QDialog&) { runningMeanwhile = m_window->Running(); };
            EXPECT_TRUE(Choose(command.item));
            ASSERT_EQ(m_dialogs->windows.size(), 1u);
            EXPECT_EQ(m_dialogs->windows[0], command.window);
            // During the window the game is paused. Afterwards it returns to its prior state, and
            // a paused game stays paused.
            EXPECT_FALSE(runningMeanwhile);
            EXPECT_EQ(m_window->Running(), running);
            EXPECT_EQ(m_window->GameTimer()->isActive(), running);
        }
    }
}

TEST_F(MenuBarTest, PreferencesGetTheGamesCopiesAndASaveReloadsThem)
{
    ASSERT_EQ(m_window->GameBattle().PromptBeforeExit(), 1) << "the shipped preferences";
    // The hook acts as the player: the box shows the current preference, is unchecked and saved.
    // The game picks up the new value before Choose returns.
    m_dialogs->onWindow = [](QDialog& window) {
        auto& preferences = dynamic_cast<PreferencesWindow&>(window);
        EXPECT_TRUE(preferences.PromptBeforeExitCheckBox()->isChecked());
        preferences.PromptBeforeExitCheckBox()->setChecked(false);
        preferences.SavePushButton_Action();
    };
    EXPECT_TRUE(Choose("FilePreferences"));
    EXPECT_EQ(m_window->GameBattle().PromptBeforeExit(), 0);
}

TEST_F(MenuBarTest, QuitAsksWhenThePreferenceSaysSoAndANoLeavesTheGamePaused)
{
    m_window->RespondToGoStop(true);
    m_dialogs->answer = false;
    // When the quit is declined, Choose returns true, and the game is left paused with the Go
    // caption.
    EXPECT_TRUE(Choose("FileQuit")) << "declined: the command is handled";
    ASSERT_EQ(m_dialogs->questions.size(), 1u);
    EXPECT_EQ(m_dialogs->questions[0], "Are you sure that you want to quit Dunsmarrow?");
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_FALSE(m_window->Running());
    EXPECT_EQ(m_window->GoStopBevelButton()->text(), "Go");

    m_dialogs->answer = true;
    EXPECT_FALSE(Choose("FileQuit")) << "confirmed: the quit item's own action quits";
    // A confirmed quit asks only once. The close it leads to asks no second question.
    EXPECT_EQ(m_dialogs->questions.size(), 2u) << "asked once, not again by the closing window";
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_FALSE(m_window->GameBattle().GameThread()->IsRunning());
}

TEST_F(MenuBarTest, QuitWithoutThePreferenceQuitsAtOnce)
{
    modDatabase::SavePreferences(0, 1);
    // The window is already open, so the battle rereads the preferences just saved. The quit then
    // asks nothing and hides the window.
    m_window->GameBattle().LoadPreferences();
    EXPECT_FALSE(Choose("FileQuit"));
    EXPECT_TRUE(m_dialogs->questions.empty());
    EXPECT_FALSE(m_window->isVisible());
}

TEST_F(MenuBarTest, OriginalGoesBackToTheDesignSizeAndStoresIt)
{
    // Returns an invalid QSize when the table has no row, so a missing row can be told apart from
    // any stored size.
    const auto stored = [] {
        auto row = modDatabase::GameDatabase()->SQLSelect("SELECT * FROM MainWindow");
        return modDatabase::IsValidRSwRecord(row)
                   ? QSize(row->Field("width").IntegerValue(), row->Field("height").IntegerValue())
                   : QSize();
    };
    m_window->SetWidth(1000);
    m_window->SetHeight(800);
    QApplication::processEvents();
    ASSERT_EQ(m_window->ClientArea()->size(), QSize(1000, 800));
    // Original changes only the size: the window's position must stay where it was.
    const QPoint place = m_window->pos();

    EXPECT_TRUE(Choose("OriginalMenuItem"));
    QApplication::processEvents();
    EXPECT_EQ(m_window->ClientArea()->size(), QSize(850, 700));
    EXPECT_EQ(m_window->pos(), place);
    EXPECT_EQ(stored(), QSize(850, 700));

    // Already at the design size, the row is written all the same.
    modDatabase::GameDatabase()->SQLExecute("DELETE FROM MainWindow");
    ASSERT_FALSE(stored().isValid());
    EXPECT_TRUE(Choose("OriginalMenuItem"));
    EXPECT_EQ(stored(), QSize(850, 700));
}

TEST_F(MenuBarTest, HelpOpensTheGuideBesideTheGameOrSaysItIsMissing)
{
    std::vector<QUrl> opened;
    // The viewer is replaced, so no real application opens. It records each URL and reports
    // success.
    m_window->SetDocumentViewer([&](const QUrl& document) {
        opened.push_back(document);
        return true;
    });
    m_window->RespondToGoStop(true);
    // The folder has no guide yet, so the command tells the player and opens nothing, and still
    // counts as handled.
    EXPECT_TRUE(Choose("HelpMenuItem"));
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(m_dialogs->messages, std::vector<QString>{QStringLiteral("Help file not found.")});

    // An empty file is enough, because only the guide's presence beside the game is checked.
    QFile guide(m_folder.Path(QStringLiteral("Getting Started.pdf")));
    ASSERT_TRUE(guide.open(QIODevice::WriteOnly));
    guide.close();
    EXPECT_TRUE(Choose("HelpMenuItem"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(m_folder.Path(QStringLiteral("Getting Started.pdf"))));
    // Opening the guide adds no message, so the count stays at one.
    EXPECT_EQ(m_dialogs->messages.size(), 1u);
    EXPECT_TRUE(m_window->Running()) << "the guide does not pause the game";
}

TEST_F(MenuBarTest, HelpWithoutAViewerSaysSoAndNamesTheGuide)
{
    const QString path = m_folder.Path(QStringLiteral("Getting Started.pdf"));
    QFile guide(path);
    ASSERT_TRUE(guide.open(QIODevice::WriteOnly));
    guide.close();
    // A viewer that fails makes the message name the guide's path in native separators.
    m_window->SetDocumentViewer([](const QUrl&) { return false; });
    m_window->RespondToGoStop(true);
    EXPECT_TRUE(Choose("HelpMenuItem"));
    ASSERT_EQ(m_dialogs->messages.size(), 1u);
    EXPECT_TRUE(m_dialogs->messages[0].contains(QDir::toNativeSeparators(path))) << m_dialogs->messages[0].toStdString();
    EXPECT_TRUE(m_window->Running());
}

TEST_F(MenuBarTest, OpenLeavesTheGamePausedWhenTheSavedGamesCannotBeListed)
{
    // A saved-games table that lacks the clock's columns cannot be listed.
    ASSERT_TRUE(modDatabase::GameDatabase()->ExecuteScript(
        "DROP TABLE SavedGames; CREATE TABLE SavedGames (SaveID integer PRIMARY KEY);"
        "INSERT INTO SavedGames VALUES (1);"));
    m_window->RespondToGoStop(true);
    // The result is not checked. Only the effects that follow matter.
    Choose("OpenMenuItem"); // the error ends the command
    EXPECT_TRUE(m_dialogs->windows.empty()) << "no picker";
    // The game was running before, yet it is left paused, and no picker is opened.
    EXPECT_FALSE(m_window->Running());
    EXPECT_FALSE(m_window->GameTimer()->isActive());
    // The player is told why, in the words a save uses for the same table.
    Choose("SaveMenuItem");
    ASSERT_EQ(m_dialogs->messages.size(), 2u);
    const QString listed = QStringLiteral("The saved games could not be listed. ");
    const QString saved = QStringLiteral("The game was not saved. ");
    ASSERT_TRUE(m_dialogs->messages[0].startsWith(listed)) << m_dialogs->messages[0].toStdString();
    ASSERT_TRUE(m_dialogs->messages[1].startsWith(saved)) << m_dialogs->messages[1].toStdString();
    EXPECT_EQ(m_dialogs->messages[0].mid(listed.size()), m_dialogs->messages[1].mid(saved.size()));
    EXPECT_TRUE(m_dialogs->messages[0].contains(QStringLiteral("SavedGames")));
}

TEST_F(MenuBarTest, OpenTellsThePlayerOfASaveThatCannotBeReadAndKeepsTheBattle)
{
    // A save is made first, so there is a row to open.
    EXPECT_TRUE(Choose("SaveMenuItem"));
    // The saved units lose their names: the save cannot be read whole.
    ASSERT_TRUE(modDatabase::GameDatabase()->ExecuteScript(
        "CREATE TABLE Old AS SELECT * FROM SavedUnits ORDER BY rowid; DROP TABLE SavedUnits;"
        "CREATE TABLE SavedUnits AS SELECT SaveID, Latitude, Longitude, GeoEntityID, Type, ID,"
        " EchelonName FROM Old ORDER BY rowid;"));
    // The unit count is read under the lock before the open is tried, to compare afterwards.
    int32_t units = 0;
    {
        BattleLock battle(m_window->Map().BattleMutex());
        units = m_window->Map().Roster().UnitObjectCount();
    }
    ASSERT_GE(units, 0);
    // A known clock is set, so an unchanged date afterwards shows the failed read did not replace
    // the battle.
    m_window->GameBattle().SetGameDate(DateTime::FromFields(1863, 7, 1, 11, 0, 0));
    m_dialogs->onWindow = [](QDialog& window) {
        auto& picker = dynamic_cast<RestoreWindow&>(window);
        // The hook picks the picker's first row and opens it while the picker is up.
        picker.SavesListbox()->setCurrentItem(picker.SavesListbox()->topLevelItem(0));
        picker.OpenPushButton_Action();
    };
    EXPECT_TRUE(Choose("OpenMenuItem"));
    ASSERT_EQ(m_dialogs->messages.size(), 1u);
    EXPECT_TRUE(m_dialogs->messages[0].contains(QStringLiteral(" could not be read: a unit's row")))
        << m_dialogs->messages[0].toStdString();
    // After the failed read, both the clock and the number of units are as before.
    EXPECT_EQ(m_window->GameBattle().GameDate(), DateTime::FromFields(1863, 7, 1, 11, 0, 0));
    BattleLock battle(m_window->Map().BattleMutex());
    EXPECT_EQ(m_window->Map().Roster().UnitObjectCount(), units);
}

TEST_F(MenuBarTest, SaveWritesAGameAndOpenRestoresTheChosenOne)
{
    // The starting count is taken because the folder may already hold saves.
    const int32_t before = SavedGames();
    m_window->RespondToGoStop(true);
    EXPECT_TRUE(Choose("SaveMenuItem"));
    EXPECT_EQ(SavedGames(), before + 1);
    EXPECT_TRUE(m_window->Running()) << "a running game runs on after the save";
    // A save passes no message to the recorder, and a running game keeps running.
    EXPECT_TRUE(m_dialogs->messages.empty()) << "no message confirms a save";

    m_window->RespondToGoStop(false);
    EXPECT_TRUE(Choose("SaveMenuItem"));
    EXPECT_EQ(SavedGames(), before + 2);
    // A save while paused leaves the game paused.
    EXPECT_FALSE(m_window->Running());

    // Open the first of them while playing the Confederacy: the saved side comes back, marks
    // included, and the paused game stays paused.
    EXPECT_TRUE(Choose("ConfederateMenuItem"));
    m_dialogs->onWindow = [](QDialog& window) {
        auto& picker = dynamic_cast<RestoreWindow&>(window);
        QTreeWidget* list = picker.SavesListbox();
        ASSERT_GT(list->topLevelItemCount(), 0);
        // The hook opens the last row of the picker's list.
        list->setCurrentItem(list->topLevelItem(list->topLevelItemCount() - 1));
        picker.OpenPushButton_Action();
    };
    EXPECT_TRUE(Choose("OpenMenuItem"));
    EXPECT_EQ(m_window->Map().Roster().SideToPlay(), 1);
    EXPECT_FALSE(m_window->UnionMenuItem()->icon().isNull());
    EXPECT_TRUE(m_window->ConfederateMenuItem()->icon().isNull());
    EXPECT_FALSE(m_window->Running());
}

TEST_F(MenuBarTest, ShortcutsReachTheirCommands)
{
    // Key shortcuts only fire in the active window, so the test waits until the window is active.
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    // Keys sent to the map reach the menu items: Ctrl+R sets side 2 and Ctrl+F sets side 1.
    QTest::keyClick(m_window->GameMap(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(m_window->Map().Roster().SideToPlay(), 2);
    QTest::keyClick(m_window->GameMap(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(m_window->Map().Roster().SideToPlay(), 1);
}

} // namespace
