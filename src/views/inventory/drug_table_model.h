#pragma once

#include "database/drug_filter.h"
#include "database/drug_list_row.h"
#include "database/records.h"
#include "views/inventory/drug_row_marks.h"

#include <QAbstractTableModel>
#include <QList>
#include <vector>

// One inventory tab's rows: the drugs of its live list as delivered (in id order), narrowed by the
// search and category filter. Filtering happens here, over lower-cased search keys made once per
// delivery, so that a keystroke over 100,000 drugs is a plain scan and never rebuilds widgets.
// The row marks are judged against the moment of the last delivery or filter change.
// Rows arrive as DrugListRows, with their search keys made on the database worker.
class DrugTableModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DrugTableModel)
public:
    enum Column { Name, BatchNumber, Quantity, Unit, BuyingPrice, SellingPrice, ExpiryDate, Supplier, Actions, ColumnCount };
    enum Role {
        LowRole = Qt::UserRole + 1,  // bool
        ExpiringRole,                // bool
        DaysLeftRole,                // qint64
        SecondLineRole,              // QString: the generic name under Name, "12 days" under Expiry Date
        DrugIdRole,                  // qint64
    };

    explicit DrugTableModel(QObject* parent = nullptr);

    // A new delivery of the live list.
    void setRows(const QList<DrugListRow>& rows);
    // The same for plain records (small lists; the keys are made here).
    void setDrugs(const QList<Drug>& drugs);
    void setFilter(const DrugFilter& filter);
    const DrugFilter& filter() const { return m_filter; }

    // True once the live list has delivered at least once.
    bool hasDelivery() const { return m_hasDelivery; }
    // Number of delivered drugs, before the filter.
    qsizetype deliveredCount() const { return m_rows.size(); }
    // The drug shown in a visible row.
    const Drug& drugAt(int row) const { return rowAt(row).drug; }
    DrugRowMarks marksAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static QString columnTitle(int column);

private:
    void refilter();
    QString displayText(const Drug& drug, int column) const;
    const DrugListRow& rowAt(int row) const { return m_rows[m_visible[size_t(row)]]; }

    QList<DrugListRow> m_rows;
    std::vector<qsizetype> m_visible;
    DrugFilter m_filter;
    qint64 m_nowMsecs = 0;
    bool m_hasDelivery = false;
};
