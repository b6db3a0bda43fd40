#pragma once
// The rows of the "Important Dispatches" list: every dispatch of the battle, oldest first, each
// one line RowHeight pixels high (the list sets its rows to it). A row is its text and nothing
// else, so thousands of them by the third day cost little, and an append tells the list of the
// new rows only.
//
// User-interface thread only.

#include <QAbstractListModel>
#include <QString>

#include <vector>

class DispatchListModel : public QAbstractListModel {
public:
    static constexpr int RowHeight = 20;

    explicit DispatchListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Adds the dispatch as the last row.
    void Append(const QString& text);
    // The text of that row; empty past either end.
    QString Text(int row) const;

private:
    std::vector<QString> m_rows;
};
