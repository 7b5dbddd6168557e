#pragma once

#include "database/operations_orders.h"
#include "logic/reorder_rules.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

// The reorder suggestions as a table to edit before they become orders: each drug's line can be
// left out, given another supplier, another pack or another quantity. What was typed stays when
// the suggestions are read again (after a sale, say), until the orders are made or it is reset.
class SuggestionModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SuggestionModel)
public:
    enum Column {
        Order,
        Drug,
        Supplier,
        Stock,
        Usable,
        OnOrder,
        PerMonth,
        MonthsLeft,
        Pack,
        Quantity,
        Value,
        ColumnCount
    };
    static constexpr int SupplierIdRole = Qt::UserRole + 1;

    struct Line {
        ReorderRules::Suggestion suggestion;
        bool included = true;
        std::optional<qint64> supplierId;
        qint64 packSize = 1;
        qint64 quantity = 0;
        bool operator==(const Line&) const = default;
    };

    explicit SuggestionModel(QObject* parent = nullptr);

    void setSuggestions(const QList<ReorderRules::Suggestion>& suggestions, int targetMonths);
    void setSuppliers(const QList<::Supplier>& suppliers);
    const QList<::Supplier>& suppliers() const { return m_suppliers; }
    const QList<Line>& lines() const { return m_lines; }
    // Forgets what was typed.
    void reset();
    // The lines to order (kept, with units), one draft per supplier in the order they appear;
    // the names of kept lines without a supplier go to `unassigned`.
    QList<OrderDraft> drafts(QStringList* unassigned) const;
    // Lines kept, their suppliers and their value.
    QString totalsText() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void totalsChanged();

private:
    struct Typed {
        std::optional<bool> included;
        std::optional<std::optional<qint64>> supplierId;
        std::optional<qint64> packSize;
        std::optional<qint64> quantity;
    };
    Line lineOf(const ReorderRules::Suggestion& suggestion) const;
    QString supplierName(const std::optional<qint64>& id) const;

    QList<ReorderRules::Suggestion> m_suggestions;
    QList<Line> m_lines;
    QList<::Supplier> m_suppliers;
    QHash<QString, Typed> m_typed; // by drug name
    int m_targetMonths = ReorderRules::defaultTargetMonths;
};
