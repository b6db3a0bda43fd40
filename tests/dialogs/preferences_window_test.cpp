// The preferences window: its layout, the boxes' opening state from the settings handed in, Save
// writing the boxes and having the game reload them, Cancel writing nothing.
#include "WindowChecks.h"

#include "battleflow/Battle.h"
#include "battleflow/HeadlessScreen.h"
#include "dialogs/PreferencesWindow.h"
#include "engine/Battlefield.h"
#include "dialogs/DialogService.h"
#include "foundation/modDatabase.h"
#include "support/DamagedFile.h"
#include "support/TempDatabase.h"
#include "dialogs/PictureCanvas.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace {

using namespace dialogtest;

// One GeneralPreferences row with both values 1. The cases below read its first value as the
// prompt setting and its second as the splash setting.
const char* const kRowOneOne = "INSERT INTO GeneralPreferences VALUES (1, 1);";

// Reads only the first row, as "prompt,splash", or an empty string when there is no row. It takes
// any Database so the other connection can read back what is stored.
std::string SettingsRows(Database& database)
{
    auto row = database.SQLSelect("SELECT promptbeforeexit, showsplashscreen FROM GeneralPreferences");
    return row && !row->AtEnd() ? row->IdxField(0).StringValue() + "," + row->IdxField(1).StringValue() : "";
}

