#pragma once
// The player's two general settings: the splash screen at start-up and the question before
// quitting. The opener hands in the main window's copies of both; Save writes the check boxes
// to the settings table, has the opener reload its copies and closes; Cancel and the close box
// close without writing.

#include "dialogs/GameDialog.h"

#include <cstdint>
#include <functional>
#include <string>

class Battle;
class DialogService;
class GameFiles;
class PictureCanvas;
class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;

class PreferencesWindow : public GameDialog {
public:
    // reloadPreferences runs after each save, so that the game's copies follow the table. The
    // pictures come from the files. A save that fails is told through dialogs, when given.
    explicit PreferencesWindow(GameFiles& files, std::function<void()> reloadPreferences = {},
                               QWidget* parent = nullptr, DialogService* dialogs = nullptr);

    // The Preferences command's window, shown modally through the dialog service with the
    // battle's copies of the two settings; a save makes the battle reload them. The caller
    // pauses and resumes the game.
    static void ShowModal(Battle& battle, GameFiles& files, DialogService& dialogs, QWidget* parent);

    // The settings handed in (1 on, anything else off); they only decide the boxes' opening
    // state at Initialize.
    void PromptBeforeExit(int32_t value) { m_nPromptBeforeExit = value; }
    int32_t PromptBeforeExit() const { return m_nPromptBeforeExit; }
    void ShowSplashScreenAtStartup(int32_t value) { m_nShowSplashScreenAtStartup = value; }
    int32_t ShowSplashScreenAtStartup() const { return m_nShowSplashScreenAtStartup; }

    // The opening state: the General page, its tab caption black, the title, and each box
    // ticked when its setting is exactly 1 (a box is never unticked here).
    void Initialize();
    // Writes both boxes (1 ticked, 0 not) to the settings table; false, with forPlayer saying
    // why, when they could not be stored (a read-only or damaged game.data). Throws
    // NilObjectError without a game database.
    bool Save(std::string* forPlayer = nullptr);

    void CancelPushButton_Action();
    // Save, then the reload, then close; when the save fails the player is told why and the
    // window stays open. A reload that cannot read game.data throws ReadError; the Save button
    // tells the player, and the window stays open.
    void SavePushButton_Action();
    // A press on the General tab's caption or icon shows the General page again.
    void GeneralStaticText_MouseDown();
    void GeneralCanvas_MouseDown();
    // The window's creation: Initialize with both settings still 0.
    void Event_Open();

    QStackedWidget* ppPreference() const { return m_ppPreference; }
    QCheckBox* ShowSplashScreenAtStartupCheckBox() const { return m_showSplashScreenAtStartupCheckBox; }
    QCheckBox* PromptBeforeExitCheckBox() const { return m_promptBeforeExitCheckBox; }
    QPushButton* CancelPushButton() const { return m_cancelPushButton; }
    QPushButton* SavePushButton() const { return m_savePushButton; }
    QLabel* GeneralStaticText() const { return m_generalStaticText; }
    PictureCanvas* GeneralCanvas() const { return m_generalCanvas; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls(GameFiles& files);
    // The General page in front, its caption black, the title.
    void SelectGeneralTab();
    // Every tab caption grey.
    void AllGray();

    std::function<void()> m_reloadPreferences;
    DialogService* m_dialogs = nullptr;
    int32_t m_nPromptBeforeExit = 0;
    int32_t m_nShowSplashScreenAtStartup = 0;

    QStackedWidget* m_ppPreference = nullptr;
    QCheckBox* m_showSplashScreenAtStartupCheckBox = nullptr;
    QCheckBox* m_promptBeforeExitCheckBox = nullptr;
    QPushButton* m_cancelPushButton = nullptr;
    QPushButton* m_savePushButton = nullptr;
    QLabel* m_generalStaticText = nullptr;
    PictureCanvas* m_generalCanvas = nullptr;
};
