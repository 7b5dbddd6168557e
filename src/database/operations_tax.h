#pragma once

#include "database/connection.h"
#include "database/live_query.h"
#include "database/tax_rules.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <optional>

class AppDatabase;

// One supplier invoice's VAT, as entered at the delivery.
struct InputVatLine {
    QString reference;
    QString supplier;
    double amount = 0;
    QDateTime receivedAt;

    bool operator==(const InputVatLine&) const = default;
};

// The VAT of a period: the sales by category and rate (VAT-inclusive, after their discounts, voided
// sales left out), the input VAT of the deliveries received, and what remains to be paid.
struct VatReport {
    QList<Tax::SummaryRow> sales;
    double untaxedSales = 0; // sold while the pharmacy was not VAT-registered
    QList<InputVatLine> inputs;

    double outputVat() const;
    double inputVat() const;
    double payable() const { return outputVat() - inputVat(); }
    bool operator==(const VatReport&) const = default;
};

namespace Ops {

Tax::Book getTaxBook(Connection& c);
// A new category, with its first rate when it is a standard one. Throws DatabaseError for a name
// that is blank, too long or taken, or a rate out of 0 to 100%.
qint64 addTaxCategory(Connection& c, const QString& name, Tax::Treatment treatment,
                      const std::optional<Tax::Rate>& firstRate);
void renameTaxCategory(Connection& c, qint64 categoryId, const QString& name);
// A standard category's rate from a day on (a rate already set for that day is replaced). Sales
// already made keep the rate they were sold at.
void setTaxRate(Connection& c, qint64 categoryId, const Tax::Rate& rate);

// The VAT on a supplier's invoice, stored with its delivery in the caller's transaction.
void recordInputVat(Connection& c, const InputVatLine& line, qint64 userId);

// Both bounds included.
VatReport vatReport(Connection& c, const QDateTime& start, const QDateTime& end);

} // namespace Ops

// The operations above as the screens use them.
class TaxQueries final {
public:
    explicit TaxQueries(AppDatabase& database) : m_database(database) {}

    // One book, delivered again after every change of a category or rate.
    LiveQuery<Tax::Book> watchBook() const;
    QFuture<Tax::Book> getBook() const;
    QFuture<qint64> addCategory(const QString& name, Tax::Treatment treatment,
                                const std::optional<Tax::Rate>& firstRate) const;
    QFuture<void> renameCategory(qint64 categoryId, const QString& name) const;
    QFuture<void> setRate(qint64 categoryId, const Tax::Rate& rate) const;
    LiveQuery<VatReport> watchVatReport(const QDateTime& start, const QDateTime& end) const;
    QFuture<VatReport> getVatReport(const QDateTime& start, const QDateTime& end) const;

private:
    AppDatabase& m_database;
};
