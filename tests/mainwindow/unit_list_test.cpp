// The order-of-battle list of the main window on the offscreen platform: the rows and side
// summaries refreshed from the roster under each filter value, the echelon values that grow a
// single unit to its command, a click on a row, the filter's first row, and the bands behind the
// rows of both lists.
#include "CommandWindow.h"

#include "mainwindow/UnitListModel.h"
#include "mainwindow/UnitRowPainter.h"
#include "units/UnitCodes.h"
#include "units/clsUnitObject.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

class UnitList : public CommandWindow {
protected:
    QTableView& List() { return *m_window->UnitListbox(); }
    const UnitListModel& Rows() { return m_window->UnitListboxModel(); }

    struct UnitSpec {
        int32_t id;
        int32_t side;
        int32_t type = UnitType::Infantry;
        bool selected = true;
        int32_t parent = 0;
        int32_t casualties = 0; // of 1000 men
    };
    std::shared_ptr<clsUnitObject> Add(const UnitSpec& def)
    {
        BattleLock battle(Map().BattleMutex());
        auto unit = std::make_shared<clsUnitObject>(&Map(), def.side, def.type, 2, -77.23, 39.82);
        unit->SetGeoEntityID(def.side);
        unit->SetID(def.id);
        unit->SetParentUnitID(def.parent);
        unit->SetName("Unit " + std::to_string(def.id));
        unit->SetCommanderName("Col. Number " + std::to_string(def.id));
        unit->SetMen(1000);
        unit->SetVisible(true);
        unit->SetDead(def.casualties);
        Map().Roster().PushUnit(unit);
        SetPicked(unit, def.selected);
        return unit;
    }

