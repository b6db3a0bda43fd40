/*
 * Builds the battle report dialog and fills it from a BattleOutcome judgement. ShowModal creates
 * the window on the stack and has Initialize judge the battlefield under the battle mutex. Only
 * then does it run the window modally, so the report is filled before it appears. Initialize fills
 * both lists and picks one of three reports; each report goes through ShowReport to set both
 * balls, both labels and the status text from one verdict. Continue accepts the dialog, and a
 * close request is ignored.
 */
#include "dialogs/StatusWindow.h"

#include "battleflow/Battle.h"
#include "battleflow/BattleOutcome.h"
#include "dialogs/DialogService.h"
#include "dialogs/UnhandledException.h"
#include "engine/Battlefield.h"
#include "dialogs/PictureCanvas.h"
#include "platform/GameFiles.h"

#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <mutex>

namespace {

// Yellow is the fallback for every ball other than Green and Red, and all colours share
// ballmask.png. For example, Ball::Red loads ballred_nomask.png with that mask.
QImage BallPicture(GameFiles& files, BattleOutcome::Ball ball)
{
    const char* file = "ballyellow_nomask.png";
    if (ball == BattleOutcome::Ball::Green) {
        file = "ballgreen_nomask.png";
    } else if (ball == BattleOutcome::Ball::Red) {
        file = "ballred_nomask.png";
    }
    return files.LoadPictureWithMask(QString::fromLatin1(file), QStringLiteral("ballmask.png"));
}

// Builds a frameless, read-only list: rows can be selected one at a time but not edited or
// dragged, and it scrolls only vertically.
QListWidget* ListBox(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setFont(CourierFont(12));
    list->setFrameShape(QFrame::NoFrame);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setDragDropMode(QAbstractItemView::NoDragDrop);
    return list;
}

// Appends rows in the order ListRows returns them. It does not clear the list, so the caller
// empties it first.
void Fill(QListWidget* list, const BattleOutcome::SideFigures& side)
{
    for (const std::string& row : BattleOutcome::ListRows(side)) {
        list->addItem(QString::fromStdString(row));
    }
}

} // namespace

StatusWindow::StatusWindow(GameFiles& files, QWidget* parent)
    : GameDialog(parent, QSize(600, 265), Qt::WindowFlags()), m_files(files)
{
    setWindowTitle(QStringLiteral("Dunsmarrow Status"));
    SetBackgroundColour(Qt::white);
    CreateControls(files);
}

void StatusWindow::CreateControls(GameFiles& files)
{
    // Both side balls start yellow until a report sets their own colours, so one picture is loaded
    // and shared by the two canvases.
    const QImage yellow = BallPicture(files, BattleOutcome::Ball::Yellow);
    m_dunsmarrowIconCanvas = MakeCanvas(this, "DunsmarrowIconCanvas",
                                    files.LoadPictureWithMask(QStringLiteral("bothflags_128x128.bmp"),
                                                              QStringLiteral("bothflags_128x128_mask.bmp")));
    m_dunsmarrowIconCanvas->setEnabled(false);
    m_statusStaticText = MakeStaticText(this, "StatusStaticText", QStringLiteral("Status ..."),
                                        CourierFont(12), Qt::black, true);
    m_confederateStatusCanvas = MakeCanvas(this, "ConfederateStatusCanvas", yellow);
    m_unionStatusCanvas = MakeCanvas(this, "UnionStatusCanvas", yellow);
    m_confederateStaticText = MakeStaticText(this, "ConfederateStaticText", QStringLiteral("Confederate"),
                                             CourierFont(12), Qt::black, false);
    m_unionStaticText = MakeStaticText(this, "UnionStaticText", QStringLiteral("Union"), CourierFont(12),
                                       Qt::black, false);
    m_confederateListbox = ListBox(this, "ConfederateListbox");
    m_unionListbox = ListBox(this, "UnionListbox");
    m_continuePushButton = MakePushButton(this, "ContinuePushButton", QStringLiteral("Continue"), CourierFont(12));
    connect(m_continuePushButton, &QPushButton::clicked, this,
            [this] { CatchAndLog([this] { ContinuePushButton_Action(); }); });

    PlaceControls({
        {"DunsmarrowIconCanvas", {236, 87, 128, 128}},
        {"StatusStaticText", {20, 20, 560, 56}},
        {"ConfederateStatusCanvas", {20, 86, 18, 18}},
        {"UnionStatusCanvas", {376, 87, 18, 18}},
        {"ConfederateStaticText", {44, 85, 180, 20}},
        {"UnionStaticText", {399, 86, 181, 20}},
        {"ConfederateListbox", {20, 113, 204, 132}},
        {"UnionListbox", {376, 113, 204, 132}},
        {"ContinuePushButton", {236, 225, 128, 20}},
    });
    // Tab order runs Confederate list, then Union list, then Continue.
    setTabOrder(m_confederateListbox, m_unionListbox);
    setTabOrder(m_unionListbox, m_continuePushButton);
    // The report opens with no row of the lists picked out.
    m_continuePushButton->setFocus();
}

