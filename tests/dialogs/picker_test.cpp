// The saved-game picker, offscreen: what it lists, when Open and Delete are enabled, what Delete
// removes, what each way of closing it restores, and a restore that fails.
#include "dialogs/SavedGamePicker.h"

#include "battleflow/Battle.h"
#include "battleflow/HeadlessScreen.h"
#include "dialogs/DialogService.h"
#include "engine/Battlefield.h"
#include "foundation/modDatabase.h"
#include "platform/GameFiles.h"
#include "support/DamagedFile.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testsupport::TempDatabase;

// These are the tables that hold a save's data, SavedGames among them. The delete tests count rows
// per save number in each one.
const char* const kSavedTables[] = {"SavedGames",        "SavedUnits",
                                    "SavedWaypoints",    "SavedRetreatPlans",
                                    "SavedRetreatPlanWaypoints", "SavedOrders"};

// Three saves, written out of number order; saves 2 and 3 have a row in every unit table.
std::string ThreeSaves()
{
    // Rows are inserted as 3, 1, 2, so the number order in the list must come from the picker. The
    // listing test traces save 1's values to "1863-07-02 14:05:09" and its last value, 1, to
    // "Union".
    std::string sql = "INSERT INTO SavedGames VALUES (3, 1863, 7, 1, 8, 0, 0, 2);"
                      "INSERT INTO SavedGames VALUES (1, 1863, 7, 2, 14, 5, 9, 1);"
                      "INSERT INTO SavedGames VALUES (2, 1863, 7, 3, 19, 59, 59, 7);";
    // Save 1 gets no rows in the unit tables. Saves 2 and 3 get one each, so deleting 2 can be
    // checked against 3's rows surviving.
    for (const int save : {2, 3}) {
        for (const char* table : kSavedTables) {
            // SavedGames already has its full rows above. Each other table gets only SaveID and
            // ID.
            if (std::string(table) != "SavedGames") {
                sql += "INSERT INTO " + std::string(table) + " (SaveID, ID) VALUES (" +
                       std::to_string(save) + ", 10);";
            }
        }
    }
    return sql;
}

// Counts one save's rows through the same game database the picker uses. It returns -1 when the
// query gives no row, a value no count takes, so a failed query can never pass an expected 0 or 1.
int64_t RowsOfSave(const char* table, int save)
{
    auto rows = modDatabase::GameDatabase()->SQLSelect(
        "SELECT count(*) FROM " + std::string(table) + " WHERE SaveID = ?1", {int64_t{save}});
    return rows && !rows->AtEnd() ? rows->IdxField(0).Int64Value() : -1;
}

// Reads the list as shown, one entry per top-level row: the hidden number in column 0, then the
// date, then the side.
std::vector<std::vector<QString>> Listed(const RestoreWindow& window)
{
    std::vector<std::vector<QString>> rows;
    QTreeWidget* list = window.SavesListbox();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        rows.push_back({item->text(0), item->text(1), item->text(2)});
    }
    return rows;
}

// The match is exact on the hidden number column, so "2" does not also find saves numbered 20 to
// 29 in the tests that add many saves.
void Select(RestoreWindow& window, const QString& saveNumber)
{
    const auto found = window.SavesListbox()->findItems(saveNumber, Qt::MatchExactly, 0);
    // A failed ASSERT here returns only from Select, so the calling test goes on. Its later checks
    // then show what an unselected picker does.
    ASSERT_EQ(found.size(), 1) << saveNumber.toStdString();
    found.front()->setSelected(true);
}

class PickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a new temporary file holding the three saves, opened as the game
        // database. The picker and RowsOfSave therefore read the same data.
        m_database = std::make_unique<TempDatabase>(TempDatabase::SavedGamesLayout::Current, ThreeSaves());
        ASSERT_TRUE(m_database->Valid()) << m_database->Failure();
        ASSERT_TRUE(m_database->OpenAsGameDatabase());
    }

    // A picker that records the games it is asked to restore.
    std::unique_ptr<RestoreWindow> Picker()
    {
        // The restore callback only records the number, so Open can be checked without building a
        // battle. Initialize fills the list; windows built directly in the tests call it
        // themselves.
        auto window =
            std::make_unique<RestoreWindow>(m_files, *m_dialogs, [this](int32_t saveID) { m_restored.push_back(saveID); });
        window->Initialize();
        return window;
    }

    GameFiles m_files; // without pictures
    std::unique_ptr<TempDatabase> m_database;
    // Shared through the whole test, so questions, messages and shown windows pile up across every
    // window a test makes.
    std::shared_ptr<RecordingDialogService> m_dialogs = std::make_shared<RecordingDialogService>();
    std::vector<int32_t> m_restored;
};

