#pragma once

#include "database/connection.h"
#include "database/records.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// Which sales the history lists: a period (both ends included) and an optional search.
struct SaleHistoryFilter {
    QDateTime start;
    QDateTime end;
    // Found in the receipt number, the customer's name or phone, in any letter case; empty: all.
    QString search;

    bool operator==(const SaleHistoryFilter&) const = default;
};

enum class SaleHistoryColumn { Receipt, Date, Customer, Cashier, Payment, Amount, Status };

struct SaleHistorySort {
    SaleHistoryColumn column = SaleHistoryColumn::Date;
    bool descending = true;

    bool operator==(const SaleHistorySort&) const = default;
};

// One line of the history: the sale and the full name of its cashier (empty when the account is gone).
struct SaleHistoryRow {
    Sale sale;
    QString cashierName;

    bool operator==(const SaleHistoryRow&) const = default;
};

// The size of the filtered history and what it adds up to.
struct SaleHistoryTotals {
    qint64 count = 0;  // every listed sale, voided ones included
    double amount = 0; // final amounts of the sales that stand
    qint64 voidedCount = 0;
    double voidedAmount = 0;

    bool operator==(const SaleHistoryTotals&) const = default;
};

// A void or a return as its activity row recorded it.
struct SaleVoidNote {
    QString action; // "Void Sale" or "Return Sale"
    QString reason;
    QDateTime at;
    QString approverName; // full name; empty when the account is gone
    std::optional<qint64> keptSaleId;
    QString keptReceiptNumber;

    bool operator==(const SaleVoidNote&) const = default;
};

// Everything the history shows of one sale.
struct SaleDetails {
    Sale sale;
    QString cashierName;
    QList<SaleItem> items;
    std::optional<SaleVoidNote> voided;
    std::optional<qint64> replacesSaleId; // the sale a return replaced with this one
    QString replacesReceiptNumber;

    bool operator==(const SaleDetails&) const = default;
};

namespace Ops {

// Rows [offset, offset + limit) of the filtered history in the given order (ties: by id, the
// same way).
QList<SaleHistoryRow> saleHistoryPage(Connection& c, const SaleHistoryFilter& filter,
                                      const SaleHistorySort& sort, qint64 offset, int limit);
SaleHistoryTotals saleHistoryTotals(Connection& c, const SaleHistoryFilter& filter);
std::optional<SaleDetails> saleDetails(Connection& c, qint64 saleId);

} // namespace Ops