void StatusWindow::ShowModal(Battle& battle, GameFiles& files, DialogService& dialogs, QWidget* parent)
{
    StatusWindow window(files, parent);
    window.Initialize(battle.Map(), battle.GameDate());
    dialogs.RunModal(window);
}

void StatusWindow::Initialize(const Battlefield& map, const DateTime& clock)
{
    BattleOutcome::Outcome outcome;
    {
        // The judgement is copied out of this block, so filling the widgets afterwards happens
        // with the mutex already released.
        BattleLock lock(map.BattleMutex());
        outcome = BattleOutcome::Judge(map, clock);
    }
    Initialize(outcome);
}

void StatusWindow::Initialize(const BattleOutcome::Outcome& outcome)
{
    // Clearing first lets Initialize run again on the same window without doubling the rows.
    m_unionListbox->clear();
    m_confederateListbox->clear();
    Fill(m_unionListbox, outcome.Union);
    Fill(m_confederateListbox, outcome.Confederate);
    // Only the Confederate victory passes ObjectiveThreatened; the Union victory and the draw pass
    // false.
    switch (outcome.Winner) {
    case BattleOutcome::Verdict::ConfederateVictory:
        ShowConfedrateVictory(outcome.Day, outcome.ObjectiveThreatened);
        break;
    case BattleOutcome::Verdict::UnionVictory:
        ShowUnionVictory(outcome.Day, false);
        break;
    case BattleOutcome::Verdict::Draw:
        ShowDraw(outcome.Day, false);
        break;
    }
}

namespace {

// Balls, labels and status text all come from BattleOutcome for the same verdict. The side balls
// are reloaded from the files on every call.
void ShowReport(StatusWindow& window, BattleOutcome::Verdict winner, int32_t day, bool threatened)
{
    window.UnionStatusCanvas()->SetBackdrop(BallPicture(window.Files(), BattleOutcome::UnionBall(winner)));
    window.UnionStaticText()->setText(QString::fromStdString(BattleOutcome::UnionLabel(winner)));
    window.ConfederateStatusCanvas()->SetBackdrop(
        BallPicture(window.Files(), BattleOutcome::ConfederateBall(winner)));
    window.ConfederateStaticText()->setText(QString::fromStdString(BattleOutcome::ConfederateLabel(winner)));
    window.StatusStaticText()->setText(
        QString::fromStdString(BattleOutcome::StatusText(winner, day, threatened)));
}

} // namespace

void StatusWindow::ShowUnionVictory(int32_t day, bool threatened)
{
    ShowReport(*this, BattleOutcome::Verdict::UnionVictory, day, threatened);
}

void StatusWindow::ShowConfedrateVictory(int32_t day, bool threatened)
{
    ShowReport(*this, BattleOutcome::Verdict::ConfederateVictory, day, threatened);
}

void StatusWindow::ShowDraw(int32_t day, bool threatened)
{
    ShowReport(*this, BattleOutcome::Verdict::Draw, day, threatened);
}

void StatusWindow::ContinuePushButton_Action()
{
    accept();
}

void StatusWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
}
