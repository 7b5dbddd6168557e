#pragma once

#include "services/catalogue_import.h"

#include <QAbstractTableModel>
#include <QList>

// The rows of an import file that will not be stored: "Row", "Reason", and the row's cells as read.
class RejectedRowsModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RejectedRowsModel)
public:
    enum Column { RowColumn, ReasonColumn, CellsColumn, ColumnCount };

    explicit RejectedRowsModel(QObject* parent = nullptr);

    void setRows(const QList<CatalogueImport::RejectedRow>& rows);
    const QList<CatalogueImport::RejectedRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<CatalogueImport::RejectedRow> m_rows;
};
