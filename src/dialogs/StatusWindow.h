#pragma once
// The battle's report: which side is winning, with a ball and a label for each side, a short
// text, and each side's men still fighting, casualties and guns. The battle flow shows it every
// evening before the clock jumps over the night, and the Status command on request; both pause
// a running game around it (the pause is theirs, not this window's). Continue is the only way
// to close it.

#include "dialogs/GameDialog.h"
#include "foundation/BattleMutex.h"

#include <cstdint>

class Battle;
class Battlefield;
class DateTime;
class DialogService;
class GameFiles;
class PictureCanvas;
class QLabel;
class QListWidget;
class QPushButton;

namespace BattleOutcome {
struct Outcome;
}

class StatusWindow : public GameDialog {
public:
    // The pictures come from the files, which outlive the window (the opener's).
    explicit StatusWindow(GameFiles& files, QWidget* parent = nullptr);

    GameFiles& Files() const { return m_files; }

    // The report on the battle as it stands, shown modally through the dialog service: judges
    // the roster on the clock's day, then returns once the player has pressed Continue. The
    // caller pauses and resumes the game and must not hold the battle mutex.
    static void ShowModal(Battle& battle, GameFiles& files, DialogService& dialogs, QWidget* parent);

    // Judges the roster on the clock's day and fills the window. Takes the battle mutex for
    // the count only.
    void Initialize(const Battlefield& map, const DateTime& clock) EXCLUDES(BattleData);
    // Fills the window from a judgement: both lists, both balls, both labels and the text.
    void Initialize(const BattleOutcome::Outcome& outcome);

    // The three reports: balls, labels and text. threatened chooses the Confederate victory's
    // second sentence; the other two reports do not use it.
    void ShowUnionVictory(int32_t day, bool threatened);
    void ShowConfedrateVictory(int32_t day, bool threatened);
    void ShowDraw(int32_t day, bool threatened);

    // Closes the window.
    void ContinuePushButton_Action();

    PictureCanvas* DunsmarrowIconCanvas() const { return m_dunsmarrowIconCanvas; }
    QLabel* StatusStaticText() const { return m_statusStaticText; }
    PictureCanvas* ConfederateStatusCanvas() const { return m_confederateStatusCanvas; }
    PictureCanvas* UnionStatusCanvas() const { return m_unionStatusCanvas; }
    QLabel* ConfederateStaticText() const { return m_confederateStaticText; }
    QLabel* UnionStaticText() const { return m_unionStaticText; }
    QListWidget* ConfederateListbox() const { return m_confederateListbox; }
    QListWidget* UnionListbox() const { return m_unionListbox; }
    QPushButton* ContinuePushButton() const { return m_continuePushButton; }

protected:
    // The window has no close box: the window manager's close request is refused too.
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls(GameFiles& files);

    GameFiles& m_files;
    PictureCanvas* m_dunsmarrowIconCanvas = nullptr;
    QLabel* m_statusStaticText = nullptr;
    PictureCanvas* m_confederateStatusCanvas = nullptr;
    PictureCanvas* m_unionStatusCanvas = nullptr;
    QLabel* m_confederateStaticText = nullptr;
    QLabel* m_unionStaticText = nullptr;
    QListWidget* m_confederateListbox = nullptr;
    QListWidget* m_unionListbox = nullptr;
    QPushButton* m_continuePushButton = nullptr;
};
