#pragma once
// The saved-game picker: lists the saved games of the game database by the game clock at which
// each was saved and the side the player commanded, and lets the player open one (the picker
// restores it itself, then closes) or delete one at once, without a question. Cancel and the
// close box close it without opening anything. The Open command pauses a running game around it
// (the pause is the command's, not this window's).
//
// A restore that fails (a save that cannot be read whole, a file another program holds) is told
// to the player in a message box and leaves the picker open. A list that cannot be read whole
// throws SavedGameError, in the player's words too: after a delete, the list that can no longer
// be read is told to the player by the Delete button, never shown empty without a word. The
// window's own buttons run their handlers through CatchAndTell (Open, Delete) or CatchAndLog, so
// an error never leaves the window.

#include "dialogs/GameDialog.h"

#include <cstdint>
#include <functional>

class Battle;
class DialogService;
class GameFiles;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;

class RestoreWindow : public GameDialog {
public:
    // Opening a saved game: given its save number.
    using Restorer = std::function<void(int32_t saveID)>;

    // The delete button's icon comes from the files; a restore that fails is told through the
    // dialogs. Both outlive the window (they are its opener's).
    RestoreWindow(GameFiles& files, DialogService& dialogs, Restorer restore, QWidget* parent = nullptr);

    // The Open command's picker, filled and shown modally through the dialog service; Open
    // restores the chosen game into the battle. Returns SaveID once the picker has closed.
    // When the saved games cannot be listed it throws, and the picker is not shown. The caller
    // must not hold the battle mutex.
    static int32_t ShowModal(Battle& battle, GameFiles& files, DialogService& dialogs, QWidget* parent);
    static int32_t ShowModal(GameFiles& files, DialogService& dialogs, Restorer restore, QWidget* parent);

    // Lists the saved games afresh, oldest number first, with nothing selected and Open and
    // Delete disabled; SaveID becomes -1. Throws NilObjectError without a game database, and
    // SavedGameError, with the list left empty, when SavedGames cannot be read whole.
    void Initialize();
    // Open and Delete are enabled while a row is selected.
    void SavesListbox_Change();
    // With a row selected, SaveID becomes its number and that game is restored; the picker
    // then closes, as it does without a selection. A restore that fails shows its error in a
    // message box and leaves the picker open.
    void OpenPushButton_Action();
    void CancelPushButton_Action();
    // With a row selected, deletes that game from every saved-game table (or, when the file
    // refuses any of it, from none, and tells the player why) and lists the games again.
    void GameDeleteButton_Action();
    // The save number of the game chosen last with Open (also when its restore failed); -1
    // until one was.
    int32_t SaveID() const { return m_nSaveID; }

    QTreeWidget* SavesListbox() const { return m_savesListbox; }
    QPushButton* CancelPushButton() const { return m_cancelPushButton; }
    QPushButton* OpenPushButton() const { return m_openPushButton; }
    QToolButton* GameDeleteButton() const { return m_gameDeleteButton; }
    QLabel* StaticText1() const { return m_staticText1; }

private:
    void CreateControls(GameFiles& files);
    // The save number of the selected row, -1 when no row is selected.
    int32_t SelectedSaveID() const;

    DialogService& m_dialogs;
    Restorer m_restore;
    int32_t m_nSaveID = -1;
    QTreeWidget* m_savesListbox = nullptr;
    QPushButton* m_cancelPushButton = nullptr;
    QPushButton* m_openPushButton = nullptr;
    QToolButton* m_gameDeleteButton = nullptr;
    QLabel* m_staticText1 = nullptr;
};
