#pragma once

#include "database/records.h"
#include "views/inventory/drug_filter.h"
#include "views/inventory/drug_row_marks.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <vector>

// One inventory tab's rows: the drugs of its live list as delivered (in id order), narrowed by the
// search and category filter. Filtering happens here, over lower-cased search keys made once per
// delivery, so that a keystroke over 100,000 drugs is a plain scan and never rebuilds widgets.
// The row marks are judged against the moment of the last delivery or filter change.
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
    void setDrugs(const QList<Drug>& drugs);
    void setFilter(const DrugFilter& filter);
    const DrugFilter& filter() const { return m_filter; }

    // True once the live list has delivered at least once.
    bool hasDelivery() const { return m_hasDelivery; }
    // All delivered drugs, before the filter.
    const QList<Drug>& allDrugs() const { return m_drugs; }
    // The drug shown in a visible row.
    const Drug& drugAt(int row) const { return m_drugs[m_visible[size_t(row)]]; }
    DrugRowMarks marksAt(int row) const { return DrugRowMarks::of(drugAt(row), m_now); }
    QDateTime judgedAt() const { return m_now; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static QString columnTitle(int column);

private:
    void refilter();
    QString displayText(const Drug& drug, int column) const;

    QList<Drug> m_drugs;
    std::vector<DrugSearchKey> m_keys;
    std::vector<qsizetype> m_visible;
    DrugFilter m_filter;
    QDateTime m_now;
    bool m_hasDelivery = false;
};
