/*
 * A flat list model over a vector of strings. It answers only the display role, and Append
 * brackets each push with the insert signals so that views take in the one new row.
 */
#include "mainwindow/DispatchListModel.h"

int DispatchListModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children: a valid parent has none.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant DispatchListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    return role == Qt::DisplayRole ? QVariant(m_rows[static_cast<size_t>(index.row())]) : QVariant();
}

void DispatchListModel::Append(const QString& text)
{
    const int row = rowCount();
    // Begin and end must surround the push, or views lose track of the rows.
    beginInsertRows(QModelIndex(), row, row);
    m_rows.push_back(text);
    endInsertRows();
}

QString DispatchListModel::Text(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[static_cast<size_t>(row)] : QString();
}
