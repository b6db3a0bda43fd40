/*
 * Keeps the order-of-battle rows as a flat table that the list view reads through rowCount,
 * columnCount and data, while the window paints the cells from Row. Refresh sorts the incoming
 * rows by ID text and merges them into the rows shown, so the view gets removals, insertions and
 * data changes rather than a reset. Clear empties the table when a click has picked a unit.
 */
#include "mainwindow/UnitListModel.h"

#include <algorithm>
#include <iterator>
#include <utility>

using modUnitListbox::ListedBefore;
using modUnitListbox::UnitRow;

int UnitListModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int UnitListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UnitListModel::data(const QModelIndex& index, int role) const
{
    const UnitRow* row = Row(index.row());
    // Out-of-range indexes and every role but display get an empty value.
    if (row == nullptr || role != Qt::DisplayRole) {
        return {};
    }
    switch (index.column()) {
    case 0:
        return QString::number(row->ID);
    case 1:
        return QString::number(row->Side);
    case 2:
        return row->CommanderName;
    case 3:
        return row->Name;
    default:
        return {};
    }
}

const UnitRow* UnitListModel::Row(int row) const
{
    // The window's painters and UnitListboxID ask for rows by position; any position outside the
    // table gives nullptr.
    if (row < 0 || row >= static_cast<int>(m_rows.size())) {
        return nullptr;
    }
    return &m_rows[static_cast<size_t>(row)];
}

void UnitListModel::Refresh(std::vector<UnitRow> rows)
{
    // The merge below needs both lists in this order; stable sorting keeps the roster's order
    // among rows of equal ID text.
    std::stable_sort(rows.begin(), rows.end(), ListedBefore);

    // The rows shown and the new rows are in the same order: walked together, a row shown that
    // sorts before the next new row has left the list, a new row that sorts before the next row
    // shown has joined it, and rows of the same ID are the same unit, changed or not.
    size_t at = 0;   // in the rows shown, as they change
    size_t next = 0; // in the new rows
    int changedFrom = -1;
    int changedTo = -1;
    const auto reportChanged = [&] {
        // Called before each removal or insertion, whose shifting indexes would make a pending
        // range wrong.
        if (changedFrom >= 0) {
            emit dataChanged(index(changedFrom, 0), index(changedTo, ColumnCount - 1));
            changedFrom = -1;
        }
    };
    while (at < m_rows.size() || next < rows.size()) {
        const bool shownLeft = at < m_rows.size();
        const bool newLeft = next < rows.size();
        // Shown IDs "10","2","3" against new "10","3","4": "2" sorts before "3" and is removed.
        // The position is not advanced, since the erase moves the next shown row into it.
        if (shownLeft && (!newLeft || ListedBefore(m_rows[at], rows[next]))) {
            size_t end = at + 1;
            while (end < m_rows.size() && (!newLeft || ListedBefore(m_rows[end], rows[next]))) {
                ++end;
            }
            reportChanged();
            beginRemoveRows(QModelIndex(), static_cast<int>(at), static_cast<int>(end - 1));
            m_rows.erase(m_rows.begin() + static_cast<ptrdiff_t>(at), m_rows.begin() + static_cast<ptrdiff_t>(end));
            endRemoveRows();
        } else if (newLeft && (!shownLeft || ListedBefore(rows[next], m_rows[at]))) {
            size_t end = next + 1;
            while (end < rows.size() && (!shownLeft || ListedBefore(rows[end], m_rows[at]))) {
                ++end;
            }
            reportChanged();
            const size_t count = end - next;
            // Inserted before the current shown row, then skipped over.
            beginInsertRows(QModelIndex(), static_cast<int>(at), static_cast<int>(at + count - 1));
            m_rows.insert(m_rows.begin() + static_cast<ptrdiff_t>(at),
                          std::make_move_iterator(rows.begin() + static_cast<ptrdiff_t>(next)),
                          std::make_move_iterator(rows.begin() + static_cast<ptrdiff_t>(end)));
            endInsertRows();
            at += count;
            next = end;
        } else {
            // Only differing rows are reported; consecutive ones widen a single range.
            if (!(m_rows[at] == rows[next])) {
                m_rows[at] = std::move(rows[next]);
                const int row = static_cast<int>(at);
                if (changedFrom < 0 || changedTo != row - 1) {
                    reportChanged();
                    changedFrom = row;
                }
                changedTo = row;
            }
            ++at;
            ++next;
        }
    }
    reportChanged();
}

void UnitListModel::Clear()
{
    // An empty table emits no removal.
    if (m_rows.empty()) {
        return;
    }
    beginRemoveRows(QModelIndex(), 0, static_cast<int>(m_rows.size()) - 1);
    m_rows.clear();
    endRemoveRows();
}
