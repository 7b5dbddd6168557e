#include "logic/payables.h"

#include <QMap>

namespace Payables {

namespace {
constexpr double cent = 0.005;
}

const QStringList& bucketLabels()
{
    static const QStringList labels{QStringLiteral("Not yet due"), QStringLiteral("1-30 days"),
                                    QStringLiteral("31-60 days"), QStringLiteral("61-90 days"),
                                    QStringLiteral("Over 90 days")};
    return labels;
}

qint64 daysOverdue(const QDate& dueDate, const QDate& today)
{
    return dueDate.daysTo(today);
}

Bucket bucketOf(const QDate& dueDate, const QDate& today)
{
    const qint64 days = daysOverdue(dueDate, today);
    if (days <= 0)
        return Bucket::Current;
    if (days <= 30)
        return Bucket::Days1To30;
    if (days <= 60)
        return Bucket::Days31To60;
    if (days <= 90)
        return Bucket::Days61To90;
    return Bucket::Over90;
}

double SupplierAgeing::total() const
{
    double sum = 0;
    for (const double amount : amounts)
        sum += amount;
    return sum;
}

QList<SupplierAgeing> ageing(const QList<SupplierInvoice>& invoices, const QDate& today)
{
    QMap<QString, SupplierAgeing> bySupplier;
    SupplierAgeing total{QStringLiteral("Total")};
    for (const SupplierInvoice& invoice : invoices) {
        const double balance = invoice.balance();
        if (balance < cent)
            continue;
        SupplierAgeing& row = bySupplier[invoice.supplierName.toLower()];
        row.supplier = invoice.supplierName;
        const auto bucket = size_t(bucketOf(invoice.dueDate, today));
        row.amounts[bucket] += balance;
        total.amounts[bucket] += balance;
        ++row.invoices;
        ++total.invoices;
    }
    QList<SupplierAgeing> rows = bySupplier.values();
    rows.append(total);
    return rows;
}

} // namespace Payables