TEST_F(PickerTest, ListsEveryGameByItsClockAndSide)
{
    auto window = Picker();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Select Save"));
    EXPECT_EQ(window->size(), QSize(446, 394));
    QTreeWidget* list = window->SavesListbox();
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Game Date"));
    EXPECT_EQ(list->headerItem()->text(2), QStringLiteral("Play As"));
    EXPECT_TRUE(list->isColumnHidden(0));
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    // In number order; any side but 1 is the Confederacy.
    const std::vector<std::vector<QString>> expected = {
        {"1", "1863-07-02 14:05:09", "Union"},
        {"2", "1863-07-03 19:59:59", "Confederate"},
        {"3", "1863-07-01 08:00:00", "Confederate"},
    };
    // The two hidden-free columns come from SavedGames. The first column is compared too, even
    // though the picker hides it.
    EXPECT_EQ(Listed(*window), expected);
    EXPECT_FALSE(window->OpenPushButton()->isEnabled());
    EXPECT_FALSE(window->GameDeleteButton()->isEnabled());
    // With no row chosen the number is -1, the value the closing cases expect for every way out
    // except Open.
    EXPECT_EQ(window->SaveID(), -1);
    EXPECT_EQ(window->GameDeleteButton()->toolTip(), QStringLiteral("Delete game."));

    // No saved games: an empty list.
    modDatabase::GameDatabase()->SQLExecute("DELETE FROM SavedGames");
    // Initialize runs again on the same window. An empty result shows it replaces the rows instead
    // of adding to them.
    window->Initialize();
    EXPECT_TRUE(Listed(*window).empty());
    EXPECT_FALSE(window->OpenPushButton()->isEnabled());
}

TEST_F(PickerTest, ASelectedRowEnablesOpenAndDelete)
{
    auto window = Picker();
    Select(*window, "2");
    EXPECT_TRUE(window->OpenPushButton()->isEnabled());
    EXPECT_TRUE(window->GameDeleteButton()->isEnabled());
    // The buttons follow the selection both ways: clearing it disables them again.
    window->SavesListbox()->clearSelection();
    EXPECT_FALSE(window->OpenPushButton()->isEnabled());
    EXPECT_FALSE(window->GameDeleteButton()->isEnabled());
}

TEST_F(PickerTest, DeleteRemovesTheSelectedGameAtOnce)
{
    auto window = Picker();
    Select(*window, "2");
    // click() runs the handler at once, so the counts below already see the delete.
    window->GameDeleteButton()->click();
    for (const char* table : kSavedTables) {
        // Save 2 is gone from every table, SavedGames included, while save 3 keeps its single row
        // in each. The delete touches only the chosen number.
        EXPECT_EQ(RowsOfSave(table, 2), 0) << table;
        EXPECT_EQ(RowsOfSave(table, 3), 1) << table;
    }
    ASSERT_EQ(Listed(*window).size(), 2u);
    // The list is reread after the delete: saves 1 and 3 remain, in number order.
    EXPECT_EQ(Listed(*window)[1][0], QStringLiteral("3"));
    EXPECT_TRUE(window->SavesListbox()->selectedItems().isEmpty());
    EXPECT_FALSE(window->OpenPushButton()->isEnabled());
    EXPECT_FALSE(window->GameDeleteButton()->isEnabled());
    // The delete asks no question through the service, and it never calls the restore callback.
    EXPECT_TRUE(m_dialogs->questions.empty());
    EXPECT_TRUE(m_restored.empty());
}

