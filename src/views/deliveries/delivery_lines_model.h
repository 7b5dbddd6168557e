#pragma once

#include "database/operations_stock.h"
#include "database/records.h"

#include <QAbstractTableModel>
#include <QList>

// A line of the delivery being typed, with what the table shows of it.
struct DeliveryEntry {
    DeliveryLine line;
    QString drugName;
    QString quantityText; // the base units received, with their pack equivalent: "300 tab = 3 box"
    QString batchNumber;  // the batch receiving the units, or the new batch's number
    QDateTime expiryDate;
    double buyingPrice = 0;
    // A line of the purchase order the delivery answers, its batch not yet confirmed.
    bool toConfirm = false;

    double value() const { return double(line.quantity) * buyingPrice; }
    bool operator==(const DeliveryEntry&) const = default;
};

// The lines of the delivery being typed, in the order they were added.
class DeliveryLinesModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeliveryLinesModel)
public:
    enum Column { Drug, Batch, Expiry, Quantity, BuyingPrice, Value, ColumnCount };

    explicit DeliveryLinesModel(QObject* parent = nullptr);

    void append(const DeliveryEntry& entry);
    void replace(int row, const DeliveryEntry& entry);
    void removeLine(int row);
    void clear();
    const QList<DeliveryEntry>& entries() const { return m_entries; }
    QList<DeliveryLine> lines() const;
    qint64 units() const;
    double value() const;
    // The lines from the order whose batches are still to be confirmed.
    int toConfirm() const;
    // The new batch numbers already typed for a drug name (one delivery cannot bring two of them).
    QStringList newBatchNumbers(const QString& drugName) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void totalsChanged();

private:
    QList<DeliveryEntry> m_entries;
};
