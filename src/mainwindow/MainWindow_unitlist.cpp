// The order-of-battle list of the main window: its rows and the side summaries refreshed from the
// roster, the unit selection filter above it, the click on a row that picks that unit on the map,
// and the painting of both lists' cells.
#include "mainwindow/MainWindow.h"

#include "dialogs/UnhandledException.h"
#include "engine/Battlefield.h"
#include "mainwindow/UnitListModel.h"
#include "mainwindow/UnitRowPainter.h"
#include "mapview/MapCanvas.h"
#include "units/UnitCodes.h"
#include "units/clsUnitObject.h"

#include <QComboBox>
#include <QEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QTableView>

#include <mutex>
#include <vector>

using modUnitListbox::CellGraphics;

namespace {

// The filter values that also grow a single picked unit to its whole command.
bool IsEchelonOption(int32_t option) { return option == 2 || option == 5; }

// The bands behind the rows of both lists: pale blue and near white by turns, the highlight for
// the selected row.
bool PaintBand(CellGraphics& cell, int32_t row, bool selected, const QWidget& list)
{
    QColor colour;
    if (selected) {
        colour = list.palette().color(QPalette::Highlight);
    } else if (row % 2 == 0) {
        colour = QColor(0xD0, 0xD4, 0xFF);
    } else {
        colour = QColor(0xFF, 0xFF, 0xFE);
    }
    cell.g.fillRect(QRect(0, 0, cell.Width, cell.Height), colour);
    return true;
}

// Hands the pointer's movements over the filter popup to the window.
class PointerMoveWatcher : public QObject {
public:
    PointerMoveWatcher(QObject* parent, std::function<void(int32_t, int32_t)> moved)
        : QObject(parent), m_moved(std::move(moved))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::HoverMove) {
            const QPoint at = event->type() == QEvent::MouseMove
                                  ? static_cast<QMouseEvent*>(event)->position().toPoint()
                                  : static_cast<QHoverEvent*>(event)->position().toPoint();
            CatchAndLog([&] { m_moved(at.x(), at.y()); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(int32_t, int32_t)> m_moved;
};

// A painting handler of the window that logs what it throws; a handler that threw has not painted.
template <typename... Args>
std::function<bool(Args...)> Guarded(MainWindow* window, bool (MainWindow::*handler)(Args...))
{
    return [window, handler](Args... args) {
        bool painted = false;
        CatchAndLog([&] { painted = (window->*handler)(args...); });
        return painted;
    };
}

} // namespace

void MainWindow::BindUnitList()
{
    m_unitListbox->setItemDelegate(new ListCellDelegate(Guarded(this, &MainWindow::UnitListbox_CellBackgroundPaint),
                                                        Guarded(this, &MainWindow::UnitListbox_CellTextPaint),
                                                        m_unitListbox));
    m_gamePlayListbox->setItemDelegate(new ListCellDelegate(
        Guarded(this, &MainWindow::GamePlayListbox_CellBackgroundPaint), nullptr, m_gamePlayListbox));

    // The list and the filter are worked with the mouse: the keyboard stays with the map, whose
    // keys are the player's commands (a focused list would take letters as a search).
    m_unitListbox->setFocusPolicy(Qt::NoFocus);
    m_geoSelectionPopupMenu->setFocusPolicy(Qt::NoFocus);

    // A click on a row refreshes the list it was made in: the refresh waits until the list has
    // finished with the click.
    connect(
        m_unitListbox->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this] { CatchAndLog([this] { UnitListbox_Change(); }); }, Qt::QueuedConnection);
    connect(m_geoSelectionPopupMenu, &QComboBox::currentIndexChanged, this,
            [this] { CatchAndLog([this] { GeoSelectionPopupMenu_Change(); }); });
    m_geoSelectionPopupMenu->setMouseTracking(true);
    m_geoSelectionPopupMenu->installEventFilter(new PointerMoveWatcher(
        m_geoSelectionPopupMenu, [this](int32_t x, int32_t y) { GeoSelectionPopupMenu_MouseMove(x, y); }));
}

// --- The list and the side summaries ------------------------------------------------------------------

struct MainWindow::ListedUnits {
    std::vector<modUnitListbox::UnitRow> rows;
    // Men present, casualties and guns of the listed units, Union then Confederate.
    struct Sums {
        int32_t present = 0;
        int32_t casualties = 0;
        int32_t guns = 0;
    } sums[2];
};

void MainWindow::UpdateUnits()
{
    ListedUnits listed;
    {
        BattleLock guard(m_battlefield->BattleMutex());
        listed = ReadListedUnits();
    }
    ShowListedUnits(std::move(listed));
}

void MainWindow::UpdateUnitsLocked()
{
    ShowListedUnits(ReadListedUnits());
}

MainWindow::ListedUnits MainWindow::ReadListedUnits()
{
    // 32-bit sums that wrap rather than overflow.
    const auto add = [](int32_t& sum, int32_t value) {
        sum = static_cast<int32_t>(static_cast<uint32_t>(sum) + static_cast<uint32_t>(value));
    };
    ListedUnits listed;
    const Battlefield& map = *m_battlefield;
    for (int32_t i = 0; i <= map.Roster().UnitObjectCount(); ++i) {
        const std::shared_ptr<clsUnitObject> unit = map.Roster().UnitObject(i);
        if (!unit) {
            continue;
        }
        const int32_t side = modUnitListbox::ListedSide(m_nDisplayOption, unit->GeoEntityID(),
                                                        m_gameMap->IsSelected(*unit), unit->IsDead());
        if (side == 0) {
            continue;
        }
        listed.rows.push_back(modUnitListbox::RowOf(*unit));
        const modUnitListbox::UnitRow& row = listed.rows.back();
        ListedUnits::Sums& sum = listed.sums[side - 1];
        add(sum.present, row.Present);
        add(sum.casualties, row.Casualties);
        add(sum.guns, row.Guns);
    }
    return listed;
}

void MainWindow::ShowListedUnits(ListedUnits listed)
{
    m_unitListboxModel->Refresh(std::move(listed.rows));
    // After a refresh no row is selected (a change the list's change handler passes over).
    m_unitListbox->selectionModel()->clear();

    const auto show = [](QLabel* label, int32_t sum) { label->setText(QString::number(sum)); };
    show(m_unionSummaryActiveStaticText, listed.sums[0].present);
    show(m_unionSummaryCasualtiesStaticText, listed.sums[0].casualties);
    show(m_unionSummaryArtilleryStaticText, listed.sums[0].guns);
    show(m_confederateSummaryActiveStaticText, listed.sums[1].present);
    show(m_confederateSummaryCasulatiesStaticText, listed.sums[1].casualties);
    show(m_confederateSummaryArtilleryStaticText, listed.sums[1].guns);
}

int32_t MainWindow::UnitListboxID(int32_t row) const
{
    const modUnitListbox::UnitRow* shown = m_unitListboxModel->Row(row);
    return shown ? shown->ID : 0;
}

bool MainWindow::UnitListbox_CellBackgroundPaint(CellGraphics& g, int32_t row, int32_t /*column*/)
{
    const bool selected = m_unitListbox->selectionModel()->rowIntersectsSelection(row, QModelIndex());
    return PaintBand(g, row, selected, *m_unitListbox);
}

bool MainWindow::GamePlayListbox_CellBackgroundPaint(CellGraphics& g, int32_t row, int32_t /*column*/)
{
    const bool selected = m_gamePlayListbox->selectionModel()->isRowSelected(row, QModelIndex());
    return PaintBand(g, row, selected, *m_gamePlayListbox);
}

bool MainWindow::UnitListbox_CellTextPaint(CellGraphics& g, int32_t row, int32_t column, int32_t x, int32_t y)
{
    const modUnitListbox::UnitRow* shown = m_unitListboxModel->Row(row);
    switch (column) {
    case 0:
        return false; // the ID: the list's own text, in a column of no width
    case 1:
        return true; // the side: nothing to show
    case 2:
        if (shown != nullptr) {
            modUnitListbox::DrawSummary(g, *m_unitRowPictures, x, y, *shown);
        }
        return true;
    case 3:
        if (shown != nullptr) {
            modUnitListbox::DrawDetail(g, x, y, *shown);
        }
        return true;
    default:
        return false;
    }
}

// --- The unit selection filter ------------------------------------------------------------------------

void MainWindow::GeoSelectionPopupMenu_Change()
{
    ProcessDisplayOption(m_geoSelectionPopupMenu->currentIndex());
}

void MainWindow::GeoSelectionPopupMenu_MouseMove(int32_t /*x*/, int32_t /*y*/)
{
    if (m_bSelectionOptionsUsed) {
        return;
    }
    m_bSelectionOptionsUsed = true;
    // Once the player has found the filter, its first row names the value it stands for.
    {
        const QSignalBlocker blocker(m_geoSelectionPopupMenu);
        m_geoSelectionPopupMenu->removeItem(0);
        m_geoSelectionPopupMenu->insertItem(0, QStringLiteral("None"));
        m_geoSelectionPopupMenu->setCurrentIndex(0);
    }
    GeoSelectionPopupMenu_Change();
}

void MainWindow::ProcessDisplayOption(int32_t option)
{
    if (option == -1) {
        return;
    }
    m_nDisplayOption = option;
    // A single unit listed under an echelon value brings its whole command with it.
    if (m_unitListboxModel->rowCount() == 1 && IsEchelonOption(option)) {
        const int32_t id = UnitListboxID(0);
        {
            BattleLock guard(m_battlefield->BattleMutex());
            m_gameMap->SelectAllUnitsCommandedBy(id);
            m_gameMap->BringUnitToTop(m_gameMap->FirstSelectedUnit());
        }
        m_gameMap->RepaintMap();
    }
    UpdateUnits();
}

void MainWindow::UnitListbox_Change()
{
    const QModelIndexList selected = m_unitListbox->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) {
        return;
    }
    const int32_t id = UnitListboxID(selected.first().row());
    {
        BattleLock guard(m_battlefield->BattleMutex());
        m_gameMap->DeselectAllUnits();
        m_unitListboxModel->Clear();
        // A unit that has left the roster since the list was refreshed leaves nothing selected,
        // and the list empty until its next refresh.
        if (const std::shared_ptr<clsUnitObject> unit = m_gameMap->SelectUnit(id)) {
            m_gameMap->GameMapState(MapCanvas::Gesture::UnitsSelected);
            if (unit->Type() == UnitType::Headquarters && IsEchelonOption(m_nDisplayOption)) {
                m_gameMap->SelectAllUnitsCommandedBy(id);
            }
            m_gameMap->BringUnitToTop(unit);
            UpdateUnitsLocked();
        }
    }
    // Either way the map no longer shows the old selection.
    m_gameMap->RepaintMap();
}
