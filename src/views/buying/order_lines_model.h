#pragma once

#include "database/operations_orders.h"

#include <QAbstractTableModel>
#include <QList>

// The lines of one purchase order; a draft's pack, units and unit cost can be typed over (and its
// lines removed) until it is saved.
class OrderLinesModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderLinesModel)
public:
    enum Column { Drug, Pack, Packs, Units, UnitCost, Value, Received, Outstanding, ColumnCount };

    explicit OrderLinesModel(QObject* parent = nullptr);

    void setOrder(const PurchaseOrder& order);
    const QList<OrderLine>& lines() const { return m_lines; }
    bool isEditable() const { return m_editable; }
    // The lines differ from the stored order.
    bool isChanged() const { return m_lines != m_stored; }
    void removeLine(int row);
    double value() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void edited();

private:
    QList<OrderLine> m_lines;
    QList<OrderLine> m_stored;
    bool m_editable = false;
};
