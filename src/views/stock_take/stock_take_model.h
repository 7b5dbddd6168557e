#pragma once

#include "database/drug_filter.h"
#include "database/drug_list_row.h"
#include "database/operations_stock.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <functional>

// Every batch of the catalogue with its count: the stock the system holds, the count typed for
// it (kept in the database as it is typed), and the variance against the stock it was counted at.
// Only the "Counted" column is editable: base units, or for a batch with packs any mix of its units
// ("2 box 3 strip 4"); an empty count removes it.
class StockTakeModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockTakeModel)
public:
    enum Column { Name, Batch, Expiry, InStock, Counted, Variance, VarianceValue, ColumnCount };

    explicit StockTakeModel(QObject* parent = nullptr);

    void setDrugs(const QList<DrugListRow>& drugs);
    void setCounts(const QList<StockCount>& counts);
    void setFilter(const DrugFilter& filter);
    bool hasDrugs() const { return m_hasDrugs; }
    bool hasCounts() const { return m_hasCounts; }

    const Drug& drugAt(int row) const;
    std::optional<StockCount> countOf(qint64 drugId) const;
    // Every count, of shown and hidden rows alike.
    const QHash<qint64, StockCount>& counts() const { return m_counts; }
    // Counts of batches that still exist, and those among them whose count differs.
    qint64 countedBatches() const;
    qint64 differingBatches() const;
    qint64 totalBatches() const { return m_drugs.size(); }
    int rowOf(qint64 drugId) const;
    // The batches of the catalogue (shown or not) that pass the test.
    QList<Drug> batchesWhere(const std::function<bool(const Drug&)>& test) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // A count was typed (counted set) or emptied (counted absent); the page stores it.
    void countEdited(qint64 drugId, std::optional<StockCount> count);
    // A typed count could not be read; nothing changed.
    void countRefused(const QString& message);
    void totalsChanged();

private:
    void refilter();

    QList<DrugListRow> m_drugs;
    QHash<qint64, int> m_indexOfDrug; // drug id -> position in m_drugs
    QList<int> m_rows;                // positions in m_drugs of the shown rows
    QHash<qint64, StockCount> m_counts;
    DrugFilter m_filter;
    bool m_hasDrugs = false;
    bool m_hasCounts = false;
};
