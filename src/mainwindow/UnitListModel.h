#pragma once
// The rows of the order-of-battle list: one row per listed unit, its values kept as the fields
// of a UnitRow, sorted on the ID as text. A refresh takes the rows as the roster gives them now
// and changes only what differs from the rows shown: rows whose values moved are reported
// changed, arrivals and departures inserted and removed, so the list repaints what changed and
// builds nothing.
//
// Four columns, as the list shows them: 0 the ID and 1 the side (both of no width), 2 the
// 40-pixel summary cell and 3 the detail cell. Their display texts are the ID, the side, the
// commander's name and the unit's name; the window's painters draw the cells from the row.
//
// User-interface thread only; the model never reads a unit.

#include "mainwindow/UnitRowPainter.h"

#include <QAbstractTableModel>

#include <vector>

class UnitListModel : public QAbstractTableModel {
public:
    static constexpr int ColumnCount = 4;

    explicit UnitListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The row at that position; nullptr past the last row.
    const modUnitListbox::UnitRow* Row(int row) const;
    // The rows to show, in the roster's order: sorted on the ID text (units of one ID keep that
    // order) and set in place of the rows shown.
    void Refresh(std::vector<modUnitListbox::UnitRow> rows);
    // No rows.
    void Clear();

private:
    std::vector<modUnitListbox::UnitRow> m_rows;
};
