#include "database/operations_tax.h"

#include "database/app_database.h"
#include "database/database_error.h"

#include <QHash>
#include <cmath>

namespace {

constexpr int maxNameLength = 50;

QString checkedName(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.size() < 2)
        throw DatabaseError(QStringLiteral("A tax category needs a name of at least 2 characters"));
    if (trimmed.size() > maxNameLength)
        throw DatabaseError(
            QStringLiteral("A tax category's name has at most %1 characters").arg(maxNameLength));
    return trimmed;
}

void checkRate(const Tax::Rate& rate)
{
    if (!std::isfinite(rate.rate) || rate.rate < 0 || rate.rate >= 1)
        throw DatabaseError(QStringLiteral("A VAT rate lies between 0% and 100%"));
    if (!rate.effectiveFrom.isValid())
        throw DatabaseError(QStringLiteral("A VAT rate needs the day it takes effect"));
}

void refuseTakenName(Connection& c, const QString& name, qint64 except)
{
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM tax_categories WHERE name = ? AND id <> ?"),
                 {name, except})
            .toLongLong() > 0)
        throw DatabaseError(QStringLiteral("A tax category named %1 already exists").arg(name));
}

qint64 dayStart(const QDate& day)
{
    return toEpochSeconds(day.startOfDay());
}

} // namespace

double VatReport::outputVat() const
{
    double cents = 0;
    for (const Tax::SummaryRow& row : sales)
        cents += std::llround(row.tax * 100);
    return cents / 100;
}

double VatReport::inputVat() const
{
    double cents = 0;
    for (const InputVatLine& line : inputs)
        cents += std::llround(line.amount * 100);
    return cents / 100;
}

namespace Ops {

Tax::Book getTaxBook(Connection& c)
{
    QList<Tax::Category> categories;
    QHash<qint64, qsizetype> position;
    c.forEachRow(QStringLiteral("SELECT id, name, treatment FROM tax_categories ORDER BY id"), {}, nullptr,
                 [&](const Row& row) {
                     Tax::Category category;
                     category.id = row.value(0).toLongLong();
                     category.name = row.value(1).toString();
                     category.treatment =
                         Tax::treatmentOf(row.value(2).toString()).value_or(Tax::Treatment::Standard);
                     position.insert(category.id, categories.size());
                     categories.append(category);
                 });
    c.forEachRow(
        QStringLiteral("SELECT category_id, rate, effective_from FROM tax_rates ORDER BY effective_from, id"),
        {}, nullptr, [&](const Row& row) {
            const auto at = position.find(row.value(0).toLongLong());
            if (at != position.end())
                categories[*at].rates.append(
                    {row.value(1).toDouble(), fromEpochSeconds(row.value(2).toLongLong()).date()});
        });
    return Tax::Book(categories);
}

qint64 addTaxCategory(Connection& c, const QString& name, Tax::Treatment treatment,
                      const std::optional<Tax::Rate>& firstRate)
{
    const QString checked = checkedName(name);
    refuseTakenName(c, checked, 0);
    if (firstRate)
        checkRate(*firstRate);
    c.execute(QStringLiteral("INSERT INTO tax_categories (name, treatment) VALUES (?, ?)"),
              {checked, Tax::key(treatment)});
    const qint64 id = c.lastInsertRowId();
    if (firstRate && treatment == Tax::Treatment::Standard)
        setTaxRate(c, id, *firstRate);
    return id;
}

void renameTaxCategory(Connection& c, qint64 categoryId, const QString& name)
{
    const QString checked = checkedName(name);
    refuseTakenName(c, checked, categoryId);
    if (c.execute(QStringLiteral("UPDATE tax_categories SET name = ? WHERE id = ?"), {checked, categoryId}) ==
        0)
        throw DatabaseError(QStringLiteral("Tax category #%1 does not exist").arg(categoryId));
}

void setTaxRate(Connection& c, qint64 categoryId, const Tax::Rate& rate)
{
    checkRate(rate);
    const QVariant treatment =
        c.scalar(QStringLiteral("SELECT treatment FROM tax_categories WHERE id = ?"), {categoryId});
    if (!treatment.isValid())
        throw DatabaseError(QStringLiteral("Tax category #%1 does not exist").arg(categoryId));
    if (treatment.toString() != Tax::key(Tax::Treatment::Standard))
        throw DatabaseError(QStringLiteral("Zero-rated and exempt categories carry no rate"));
    const qint64 from = dayStart(rate.effectiveFrom);
    if (c.execute(
            QStringLiteral("UPDATE tax_rates SET rate = ? WHERE category_id = ? AND effective_from = ?"),
            {rate.rate, categoryId, from}) == 0)
        c.execute(
            QStringLiteral("INSERT INTO tax_rates (category_id, rate, effective_from) VALUES (?, ?, ?)"),
            {categoryId, rate.rate, from});
}

void recordInputVat(Connection& c, const InputVatLine& line, qint64 userId)
{
    if (!std::isfinite(line.amount) || line.amount < 0)
        throw DatabaseError(QStringLiteral("The VAT on the supplier's invoice cannot be negative"));
    c.execute(
        QStringLiteral("INSERT INTO input_vat (reference, supplier, amount, received_at, user_id) VALUES "
                       "(?, ?, ?, ?, ?)"),
        {line.reference, line.supplier.isEmpty() ? QVariant() : QVariant(line.supplier), line.amount,
         toEpochSeconds(line.receivedAt), userId});
}

VatReport vatReport(Connection& c, const QDateTime& start, const QDateTime& end)
{
    const QVariantList period{toEpochSeconds(start), toEpochSeconds(end)};
    QList<Tax::StoredLine> lines;
    VatReport report;
    c.forEachRow(
        QStringLiteral(
            "SELECT i.tax_category_id, i.tax_rate, SUM(i.total_price - COALESCE(i.discount_share, 0)), "
            "SUM(COALESCE(i.tax_amount, 0)) FROM sale_items i JOIN sales s ON s.id = i.sale_id "
            "WHERE s.sale_date >= ? AND s.sale_date <= ? AND s.is_cancelled = 0 "
            "GROUP BY i.tax_category_id, i.tax_rate ORDER BY i.tax_category_id, i.tax_rate"),
        period, nullptr, [&](const Row& row) {
            const double gross = std::llround(row.value(2).toDouble() * 100) / 100.0;
            if (row.isNull(0))
                report.untaxedSales += gross;
            else
                lines.append({row.value(0).toLongLong(), row.value(1).toDouble(), gross,
                              std::llround(row.value(3).toDouble() * 100) / 100.0});
        });
    report.sales = Tax::summarise(getTaxBook(c), lines);
    c.forEachRow(QStringLiteral(
                     "SELECT reference, supplier, amount, received_at FROM input_vat WHERE received_at >= ? "
                     "AND received_at <= ? ORDER BY received_at, id"),
                 period, nullptr, [&](const Row& row) {
                     report.inputs.append({row.value(0).toString(), row.value(1).toString(),
                                           row.value(2).toDouble(),
                                           fromEpochSeconds(row.value(3).toLongLong())});
                 });
    return report;
}

} // namespace Ops

