#include "views/sales/sale_history_model.h"

#include "config/app_theme.h"
#include "database/app_database.h"
#include "database/sales_history_queries.h"
#include "util/formatting.h"
#include "util/futures.h"

#include <QColor>

namespace {

SaleHistoryColumn sortColumnOf(int column)
{
    switch (column) {
    case SaleHistoryModel::ReceiptColumn:
        return SaleHistoryColumn::Receipt;
    case SaleHistoryModel::CustomerColumn:
        return SaleHistoryColumn::Customer;
    case SaleHistoryModel::CashierColumn:
        return SaleHistoryColumn::Cashier;
    case SaleHistoryModel::PaymentColumn:
        return SaleHistoryColumn::Payment;
    case SaleHistoryModel::AmountColumn:
        return SaleHistoryColumn::Amount;
    case SaleHistoryModel::StatusColumn:
        return SaleHistoryColumn::Status;
    default:
        return SaleHistoryColumn::Date;
    }
}

} // namespace

SaleHistoryModel::SaleHistoryModel(AppDatabase& database, QObject* parent)
    : QAbstractTableModel(parent), m_database(database)
{
}

QString SaleHistoryModel::columnTitle(int column)
{
    switch (column) {
    case ReceiptColumn:
        return QStringLiteral("Receipt #");
    case DateColumn:
        return QStringLiteral("Date & Time");
    case CustomerColumn:
        return QStringLiteral("Customer");
    case CashierColumn:
        return QStringLiteral("Cashier");
    case PaymentColumn:
        return QStringLiteral("Payment");
    case AmountColumn:
        return QStringLiteral("Amount");
    case StatusColumn:
        return QStringLiteral("Status");
    default:
        return {};
    }
}

void SaleHistoryModel::setFilter(const SaleHistoryFilter& filter)
{
    beginResetModel();
    m_filter = filter;
    ++m_generation;
    m_pages.clear();
    m_pending.clear();
    m_totals = {};
    m_hasTotals = false;
    endResetModel();
    subscribe();
}

void SaleHistoryModel::sort(int column, Qt::SortOrder order)
{
    const SaleHistorySort wanted{sortColumnOf(column), order == Qt::DescendingOrder};
    if (wanted == m_sort)
        return;
    beginResetModel();
    m_sort = wanted;
    ++m_generation;
    m_pages.clear();
    m_pending.clear();
    endResetModel();
}

void SaleHistoryModel::subscribe()
{
    delete m_subscription;
    m_subscription =
        SalesHistoryQueries(m_database)
            .watchTotals(m_filter)
            .listen(
                this, [this](const QList<SaleHistoryTotals>& rows) { totalsArrived(rows.value(0)); },
                [this](const QString& error) { Q_EMIT loadFailed(error); });
}

void SaleHistoryModel::totalsArrived(const SaleHistoryTotals& totals)
{
    // Every page read so far may be out of date now: they stay shown until read again.
    ++m_generation;
    m_pending.clear();
    const int before = rowCount();
    const int after = int(totals.count);
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        m_totals = totals;
        m_hasTotals = true;
        endInsertRows();
    } else if (after < before) {
        beginRemoveRows({}, after, before - 1);
        m_totals = totals;
        m_hasTotals = true;
        endRemoveRows();
    } else {
        m_totals = totals;
        m_hasTotals = true;
    }
    if (after > 0)
        Q_EMIT dataChanged(index(0, 0), index(after - 1, ColumnCount - 1));
    Q_EMIT totalsChanged();
}

void SaleHistoryModel::requestPage(int page) const
{
    if (m_pending.contains(page))
        return;
    m_pending.insert(page);
    auto* self = const_cast<SaleHistoryModel*>(this);
    const quint64 generation = m_generation;
    Futures::observe(
        SalesHistoryQueries(m_database).getPage(m_filter, m_sort, qint64(page) * pageSize, pageSize), self,
        [self, page, generation](const QList<SaleHistoryRow>& rows) {
            self->pageArrived(page, generation, rows);
        },
        [self, page, generation](const QString& error) {
            if (generation == self->m_generation) {
                self->m_pending.remove(page);
                Q_EMIT self->loadFailed(error);
            }
        });
}

void SaleHistoryModel::pageArrived(int page, quint64 generation, const QList<SaleHistoryRow>& rows)
{
    if (generation != m_generation)
        return; // asked before a change; the rows shown now ask again
    m_pending.remove(page);
    m_pages.insert(page, Page{rows, generation});
    evictFarFrom(page);
    const int first = page * pageSize;
    const int last = std::min(rowCount(), first + pageSize) - 1;
    if (last >= first)
        Q_EMIT dataChanged(index(first, 0), index(last, ColumnCount - 1));
    Q_EMIT pageLoaded();
}

void SaleHistoryModel::evictFarFrom(int page)
{
    while (m_pages.size() > cachedPages) {
        int farthest = page;
        for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it)
            if (std::abs(it.key() - page) > std::abs(farthest - page))
                farthest = it.key();
        m_pages.remove(farthest);
    }
}

const SaleHistoryRow* SaleHistoryModel::loadedRow(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    const int page = row / pageSize;
    const auto it = m_pages.constFind(page);
    if (it == m_pages.cend() || it->generation != m_generation)
        requestPage(page);
    if (it == m_pages.cend() || row - page * pageSize >= it->rows.size())
        return nullptr;
    return &it->rows[row - page * pageSize];
}

std::optional<SaleHistoryRow> SaleHistoryModel::rowAt(int row) const
{
    if (const SaleHistoryRow* loaded = loadedRow(row))
        return *loaded;
    return std::nullopt;
}

int SaleHistoryModel::rowOfSale(qint64 saleId) const
{
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it) {
        if (it->generation != m_generation)
            continue;
        for (qsizetype i = 0; i < it->rows.size(); ++i)
            if (it->rows[i].sale.id == saleId)
                return it.key() * pageSize + int(i);
    }
    return -1;
}

int SaleHistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_hasTotals ? 0 : int(m_totals.count);
}

int SaleHistoryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SaleHistoryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.parent().isValid())
        return {};
    const SaleHistoryRow* row = loadedRow(index.row());
    if (role == Qt::TextAlignmentRole)
        return index.column() == AmountColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                              : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (!row)
        return role == Qt::DisplayRole && index.column() == ReceiptColumn
                   ? QVariant(QStringLiteral("Loading…"))
                   : QVariant();
    const Sale& sale = row->sale;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (index.column()) {
        case ReceiptColumn:
            return sale.receiptNumber;
        case DateColumn:
            return Fmt::shownDateTime(sale.saleDate);
        case CustomerColumn:
            return sale.customerName.value_or(QStringLiteral("Walk-in Customer"));
        case CashierColumn:
            return row->cashierName.isEmpty() ? QStringLiteral("Unknown") : row->cashierName;
        case PaymentColumn:
            return sale.paymentMethod;
        case AmountColumn:
            return Fmt::money(sale.finalAmount);
        case StatusColumn:
            return sale.isCancelled ? QStringLiteral("VOIDED") : QStringLiteral("Completed");
        default:
            return {};
        }
    case Qt::ForegroundRole:
        if (index.column() == StatusColumn)
            return QColor::fromRgb(sale.isCancelled ? AppTheme::error : AppTheme::success);
        return sale.isCancelled ? QVariant(QColor::fromRgb(AppTheme::textHint)) : QVariant();
    case SaleIdRole:
        return sale.id;
    case VoidedRole:
        return sale.isCancelled;
    default:
        return {};
    }
}

QVariant SaleHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return columnTitle(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
