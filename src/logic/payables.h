#pragma once

#include "database/operations_suppliers.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// What the pharmacy owes its suppliers, aged by how long past its due date each invoice is.
namespace Payables {

// Not yet due, then 1 to 30, 31 to 60, 61 to 90 and over 90 days past the due date.
enum class Bucket { Current, Days1To30, Days31To60, Days61To90, Over90 };
inline constexpr int bucketCount = 5;
const QStringList& bucketLabels();

// Days past the due date (0 or less: not yet due, or due today).
qint64 daysOverdue(const QDate& dueDate, const QDate& today);
Bucket bucketOf(const QDate& dueDate, const QDate& today);

// One supplier's balances by bucket.
struct SupplierAgeing {
    QString supplier;
    std::array<double, bucketCount> amounts{};
    qint64 invoices = 0;

    double total() const;
    bool operator==(const SupplierAgeing&) const = default;
};

// The outstanding balances by supplier (by name), then a "Total" row over all of them.
QList<SupplierAgeing> ageing(const QList<SupplierInvoice>& invoices, const QDate& today);

} // namespace Payables