TEST_F(PickerTest, ADeleteThatCannotBeWrittenIsToldAndDeletesNothing)
{
    // Another copy of the game is writing to the file and does not let go in time.
    const auto otherCopy = m_database->Open();
    // A second connection to the same file starts a write transaction. It is never ended, so it
    // holds the file for the rest of the test.
    ASSERT_TRUE(otherCopy->SQLExecute("BEGIN IMMEDIATE")) << otherCopy->ErrorMessage();
    // With a busy wait of 0 the picker's write does not wait for the other connection to release
    // the file.
    modDatabase::GameDatabase()->SetBusyWait(0);
    auto window = Picker();
    Select(*window, "2");
    window->GameDeleteButton()->click();
    ASSERT_EQ(m_dialogs->messages.size(), 1u);
    EXPECT_EQ(m_dialogs->messages[0].toStdString(),
              "The saved game was not deleted: game.data is in use by another program, perhaps "
              "another copy of Dunsmarrow. Try again in a moment.");
    for (const char* table : kSavedTables) {
        EXPECT_EQ(RowsOfSave(table, 2), 1) << table;
    }
    // The list keeps all three rows, so a failed write leaves the picker as it was.
    EXPECT_EQ(Listed(*window).size(), 3u) << "the game is still listed";
}

// The game is deleted, but the list cannot be read again: a later page of SavedGames is
// damaged. The player is told why the picker is empty.
TEST_F(PickerTest, AListThatCannotBeReadAfterADeleteIsTold)
{
    // Adds 390 saves, numbered 10 to 399, in one transaction, so SavedGames fills several pages of
    // the file.
    std::string many = "BEGIN;";
    for (int save = 10; save < 400; ++save) {
        many += "INSERT INTO SavedGames VALUES (" + std::to_string(save) + ", 1863, 7, 2, 14, 5, 9, 1);";
    }
    ASSERT_TRUE(modDatabase::GameDatabase()->ExecuteScript(many + "COMMIT;"));
    auto window = Picker();
    // The picker was filled before the damage. The game database is closed so the page is damaged
    // on disk, then reopened to read that damaged file.
    modDatabase::CloseGameDatabase();
    // PageCount gives the number of the file's last page. Only that page is overwritten, so save
    // 2's rows stay readable and the delete still goes through.
    ASSERT_TRUE(testsupport::DamagePage(m_database->Path(), testsupport::PageCount(m_database->Path())));
    ASSERT_TRUE(m_database->OpenAsGameDatabase());

    Select(*window, "2");
    window->GameDeleteButton()->click();
    EXPECT_EQ(RowsOfSave("SavedUnits", 2), 0) << "the game was deleted";
    // The reread fails and the list is left empty, not partly filled.
    EXPECT_TRUE(Listed(*window).empty());
    EXPECT_EQ(m_dialogs->messages,
              std::vector<QString>{"The saved games could not be listed. game.data is damaged."});
}

