#pragma once

#include "database/operations_import.h"
#include "services/catalogue_row_check.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSet>

// The first rows of an import file as they will be stored: the file's row number, a status
// ("Ready", that the row makes a new category or matches a stored batch, or in red why it is
// rejected), and the catalogue file's fields of the drug (the stored values for an accepted row,
// the entries as read for a rejected one).
class ImportPreviewModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImportPreviewModel)
public:
    enum { RowColumn = 0, StatusColumn = 1, FirstFieldColumn = 2 };

    // `table`: the drugs' description, whose file fields are the columns after the status.
    explicit ImportPreviewModel(QObject* parent = nullptr, const TableInfo& table = Drug::table());

    void setRows(const QList<CheckedRow>& rows, const QSet<BatchKey>& storedBatches);
    const CheckedRow& rowAt(int row) const { return m_rows[row]; }
    QString statusText(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString fieldText(const CheckedRow& row, int field) const;

    const TableInfo& m_table;
    QList<int> m_fields;
    QList<CheckedRow> m_rows;
    QList<bool> m_matches; // per row: a stored batch has its name and batch number
};
