// The rows of the order-of-battle list refreshed in place: after every refresh the rows are the
// new ones sorted on the ID text, and what the list was told (rows inserted, removed, changed) is
// exactly what it takes a view from the old rows to the new ones; a refresh that changes nothing
// tells it nothing.
#include "mainwindow/UnitListModel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using modUnitListbox::UnitRow;

// Rows differ only in ID and men present, so two rows of one ID with different counts show a
// change in place rather than an insert.
UnitRow Unit(int32_t id, int32_t present = 100)
{
    UnitRow row;
    row.ID = id;
    row.Side = 1;
    row.Name = QString("Unit %1").arg(id);
    row.Present = present;
    return row;
}

// What a view knows of the rows: built only from the model's signals, reading the rows they name.
class Mirror {
public:
    // Each signal is applied to a vector of its own, so any signal the model leaves out, or gives
    // the wrong range, makes Rows() differ from the model's rows.
    explicit Mirror(const UnitListModel& model) : m_model(model)
    {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this](const QModelIndex&, int first, int last) {
            for (int row = first; row <= last; ++row) {
                // Inserted rows are read from the model as the signal arrives, so they must
                // already sit at their final places by then.
                m_rows.insert(m_rows.begin() + row, *m_model.Row(row));
            }
            // Counts rows, not signals: an insert of rows 2 to 4 adds 3.
            inserted += last - first + 1;
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex&, int first, int last) {
            // The signal's last row is inclusive, hence the + 1 on the end of the erased range.
            m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
            removed += last - first + 1;
        });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                             for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
                                 // Every row of the range is copied whatever roles changed; the
                                 // count is of rows, so one signal over two rows adds 2.
                                 m_rows[static_cast<size_t>(row)] = *m_model.Row(row);
                             }
                             changed += bottomRight.row() - topLeft.row() + 1;
                         });
        // A reset is only counted, never rebuilt from, so a test that allows none also proves the
        // mirror needed none.
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { ++resets; });
    }
    const std::vector<UnitRow>& Rows() const { return m_rows; }
    // Only the counters go: the mirror's rows carry over, so each step is judged from the rows the
    // previous step left.
    void Forget() { inserted = removed = changed = resets = 0; }

    int inserted = 0;
    int removed = 0;
    int changed = 0;
    int resets = 0;

private:
    const UnitListModel& m_model;
    std::vector<UnitRow> m_rows;
};

std::vector<UnitRow> ModelRows(const UnitListModel& model)
{
    std::vector<UnitRow> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        rows.push_back(*model.Row(row));
    }
    return rows;
}

std::vector<int32_t> IDs(const std::vector<UnitRow>& rows)
{
    std::vector<int32_t> ids;
    for (const UnitRow& row : rows) {
        ids.push_back(row.ID);
    }
    return ids;
}

TEST(UnitListModel, RefreshReportsOnlyWhatChanged)
{
    UnitListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Mirror view(model);
    struct Step {
        const char* what;
        std::vector<UnitRow> roster; // in roster order
        std::vector<int32_t> listed;
        int inserted;
        int removed;
        int changed;
    };
    // The ID text sorts "105" before "12" before "7". In the fifth step the old rows 12 (90 men),
    // 30, 7 become 12 (1), 12 (2), 7: the first 12 changes, 30 goes and a second 12 comes in,
    // which is 1, 1, 1.
    const Step steps[] = {
        {"the first rows, sorted on the ID text", {Unit(7), Unit(12), Unit(105)}, {105, 12, 7}, 3, 0, 0},
        {"nothing changed", {Unit(7), Unit(12), Unit(105)}, {105, 12, 7}, 0, 0, 0},
        {"one unit's men", {Unit(7), Unit(12, 90), Unit(105)}, {105, 12, 7}, 0, 0, 1},
        {"one arrives, one leaves", {Unit(7), Unit(12, 90), Unit(30)}, {12, 30, 7}, 1, 1, 0},
        {"two units of one ID, in roster order", {Unit(12, 1), Unit(7), Unit(12, 2)}, {12, 12, 7}, 1, 1, 1},
        {"all gone", {}, {}, 0, 3, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        view.Forget();
        model.Refresh(step.roster);
        EXPECT_EQ(IDs(ModelRows(model)), step.listed);
        EXPECT_EQ(view.Rows(), ModelRows(model)) << "the view saw every change";
        EXPECT_EQ(view.inserted, step.inserted);
        EXPECT_EQ(view.removed, step.removed);
        EXPECT_EQ(view.changed, step.changed);
        // A refresh must speak in inserts, removals and changes, never a reset.
        EXPECT_EQ(view.resets, 0);
    }
    // Units of one ID keep their roster order.
    model.Refresh({Unit(12, 1), Unit(7), Unit(12, 2)});
    EXPECT_EQ(model.Row(0)->Present, 1);
    // Of two rows with ID 12, the one first in the roster is listed first.
    EXPECT_EQ(model.Row(1)->Present, 2);
}

TEST(UnitListModel, RandomRefreshesAlwaysLeaveTheViewWithTheNewRows)
{
    UnitListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Mirror view(model);
    // A fixed seed keeps any failing step the same from run to run.
    std::mt19937 random(1863);
    const auto draw = [&](int below) { return std::uniform_int_distribution<int>(0, below - 1)(random); };
    for (int step = 0; step < 300; ++step) {
        std::vector<UnitRow> roster;
        const int count = draw(40);
        for (int i = 0; i < count; ++i) {
            // IDs from -5 to 114, drawn 0 to 39 times, give negative IDs and repeats; 0 to 2 men
            // present tells apart rows that share an ID.
            roster.push_back(Unit(draw(120) - 5, draw(3)));
        }
        std::vector<UnitRow> expected = roster;
        // A stable sort with the model's own ordering keeps units of one ID in roster order, as
        // the model must.
        std::stable_sort(expected.begin(), expected.end(), modUnitListbox::ListedBefore);
        model.Refresh(roster);
        ASSERT_EQ(ModelRows(model), expected) << "step " << step;
        ASSERT_EQ(view.Rows(), expected) << "step " << step;
    }
}

TEST(UnitListModel, ColumnsShowTheIDTheSideTheCommanderAndTheName)
{
    UnitListModel model;
    UnitRow row = Unit(31);
    row.Side = 2;
    row.CommanderName = "Capt. Ely Moss";
    model.Refresh({row});
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.index(0, 0).data().toString(), "31");
    EXPECT_EQ(model.index(0, 1).data().toString(), "2");
    EXPECT_EQ(model.index(0, 2).data().toString(), "Capt. Ely Moss");
    EXPECT_EQ(model.index(0, 3).data().toString(), "Unit 31");
    // Past the last row Row gives a null pointer, not a row.
    EXPECT_EQ(model.Row(1), nullptr);
    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