TEST(PreferencesWindow, OpensWithItsControlsInPlace)
{
    ShippedPictures pictures;
    PreferencesWindow window(pictures.Files());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("General Preferences"));
    EXPECT_EQ(window.size(), QSize(600, 400));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    ExpectPlaces(window, {{"ppPreference", {20, 103, 560, 237}},
                          {"ShowSplashScreenAtStartupCheckBox", {44, 122, 512, 20}},
                          {"PromptBeforeExitCheckBox", {44, 154, 510, 20}},
                          {"CancelPushButton", {383, 366, 90, 20}},
                          {"SavePushButton", {485, 366, 90, 20}},
                          {"Line2", {0, 354, 600, 1}},
                          {"PreferencesRectangle", {0, 0, 601, 88}},
                          {"GeneralStaticText", {17, 60, 59, 27}},
                          {"GeneralCanvas", {22, 11, 48, 48}}});
    EXPECT_EQ(window.ShowSplashScreenAtStartupCheckBox()->text(), QStringLiteral("Show splash screen at startup"));
    EXPECT_EQ(window.PromptBeforeExitCheckBox()->text(), QStringLiteral("Prompt before exit"));
    EXPECT_EQ(window.CancelPushButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(window.SavePushButton()->text(), QStringLiteral("Save"));
    EXPECT_EQ(window.GeneralStaticText()->text(), QStringLiteral("General"));
    EXPECT_EQ(window.GeneralStaticText()->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    EXPECT_EQ(window.GeneralCanvas()->toolTip(), QStringLiteral("General settings."));
    EXPECT_EQ(window.GeneralCanvas()->Backdrop().size(), QSize(48, 48));
    // Save is the default button, which is why Return pressed on a box saves in ReturnPressesSave.
    EXPECT_TRUE(window.SavePushButton()->isDefault());
    EXPECT_FALSE(window.CancelPushButton()->isDefault());
    EXPECT_EQ(window.ppPreference()->count(), 1);
    EXPECT_EQ(window.ppPreference()->currentIndex(), 0);
    // No settings were handed in and Initialize was not called, so both boxes open unticked.
    EXPECT_FALSE(window.PromptBeforeExitCheckBox()->isChecked());
    EXPECT_FALSE(window.ShowSplashScreenAtStartupCheckBox()->isChecked());
    // Tab: splash box, prompt box, Cancel, Save.
    EXPECT_EQ(NextTabStop(window.ShowSplashScreenAtStartupCheckBox()), window.PromptBeforeExitCheckBox());
    EXPECT_EQ(NextTabStop(window.PromptBeforeExitCheckBox()), window.CancelPushButton());
    EXPECT_EQ(NextTabStop(window.CancelPushButton()), window.SavePushButton());
}

TEST(PreferencesWindow, ABoxOpensTickedOnlyForASettingOfExactlyOne)
{
    GameFiles files; // without pictures
    const struct {
        int32_t prompt, splash;
        bool promptTicked, splashTicked;
    } cases[] = {{1, 1, true, true}, {0, 1, false, true}, {1, 0, true, false}, {2, -1, false, false}};
    for (const auto& c : cases) {
        PreferencesWindow window(files);
        window.PromptBeforeExit(c.prompt);
        window.ShowSplashScreenAtStartup(c.splash);
        // The handed-in values reach the boxes only through Initialize, so it comes after both
        // setters.
        window.Initialize();
        EXPECT_EQ(window.PromptBeforeExitCheckBox()->isChecked(), c.promptTicked) << c.prompt;
        EXPECT_EQ(window.ShowSplashScreenAtStartupCheckBox()->isChecked(), c.splashTicked) << c.splash;
        EXPECT_EQ(window.windowTitle(), QStringLiteral("General Preferences"));
    }
}

TEST(PreferencesWindow, SaveWritesTheBoxesReloadsAndCloses)
{
    GameFiles files; // without pictures
    const struct {
        const char* name;
        std::string rows;
        int32_t prompt, splash; // handed in
        bool tickPrompt, tickSplash;
        const char* stored;
    } cases[] = {
        {"unchanged 1 and 1 are written again", kRowOneOne, 1, 1, true, true, "1,1"},
        {"the row is updated", kRowOneOne, 1, 1, false, true, "0,1"},
        {"a stored 2 opens unticked and is saved as 0", "INSERT INTO GeneralPreferences VALUES (2, 1);", 2, 1,
         false, true, "0,1"},
        {"without a row one is inserted", "", 0, 0, true, false, "1,0"},
    };
    for (const auto& c : cases) {
        // Each case gets its own file with the case's rows, opened as the game database, so Save
        // writes where PreferenceRows reads.
        SettingsDatabase settings(c.rows);
        int reloads = 0;
        // The callback counts reloads; one Save should call it exactly once, after writing.
        PreferencesWindow window(files, [&reloads] { ++reloads; });
        window.PromptBeforeExit(c.prompt);
        window.ShowSplashScreenAtStartup(c.splash);
        window.Initialize();
        window.PromptBeforeExitCheckBox()->setChecked(c.tickPrompt);
        window.ShowSplashScreenAtStartupCheckBox()->setChecked(c.tickSplash);
        // A ticked box is stored as 1 and an unticked one as 0. So a stored 2, left unticked,
        // comes back as "0,1", and an empty table gets one new row, "1,0".
        window.SavePushButton()->click();
        EXPECT_EQ(settings.PreferenceRows(), c.stored) << c.name;
        EXPECT_EQ(reloads, 1) << c.name;
        // Accepted shows that Save closed the window by accepting it.
        EXPECT_EQ(window.result(), QDialog::Accepted) << c.name;
    }
}

TEST(PreferencesWindow, CancelAndTheGeneralTabWriteNothing)
{
    GameFiles files; // without pictures
    SettingsDatabase settings(kRowOneOne);
    int reloads = 0;
    PreferencesWindow window(files, [&reloads] { ++reloads; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.PromptBeforeExitCheckBox()->setChecked(true);
    // Clicking the General canvas and label selects the only page and must leave the boxes as they
    // are.
    QTest::mouseClick(window.GeneralCanvas(), Qt::LeftButton);
    QTest::mouseClick(window.GeneralStaticText(), Qt::LeftButton);
    EXPECT_TRUE(window.PromptBeforeExitCheckBox()->isChecked()) << "the tab keeps the boxes";
    EXPECT_EQ(window.windowTitle(), QStringLiteral("General Preferences"));
    // A QDialog normally rejects on Escape. The window staying visible shows this window handles
    // Escape differently.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible()) << "no key is bound to Cancel";
    QTest::mouseClick(window.CancelPushButton(), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    // The stored row is still "1,1" and no reload happened, even though the prompt box was ticked
    // before Cancel.
    EXPECT_EQ(settings.PreferenceRows(), "1,1");
    EXPECT_EQ(reloads, 0);
}

TEST(PreferencesWindow, ReturnPressesSave)
{
    GameFiles files; // without pictures
    SettingsDatabase settings(kRowOneOne);
    // The window gets no settings and no Initialize, so both boxes are unticked. Return saves
    // "0,0" over the stored "1,1".
    PreferencesWindow window(files);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.ShowSplashScreenAtStartupCheckBox()->setFocus();
    QTest::keyClick(window.ShowSplashScreenAtStartupCheckBox(), Qt::Key_Return);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(settings.PreferenceRows(), "0,0");
}

TEST(PreferencesWindow, AFailedSaveKeepsTheWindowOpenWithoutReloading)
{
    GameFiles files; // without pictures
    // With no game database open, writing the settings raises NilObjectError when the handler is
    // called directly.
    modDatabase::CloseGameDatabase();
    int reloads = 0;
    PreferencesWindow window(files, [&reloads] { ++reloads; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.PromptBeforeExitCheckBox()->setChecked(true);
    EXPECT_THROW(window.SavePushButton_Action(), NilObjectError);
    // Through the button the same failure is caught. The window stays open, the box keeps its
    // tick, and reload is never called.
    window.SavePushButton()->click(); // the button's handler logs the failure and goes on
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.PromptBeforeExitCheckBox()->isChecked());
    EXPECT_EQ(reloads, 0);
}

TEST(PreferencesWindow, ASaveThatIsNotStoredIsToldAndTheWindowStaysOpen)
{
    GameFiles files; // without pictures
    struct Case {
        const char* name;
        bool damaged;   // the settings row's page overwritten
        bool otherCopy; // another copy of the game writing, that does not let go in time
        const char* told;
    };
    const Case cases[] = {
        {"a damaged row", true, false, "Your preferences could not be saved: game.data is damaged."},
        {"a file another copy is writing", false, true,
         "Your preferences could not be saved: game.data is in use by another program, perhaps "
         "another copy of Dunsmarrow. Try again in a moment."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new file per case, holding the row "1,1".
        testsupport::TempDatabase temp(testsupport::TempDatabase::SavedGamesLayout::Current, kRowOneOne);
        ASSERT_TRUE(temp.Valid()) << temp.Failure();
        if (c.damaged) {
            // RootPage finds GeneralPreferences' first page through a separate connection. The
            // page is damaged before the file is opened as the game database.
            ASSERT_TRUE(testsupport::DamagePage(temp.Path(), testsupport::RootPage(*temp.Open(), "GeneralPreferences")));
        }
        ASSERT_TRUE(temp.OpenAsGameDatabase());
        // The other connection is opened in both cases so that the second case can read back what
        // was stored after its rollback.
        const auto other = temp.Open();
        if (c.otherCopy) {
            ASSERT_TRUE(other->SQLExecute("BEGIN IMMEDIATE")) << other->ErrorMessage();
            modDatabase::GameDatabase()->SetBusyWait(0);
        }
        RecordingDialogService dialogs;
        int reloads = 0;
        // The recording service is passed as the fourth argument, so the failure message goes
        // there instead of being printed.
        PreferencesWindow window(files, [&reloads] { ++reloads; }, nullptr, &dialogs);
        window.PromptBeforeExitCheckBox()->setChecked(false);
        window.SavePushButton()->click();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].toStdString(), c.told);
        EXPECT_EQ(reloads, 0);
        // The window was not accepted, so a failed save leaves it open.
        EXPECT_NE(window.result(), QDialog::Accepted);
        if (c.otherCopy) {
            // Ending the other copy's transaction lets its own read show the stored row unchanged.
            ASSERT_TRUE(other->SQLExecute("ROLLBACK"));
            EXPECT_EQ(SettingsRows(*other), "1,1") << "nothing was stored";
        }
    }
}

// The settings are stored, but another copy of the game takes the file before the battle reads
// them back: the player is told, and the window stays open.
TEST(PreferencesWindow, ASaveThatCannotBeReadBackIsTold)
{
    GameFiles files; // without pictures
    testsupport::TempDatabase temp(testsupport::TempDatabase::SavedGamesLayout::Current, kRowOneOne);
    ASSERT_TRUE(temp.Valid()) << temp.Failure();
    ASSERT_TRUE(temp.OpenAsGameDatabase());
    modDatabase::GameDatabase()->SetBusyWait(0);
    const auto other = temp.Open();
    Battlefield map;
    HeadlessScreen screen;
    Battle battle(map, screen);
    RecordingDialogService dialogs;
    // The lock is taken inside the reload callback, after the write has finished. Only
    // Battle::LoadPreferences meets the held file. The message that follows has none of the "could
    // not be saved" wording.
    PreferencesWindow window(files, [&] {
        ASSERT_TRUE(other->SQLExecute("BEGIN EXCLUSIVE")) << other->ErrorMessage();
        battle.LoadPreferences();
    }, nullptr, &dialogs);
    window.PromptBeforeExitCheckBox()->setChecked(false);
    window.SavePushButton()->click();
    EXPECT_EQ(dialogs.messages,
              std::vector<QString>{"game.data is in use by another program, perhaps another copy "
                                   "of Dunsmarrow. Try again in a moment."});
    EXPECT_NE(window.result(), QDialog::Accepted);
    ASSERT_TRUE(other->SQLExecute("ROLLBACK"));
    // The write had gone through before the lock: both boxes were unticked, so "0,0" is stored.
    EXPECT_EQ(SettingsRows(*other), "0,0") << "the settings were stored";
}

TEST(PreferencesWindow, TheCommandHandsInTheBattlesCopiesAndTheBattleTakesTheSavedOnes)
{
    GameFiles files; // without pictures
    SettingsDatabase settings("INSERT INTO GeneralPreferences VALUES (0, 1);");
    Battlefield map;
    HeadlessScreen screen;
    Battle battle(map, screen);
    // The battle reads the row (0, 1), so its copies are prompt 0 and splash 1 before the window
    // opens.
    battle.LoadPreferences();

    // The starting values are the opposite of what the window should open with, so both must be
    // overwritten by the callback.
    bool openedTicked[2] = {true, false};
    ScriptedWindows windows([&](QDialog& dialog) {
        auto& window = static_cast<PreferencesWindow&>(dialog);
        openedTicked[0] = window.PromptBeforeExitCheckBox()->isChecked();
        openedTicked[1] = window.ShowSplashScreenAtStartupCheckBox()->isChecked();
        window.PromptBeforeExitCheckBox()->setChecked(true);
        window.SavePushButton()->click();
    });
    // ShowModal hands in the battle's copies. The window opens with prompt unticked and splash
    // ticked, then saves with prompt ticked, storing "1,1".
    PreferencesWindow::ShowModal(battle, files, windows.Service(), nullptr);
    ASSERT_EQ(windows.Shown().size(), 1u);
    EXPECT_FALSE(openedTicked[0]);
    EXPECT_TRUE(openedTicked[1]);
    EXPECT_EQ(settings.PreferenceRows(), "1,1");
    // The very next quit asks: the battle's copy follows without a restart.
    EXPECT_EQ(battle.PromptBeforeExit(), 1);
    EXPECT_EQ(battle.ShowSplashScreenAtStartup(), 1);
}

} // namespace
