#pragma once

#include "database/operations_history.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QSet>

class AppDatabase;
class LiveSubscription;

// The sales history as a table that stays quick over hundreds of thousands of sales: the row count
// and the totals come from one live read, and rows are read a page at a time when a view asks for
// them. After every committed change to the sales the totals arrive again; the pages shown are then
// read again while their old rows stay on screen until the new ones are there. Sorting is done by
// the database.
class SaleHistoryModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SaleHistoryModel)
public:
    enum Column {
        ReceiptColumn,
        DateColumn,
        CustomerColumn,
        CashierColumn,
        PaymentColumn,
        AmountColumn,
        StatusColumn,
        ColumnCount
    };
    enum Role { SaleIdRole = Qt::UserRole + 1, VoidedRole };
    static constexpr int pageSize = 100;
    // Pages kept in memory; the ones farthest from the latest request go first.
    static constexpr int cachedPages = 40;

    explicit SaleHistoryModel(AppDatabase& database, QObject* parent = nullptr);

    void setFilter(const SaleHistoryFilter& filter);
    const SaleHistoryFilter& filter() const { return m_filter; }
    // Known once the first totals have arrived.
    bool hasTotals() const { return m_hasTotals; }
    const SaleHistoryTotals& totals() const { return m_totals; }
    // The row's sale when its page has been read.
    std::optional<SaleHistoryRow> rowAt(int row) const;
    // The row that shows the sale, among the pages read; -1 when none does.
    int rowOfSale(qint64 saleId) const;
    // True while the totals or a page asked for are still on their way.
    bool isLoading() const { return !m_hasTotals || !m_pending.isEmpty(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    static QString columnTitle(int column);

Q_SIGNALS:
    // The totals arrived (first time, or again after a change).
    void totalsChanged();
    // A page arrived and its rows were updated.
    void pageLoaded();
    void loadFailed(const QString& error);

private:
    struct Page {
        QList<SaleHistoryRow> rows;
        quint64 generation = 0;
    };
    void subscribe();
    void requestPage(int page) const;
    void pageArrived(int page, quint64 generation, const QList<SaleHistoryRow>& rows);
    void totalsArrived(const SaleHistoryTotals& totals);
    void evictFarFrom(int page);
    const SaleHistoryRow* loadedRow(int row) const;

    AppDatabase& m_database;
    SaleHistoryFilter m_filter;
    SaleHistorySort m_sort;
    SaleHistoryTotals m_totals;
    bool m_hasTotals = false;
    QPointer<LiveSubscription> m_subscription;
    // Pages are read lazily from data(), which is const.
    mutable QHash<int, Page> m_pages;
    mutable QSet<int> m_pending; // pages asked for in this generation
    quint64 m_generation = 0;    // moves on with every change of filter, order or data
};