    // Column 0 of every row, top to bottom.
    std::vector<std::string> ListedIDs()
    {
        std::vector<std::string> ids;
        for (int row = 0; row < Rows().rowCount(); ++row) {
            ids.push_back(Rows().index(row, 0).data().toString().toStdString());
        }
        return ids;
    }
    bool AnyRowSelected() { return List().selectionModel()->hasSelection(); }
    // The selected units' IDs in ascending order.
    std::vector<int32_t> Selected()
    {
        std::vector<int32_t> ids = SelectedIDs();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // The six summaries: Union present, casualties, guns, then the same for the Confederacy.
    std::vector<std::string> Summaries()
    {
        const MainWindow& w = *m_window;
        std::vector<std::string> texts;
        for (const QLabel* label :
             {w.UnionSummaryActiveStaticText(), w.UnionSummaryCasualtiesStaticText(), w.UnionSummaryArtilleryStaticText(),
              w.ConfederateSummaryActiveStaticText(), w.ConfederateSummaryCasulatiesStaticText(),
              w.ConfederateSummaryArtilleryStaticText()}) {
            texts.push_back(label->text().toStdString());
        }
        return texts;
    }
    // A click on a row's detail cell, then the list's own handling of it. The keyboard stays
    // where it was.
    void ClickRow(int row)
    {
        const QPoint at = List().visualRect(List().model()->index(row, 3)).center();
        QTest::mouseClick(List().viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
        EXPECT_FALSE(List().hasFocus());
    }
};

using Strings = std::vector<std::string>;

TEST_F(UnitList, OneSelectedUnitGivesOneRowAndItsSidesTotals)
{
    auto battery = Add({7, 1, UnitType::Artillery, true, 0, 50});
    {
        BattleLock battle(Map().BattleMutex());
        battery->SetArtilleryPieces(5); // 5 x 0.95 in action: 4
    }
    m_window->UpdateUnits();
    ASSERT_EQ(Rows().rowCount(), 1);
    EXPECT_EQ(Rows().index(0, 0).data().toString(), "7");
    EXPECT_EQ(Rows().index(0, 1).data().toString(), "1");
    const modUnitListbox::UnitRow& row = *Rows().Row(0);
    EXPECT_EQ(row.ID, 7);
    EXPECT_EQ(row.Side, 1);
    EXPECT_EQ(row.CommanderName, "Col. Number 7");
    EXPECT_EQ(row.Name, "Unit 7");
    EXPECT_EQ(row.Guns, 4);
    EXPECT_EQ(row.Present, 950);
    EXPECT_EQ(Summaries(), (Strings{"950", "50", "4", "0", "0", "0"}));
    EXPECT_FALSE(AnyRowSelected());

    // Nothing passes the filter any more: an empty list and every total back to 0.
    {
        BattleLock battle(Map().BattleMutex());
        SetPicked(battery, false);
    }
    m_window->UpdateUnits();
    EXPECT_EQ(Rows().rowCount(), 0);
    EXPECT_EQ(Summaries(), (Strings{"0", "0", "0", "0", "0", "0"}));
}

TEST_F(UnitList, EachFilterValueListsItsUnitsSortedByTheIDsText)
{
    Add({7, 1});                                    // Union, selected
    Add({105, 1});                                  // Union, selected
    Add({12, 1, UnitType::Infantry, false});        // Union, not selected
    Add({30, 1, UnitType::Infantry, false, 0, 1000}); // Union, dead
    Add({31, 1, UnitType::Infantry, true, 0, 1000});  // Union, dead and selected
    Add({8, 2, UnitType::Cavalry, true, 0, 100});   // Confederate, selected
    Add({40, 2, UnitType::Infantry, false, 0, 1000}); // Confederate, dead
    Add({9, 0});                                    // no side
    struct Case {
        int32_t option;
        Strings ids;
        Strings summaries;
    };
    const Case cases[] = {
        {0, {"105", "7", "8"}, {"2000", "0", "0", "900", "100", "0"}},
        {1, {"105", "7"}, {"2000", "0", "0", "0", "0", "0"}},
        {2, {"105", "7"}, {"2000", "0", "0", "0", "0", "0"}},
        {3, {"30", "31"}, {"0", "2000", "0", "0", "0", "0"}},
        {4, {"8"}, {"0", "0", "0", "900", "100", "0"}},
        {5, {"8"}, {"0", "0", "0", "900", "100", "0"}},
        {6, {"40"}, {"0", "0", "0", "0", "1000", "0"}},
        {9, {}, {"0", "0", "0", "0", "0", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        m_window->ProcessDisplayOption(c.option);
        EXPECT_EQ(m_window->DisplayOption(), c.option);
        EXPECT_EQ(ListedIDs(), c.ids);
        EXPECT_EQ(Summaries(), c.summaries);
    }
    // The filters never change the map's selection.
    EXPECT_EQ(Selected(), (std::vector<int32_t>{7, 8, 9, 31, 105}));
    // No row chosen in the popup: nothing changes.
    m_window->ProcessDisplayOption(-1);
    EXPECT_EQ(m_window->DisplayOption(), 9);
}

TEST_F(UnitList, EchelonValueGrowsASingleListedUnitToItsCommand)
{
    for (int32_t side : {1, 2}) {
        SCOPED_TRACE(side);
        {
            BattleLock battle(Map().BattleMutex());
            auto lock = Map().Roster().LockUnits();
            Map().Roster().DeleteAllUnits();
        }
        const int32_t echelon = side == 1 ? 2 : 5;
        m_window->ProcessDisplayOption(0);
        // Headquarters 10 commands infantry 11 and headquarters 12, which commands 13 to 15.
        Add({10, side, UnitType::Headquarters, true});
        Add({11, side, UnitType::Infantry, false, 10});
        Add({12, side, UnitType::Headquarters, false, 10});
        Add({13, side, UnitType::Infantry, false, 12});
        Add({14, side, UnitType::Cavalry, false, 12});
        Add({15, side, UnitType::Artillery, false, 12});
        Add({16, side, UnitType::Infantry, false, 99});
        m_window->UpdateUnits();
        ASSERT_EQ(ListedIDs(), Strings{"10"});

        m_window->ProcessDisplayOption(echelon);
        EXPECT_EQ(Selected(), (std::vector<int32_t>{10, 11, 12, 13, 14, 15}));
        EXPECT_EQ(ListedIDs(), (Strings{"10", "11", "12", "13", "14", "15"}));

        // With more than one row listed, the value changes only the listing.
        m_window->ProcessDisplayOption(0);
        {
            BattleLock battle(Map().BattleMutex());
            for (int32_t i = 0; i <= Map().Roster().UnitObjectCount(); ++i) {
                const auto unit = Map().Roster().UnitObject(i);
                SetPicked(unit, unit->ID() == 10 || unit->ID() == 16);
            }
        }
        m_window->UpdateUnits();
        ASSERT_EQ(ListedIDs(), (Strings{"10", "16"}));
        m_window->ProcessDisplayOption(echelon);
        EXPECT_EQ(Selected(), (std::vector<int32_t>{10, 16}));
        EXPECT_EQ(ListedIDs(), (Strings{"10", "16"}));
    }
}

TEST_F(UnitList, ClickOnARowSelectsThatUnitAlone)
{
    Add({20, 1, UnitType::Headquarters, true});
    Add({21, 1, UnitType::Infantry, true, 20});
    Add({22, 1, UnitType::Infantry, false, 20});
    Add({23, 2, UnitType::Infantry, true});
    m_window->UpdateUnits();
    ASSERT_EQ(ListedIDs(), (Strings{"20", "21", "23"}));

    // Filter 0: the row's unit alone, gesture state "units selected", the list narrowed to it.
    ClickRow(2);
    EXPECT_EQ(Selected(), std::vector<int32_t>{23});
    EXPECT_EQ(ListedIDs(), Strings{"23"});
    EXPECT_EQ(Summaries(), (Strings{"0", "0", "0", "1000", "0", "0"}));
    EXPECT_FALSE(AnyRowSelected());
    EXPECT_EQ(GestureState(), 2);
    {
        BattleLock battle(Map().BattleMutex());
        EXPECT_EQ(Map().Roster().UnitObject(Map().Roster().UnitObjectCount())->ID(), 23) << "brought to the top";
    }

    // Filter 2: a headquarters' row brings its command, an infantry row only its unit.
    m_window->ProcessDisplayOption(0);
    {
        BattleLock battle(Map().BattleMutex());
        for (int32_t i = 0; i <= Map().Roster().UnitObjectCount(); ++i) {
            SetPicked(Map().Roster().UnitObject(i), Map().Roster().UnitObject(i)->GeoEntityID() == 1);
        }
    }
    m_window->ProcessDisplayOption(2);
    ASSERT_EQ(ListedIDs(), (Strings{"20", "21", "22"}));
    ClickRow(0);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{20, 21, 22}));
    EXPECT_EQ(ListedIDs(), (Strings{"20", "21", "22"}));
    ClickRow(1);
    EXPECT_EQ(Selected(), std::vector<int32_t>{21});
    EXPECT_EQ(ListedIDs(), Strings{"21"});
}

TEST_F(UnitList, ClickOnADeadUnitsRowKeepsListingTheSidesDead)
{
    Add({50, 2, UnitType::Infantry, false, 0, 1000});
    Add({51, 2, UnitType::Infantry, false, 0, 1000});
    Add({52, 2, UnitType::Infantry, true});
    m_window->ProcessDisplayOption(6);
    ASSERT_EQ(ListedIDs(), (Strings{"50", "51"}));
    EXPECT_EQ(Selected(), std::vector<int32_t>{52});
    ClickRow(1);
    EXPECT_EQ(Selected(), std::vector<int32_t>{51});
    EXPECT_EQ(ListedIDs(), (Strings{"50", "51"}));
}

TEST_F(UnitList, ClickOnARowWhoseUnitIsGoneClearsSelectionAndList)
{
    Add({60, 1});
    Add({61, 1});
    m_window->UpdateUnits();
    ASSERT_EQ(Summaries()[0], "2000");
    {
        // The roster replaced since the list was built (a restored game).
        BattleLock battle(Map().BattleMutex());
        auto lock = Map().Roster().LockUnits();
        Map().Roster().DeleteAllUnits();
    }
    Add({70, 1});
    ClickRow(0);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(Rows().rowCount(), 0);
    EXPECT_EQ(Summaries()[0], "2000") << "the totals wait for the next rebuild";
}

TEST_F(UnitList, FirstPointerMovementOverTheFilterNamesItsFirstRowNone)
{
    QComboBox& filter = *m_window->GeoSelectionPopupMenu();
    Add({80, 2, UnitType::Infantry, true});
    filter.setCurrentIndex(4);
    EXPECT_EQ(m_window->DisplayOption(), 4);
    EXPECT_EQ(filter.itemText(0), "Unit selection filter:");

    QTest::mouseMove(&filter, QPoint(20, 10));
    QApplication::processEvents();
    EXPECT_EQ(filter.itemText(0), "None");
    EXPECT_EQ(filter.count(), 7);
    EXPECT_EQ(filter.currentIndex(), 0);
    EXPECT_EQ(m_window->DisplayOption(), 0);
    EXPECT_EQ(ListedIDs(), Strings{"80"});

    // Later movements change nothing.
    filter.setCurrentIndex(3);
    m_window->GeoSelectionPopupMenu_MouseMove(5, 5);
    EXPECT_EQ(filter.currentIndex(), 3);
    EXPECT_EQ(m_window->DisplayOption(), 3);
    EXPECT_EQ(filter.itemText(0), "None");
}

TEST_F(UnitList, LineBreaksAndTabsInANameMoveNoOtherValueOfItsRow)
{
    // Two batteries alike but for their names: their rows must show the same figures.
    auto odd = Add({7, 1, UnitType::Artillery, true, 0, 250});
    auto plain = Add({8, 1, UnitType::Artillery, true, 0, 250});
    {
        BattleLock battle(Map().BattleMutex());
        for (const auto& unit : {odd, plain}) {
            unit->SetArtilleryPieces(6);
            unit->SetFatigue(0.5);
            unit->SetROE(1);
        }
        odd->SetName("Battery B\n1st Light\tArtillery\r\n");
        odd->SetCommanderName("Capt.\nEly\tMoss");
        plain->SetName("Battery B");
        plain->SetCommanderName("Capt. Ely Moss");
    }
    m_window->UpdateUnits();
    ASSERT_EQ(ListedIDs(), (Strings{"7", "8"}));
    const modUnitListbox::UnitRow& row = *Rows().Row(0);
    EXPECT_EQ(row.Name, "Battery B\n1st Light\tArtillery\r\n");
    EXPECT_EQ(row.CommanderName, "Capt.\nEly\tMoss");
    EXPECT_EQ(row.Type, UnitType::Artillery);
    EXPECT_EQ(row.Present, 750);
    EXPECT_EQ(row.Casualties, 250);
    EXPECT_EQ(row.Fatigue, 0.5);
    EXPECT_EQ(row.ROE, 1);

    // Painted through the list's own handler: the type's icon and the guns, the five bars, the
    // posture and the rules of engagement stand as in the plain row.
    const auto paint = [&](int32_t listRow, int32_t column, int width) {
        QImage image(width, 140, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(QApplication::font());
        modUnitListbox::CellGraphics cell{painter, width, 140};
        EXPECT_TRUE(m_window->UnitListbox_CellTextPaint(cell, listRow, column, 3, 0));
        return image;
    };
    const QRect belowTheFlag(0, 68, 40, 72);
    EXPECT_EQ(paint(0, 2, 40).copy(belowTheFlag), paint(1, 2, 40).copy(belowTheFlag));
    const QRect barsAndCodes(58, 46, 122, 94); // the bars from x 58, the codes' texts below them
    const QImage oddDetail = paint(0, 3, 180);
    EXPECT_EQ(oddDetail.copy(barsAndCodes), paint(1, 3, 180).copy(barsAndCodes));
    // Three quarters of the men active: green to x 132, red from 133.
    EXPECT_EQ(oddDetail.pixel(132, 50), qRgb(0, 255, 0));
    EXPECT_EQ(oddDetail.pixel(133, 50), qRgb(255, 0, 0));
}

TEST_F(UnitList, RowsAreBandedAndTheSelectedRowHighlighted)
{
    const auto band = [](MainWindow& w, bool units, int row) {
        QImage image(10, 10, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        modUnitListbox::CellGraphics cell{painter, 10, 10};
        const bool painted = units ? w.UnitListbox_CellBackgroundPaint(cell, row, 3)
                                   : w.GamePlayListbox_CellBackgroundPaint(cell, row, 0);
        EXPECT_TRUE(painted);
        painter.end();
        return image.pixel(9, 9);
    };
    Add({1, 1});
    Add({2, 1});
    Add({3, 1});
    m_window->UpdateUnits();
    for (const char* text : {"Sir, one.", "Sir, two.", "Sir, three."}) {
        m_window->ShowDispatch(text);
    }
    m_window->DispatchesShown(); // as the drain of the dispatches ends
    const QRgb blue = qRgb(0xD0, 0xD4, 0xFF);
    const QRgb white = qRgb(0xFF, 0xFF, 0xFE);
    const QRgb highlight = m_window->UnitListbox()->palette().color(QPalette::Highlight).rgb();
    EXPECT_EQ(band(*m_window, true, 0), blue);
    EXPECT_EQ(band(*m_window, true, 1), white);
    EXPECT_EQ(band(*m_window, true, 2), blue);
    // The newest dispatch is the selected row.
    EXPECT_EQ(band(*m_window, false, 0), blue);
    EXPECT_EQ(band(*m_window, false, 1), white);
    EXPECT_EQ(band(*m_window, false, 2), m_window->GamePlayListbox()->palette().color(QPalette::Highlight).rgb());
    {
        const QSignalBlocker quiet(&List()); // selected, without the click's rebuild
        List().selectRow(2);
    }
    EXPECT_EQ(band(*m_window, true, 2), highlight);

    // On screen the bands run behind the rows: the far right of the second row's detail cell.
    List().clearSelection();
    const QImage shown = List().viewport()->grab().toImage();
    EXPECT_EQ(shown.pixel(shown.width() - 4, 140 + 137), white | 0xFF000000);
    EXPECT_EQ(shown.pixel(shown.width() - 4, 137), blue | 0xFF000000);
}

} // namespace