TEST_F(PickerTest, EachWayOfClosingAnswers)
{
    // Each case gives the save selected before acting, what closes the window, the numbers the
    // restore callback should receive, and SaveID afterwards.
    struct Case {
        const char* name;
        const char* selected; // "" for none
        std::function<void(RestoreWindow&)> act;
        std::vector<int32_t> restored;
        int32_t saveID;
    };
    // The case without a row calls OpenPushButton_Action directly. With nothing selected the
    // button is disabled, and a click on a disabled Qt button does nothing.
    const Case cases[] = {
        {"Open", "3", [](RestoreWindow& w) { w.OpenPushButton()->click(); }, {3}, 3},
        {"Open without a row", "", [](RestoreWindow& w) { w.OpenPushButton_Action(); }, {}, -1},
        {"Cancel", "1", [](RestoreWindow& w) { w.CancelPushButton()->click(); }, {}, -1},
        {"close box", "1", [](RestoreWindow& w) { w.close(); }, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // m_restored belongs to the fixture, so it is emptied before each case to count only that
        // case's restores.
        m_restored.clear();
        auto window = Picker();
        // The window is shown first, so isVisible turning false proves that each action closed it.
        window->show();
        // An empty string means no selection. Testing the first character is enough to tell it
        // apart.
        if (*c.selected != '\0') {
            Select(*window, c.selected);
        }
        c.act(*window);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(m_restored, c.restored);
        // SaveID stays 3 after Open closes the picker, and stays -1 for Cancel, the close box and
        // Open with nothing selected.
        EXPECT_EQ(window->SaveID(), c.saveID);
    }
}

TEST_F(PickerTest, TheChosenNumberIsKnownBeforeTheRestore)
{
    std::unique_ptr<RestoreWindow> window;
    int32_t knownDuringRestore = 0;
    // window is declared before the lambda, which captures it by reference. The callback therefore
    // reads the picker's SaveID while the restore is running.
    window = std::make_unique<RestoreWindow>(m_files, *m_dialogs, [&](int32_t) { knownDuringRestore = window->SaveID(); });
    window->Initialize();
    Select(*window, "2");
    window->OpenPushButton_Action();
    // Getting 2 shows the number is stored before the restore callback is called.
    EXPECT_EQ(knownDuringRestore, 2);
}

TEST_F(PickerTest, AFailedRestoreTellsThePlayerAndLeavesThePickerOpen)
{
    // The restore throws. The picker reports the exception's text through the service and keeps
    // the chosen number 1, instead of closing.
    RestoreWindow window(m_files, *m_dialogs, [](int32_t) {
        throw std::runtime_error("Saved game 1 could not be read: the route of First Brigade");
    });
    window.Initialize();
    window.show();
    Select(window, "1");
    window.OpenPushButton()->click();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.SaveID(), 1);
    EXPECT_EQ(m_dialogs->messages,
              std::vector<QString>{"Saved game 1 could not be read: the route of First Brigade"});
}

// A save that cannot be opened is told in the player's words; what the database said goes to
// the log.
TEST_F(PickerTest, AFailedRestoreIsToldInThePlayersWords)
{
    RestoreWindow window(m_files, *m_dialogs, [](int32_t) {
        // SavedGameError carries two texts: a detailed one with the database's wording, and the
        // player's wording. Only the second reaches the service.
        throw SavedGameError("Saved game 2 could not be read: the table SavedUnits cannot be read "
                             "(database disk image is malformed)",
                             "Saved game 2 could not be read from the table SavedUnits. game.data is "
                             "damaged.");
    });
    window.Initialize();
    window.show();
    Select(window, "2");
    window.OpenPushButton()->click();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(m_dialogs->messages, std::vector<QString>{"Saved game 2 could not be read from the "
                                                        "table SavedUnits. game.data is damaged."});
}

// Another program holding the file: the battle's restore says so as a save does, the picker stays
// open, and once the file is free the same choice reads the save.
TEST_F(PickerTest, ARestoreWhileAnotherProgramHoldsTheFileSaysSoAndStaysOpen)
{
    // A real Battle on a headless screen, so the restore goes through Battle::RestoreGame and its
    // own reading of the file.
    Battlefield map;
    HeadlessScreen screen;
    Battle battle(map, screen);
    // The game database waits 50 before giving up on a held file. The other connection never lets
    // go within that time.
    modDatabase::GameDatabase()->SetBusyWait(50);
    const std::unique_ptr<Database> other = m_database->Open();
    ASSERT_TRUE(other->SQLExecute("BEGIN EXCLUSIVE")) << other->ErrorMessage();

    RestoreWindow window(m_files, *m_dialogs, [&battle](int32_t saveID) { battle.RestoreGame(saveID); });
    // The other connection's lock is dropped around Initialize so the list can be read. It is
    // taken again before the click, so only the restore meets the held file.
    ASSERT_TRUE(other->SQLExecute("COMMIT"));
    window.Initialize();
    ASSERT_TRUE(other->SQLExecute("BEGIN EXCLUSIVE")) << other->ErrorMessage();
    window.show();
    Select(window, "2");
    window.OpenPushButton()->click();
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(m_dialogs->messages.size(), 1u);
    EXPECT_EQ(m_dialogs->messages[0].toStdString(),
              "Saved game 2 could not be read from the table SavedGames. game.data is in use by "
              "another program, perhaps another copy of Dunsmarrow. Try again in a moment.");

    // Free again: the save is read (and refused for its rows, which no game wrote).
    ASSERT_TRUE(other->SQLExecute("COMMIT"));
    // Same picker, still open with save 2 selected. Only the other connection's lock has changed.
    window.OpenPushButton()->click();
    ASSERT_EQ(m_dialogs->messages.size(), 2u);
    EXPECT_TRUE(m_dialogs->messages[1].startsWith(QStringLiteral("Saved game 2 could not be read: ")))
        << m_dialogs->messages[1].toStdString();
    // This time the failure is the save's own content: ThreeSaves gave the unit tables only SaveID
    // and ID. The in-use wording must not carry over.
    EXPECT_FALSE(m_dialogs->messages[1].contains(QStringLiteral("in use")));
}