LiveQuery<Tax::Book> TaxQueries::watchBook() const
{
    return LiveQuery<Tax::Book>(m_database.liveQueries(), QStringLiteral("tax:book"), {},
                                {QStringLiteral("tax_categories"), QStringLiteral("tax_rates")},
                                [](Connection& c) { return QList<Tax::Book>{Ops::getTaxBook(c)}; });
}

QFuture<Tax::Book> TaxQueries::getBook() const
{
    return m_database.run([](Connection& c) { return Ops::getTaxBook(c); });
}

QFuture<qint64> TaxQueries::addCategory(const QString& name, Tax::Treatment treatment,
                                        const std::optional<Tax::Rate>& firstRate) const
{
    return m_database.transaction([name, treatment, firstRate](Connection& c) {
        return Ops::addTaxCategory(c, name, treatment, firstRate);
    });
}

QFuture<void> TaxQueries::renameCategory(qint64 categoryId, const QString& name) const
{
    return m_database.transaction(
        [categoryId, name](Connection& c) { Ops::renameTaxCategory(c, categoryId, name); });
}

QFuture<void> TaxQueries::setRate(qint64 categoryId, const Tax::Rate& rate) const
{
    return m_database.transaction(
        [categoryId, rate](Connection& c) { Ops::setTaxRate(c, categoryId, rate); });
}

LiveQuery<VatReport> TaxQueries::watchVatReport(const QDateTime& start, const QDateTime& end) const
{
    return LiveQuery<VatReport>(
        m_database.liveQueries(), QStringLiteral("tax:vatReport"),
        {toEpochSeconds(start), toEpochSeconds(end)},
        {QStringLiteral("sales"), QStringLiteral("sale_items"), QStringLiteral("input_vat"),
         QStringLiteral("tax_categories")},
        [start, end](Connection& c) { return QList<VatReport>{Ops::vatReport(c, start, end)}; });
}

QFuture<VatReport> TaxQueries::getVatReport(const QDateTime& start, const QDateTime& end) const
{
    return m_database.run([start, end](Connection& c) { return Ops::vatReport(c, start, end); });
}