// A list that cannot be read whole is no list: the picker is not shown short, and the player
// learns why.
TEST_F(PickerTest, AListThatCannotBeReadWholeIsRefusedWithTheReason)
{
    // Initialize must throw SavedGameError; if it returns instead, the number of games listed is
    // reported as a failure. Either way the list must end empty. An exception of another type
    // would escape and fail the test.
    const auto expectRefused = [this](RestoreWindow& window, const std::string& says) {
        try {
            window.Initialize();
            ADD_FAILURE() << Listed(window).size() << " games listed";
        } catch (const SavedGameError& error) {
            EXPECT_EQ(error.ForPlayer(), says);
        }
        EXPECT_TRUE(Listed(window).empty());
    };
    // Enough games for several pages; the last page of the file holds the last of them.
    std::string many = "BEGIN;";
    for (int save = 10; save < 400; ++save) {
        many += "INSERT INTO SavedGames VALUES (" + std::to_string(save) + ", 1863, 7, 2, 14, 5, 9, 1);";
    }
    ASSERT_TRUE(modDatabase::GameDatabase()->ExecuteScript(many + "COMMIT;"));
    auto window = Picker();
    // 393 is the three saves from ThreeSaves plus the 390 added above.
    ASSERT_EQ(Listed(*window).size(), 393u);
    modDatabase::CloseGameDatabase();
    ASSERT_TRUE(testsupport::DamagePage(m_database->Path(), testsupport::PageCount(m_database->Path())));
    ASSERT_TRUE(m_database->OpenAsGameDatabase());
    // The same window is initialized again, so the 393 rows it held must be dropped, not kept.
    expectRefused(*window, "The saved games could not be listed. game.data is damaged.");

    // Assigning a new TempDatabase destroys the old one. Its replacement is laid out without
    // SavedGames, so the message names that table.
    m_database = std::make_unique<TempDatabase>(TempDatabase::SavedGamesLayout::Missing);
    ASSERT_TRUE(m_database->OpenAsGameDatabase());
    expectRefused(*window, "The saved games could not be listed. game.data is not laid out as this "
                           "version of Dunsmarrow expects (table SavedGames).");
}

TEST_F(PickerTest, TheOpenCommandsPickerRestoresTheChosenGame)
{
    // The service calls this instead of running the picker modally. Choosing save 2 and clicking
    // Open closes it, and ShowModal returns that number.
    m_dialogs->onWindow = [](QDialog& shown) {
        auto& window = static_cast<RestoreWindow&>(shown);
        Select(window, "2");
        window.OpenPushButton()->click();
    };
    const auto restore = [this](int32_t saveID) { m_restored.push_back(saveID); };
    EXPECT_EQ(RestoreWindow::ShowModal(m_files, *m_dialogs, restore, nullptr), 2);
    EXPECT_EQ(m_restored, std::vector<int32_t>{2});
    EXPECT_EQ(m_dialogs->windows, std::vector<QString>{QStringLiteral("Select Save")});

    // Without a game database there is nothing to list: the error ends the command before the
    // picker shows, and nothing is restored.
    modDatabase::CloseGameDatabase();
    // With no game database the listing throws before any window reaches the service. The window
    // list and restore count stay at one each, from the first call.
    EXPECT_ANY_THROW(RestoreWindow::ShowModal(m_files, *m_dialogs, restore, nullptr));
    EXPECT_EQ(m_dialogs->windows.size(), 1u);
    EXPECT_EQ(m_restored.size(), 1u);
}

} // namespace
