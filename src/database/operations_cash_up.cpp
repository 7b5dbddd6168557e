/*
 * Builds the cash-up of one day as lines keyed by cashier and payment method. The activity log is
 * read first, for the voids and returns logged that day, and then the sales table, for what was
 * sold that day. That order matters, because the log rows tell which sales were only recorded to
 * hold the kept items of a return and must not count as takings. The finished lines are then given
 * cashier names and sorted. The sums over them, and the text for the activity log, are derived
 * from those lines alone.
 */
#include "database/operations_cash_up.h"

#include "database/operations_corrections.h"
#include "database/payment_methods.h"
#include "database/sales_activity.h"
#include "util/formatting.h"

#include <QHash>
#include <QSet>
#include <algorithm>

// Adds the figures only; cashier and payment method stay those of the left side, so lines of
// different cashiers can be summed.
CashUpLine& CashUpLine::operator+=(const CashUpLine& other)
{
    salesCount += other.salesCount;
    gross += other.gross;
    discounts += other.discounts;
    voidCount += other.voidCount;
    voids += other.voids;
    returnCount += other.returnCount;
    returns += other.returns;
    return *this;
}

CashUpLine CashUp::total() const
{
    CashUpLine sum;
    for (const CashUpLine& line : lines)
        sum += line;
    return sum;
}

double CashUp::expectedCash() const
{
    // Works on the net, so cash paid back counts against cash taken: gross 100, discounts 5 and
    // voids 20 leave 75. The result is negative when a day pays back more than it takes.
    double cash = 0;
    for (const CashUpLine& line : lines)
        if (PaymentMethods::isCash(line.paymentMethod))
            cash += line.net();
    return cash;
}

namespace Ops {

CashUp cashUp(Connection& c, const QDate& day, std::optional<qint64> cashierId)
{
    CashUp result;
    result.day = day;
    result.cashierId = cashierId;
    // The end is the start of the next calendar day, not 24 hours later, so a day with a clock
    // change keeps its true length.
    const QVariantList bounds{toEpochSeconds(day.startOfDay()), toEpochSeconds(day.addDays(1).startOfDay())};

    QHash<QPair<qint64, QString>, CashUpLine> lines;
    auto lineOf = [&](qint64 cashier, const QString& method) -> CashUpLine& {
        // The first use of a key creates an empty line. The reference may dangle once another key
        // is inserted, so use it before the next call.
        CashUpLine& line = lines[{cashier, method}];
        line.cashierId = cashier;
        line.paymentMethod = method;
        return line;
    };

    // The day's voids and returns, from their activity rows.
    QSet<qint64> keptSales; // new sales of returns: no takings of their own
    struct Refund {
        qint64 saleId;
        std::optional<qint64> keptSaleId;
        bool isReturn;
    };
    // The log rows are only gathered here; their sales are looked up after the query has ended.
    QList<Refund> refunds;
    c.forEachRow(
        QStringLiteral(
            "SELECT action, details FROM activity_logs WHERE module = ? AND (action = ? OR action = ?)"
            " AND timestamp >= ? AND timestamp < ? ORDER BY id"),
        QVariantList{SalesActivity::module, SalesActivity::voidSale, SalesActivity::returnSale} + bounds,
        nullptr, [&](const Row& row) {
            const QString action = row.value(0).toString();
            const auto parsed = SalesActivity::parseCorrection(action, row.value(1).toString());
            if (!parsed)
                return;
            refunds.append({parsed->saleId, parsed->keptSaleId, action == SalesActivity::returnSale});
            if (parsed->keptSaleId)
                keptSales.insert(*parsed->keptSaleId);
        });
    for (const Refund& refund : refunds) {
        const std::optional<Sale> voided = getSaleById(c, refund.saleId);
        // The cashier filter goes by who made the sale, not by who approved the void.
        if (!voided || (cashierId && voided->cashierId != *cashierId))
            continue;
        CashUpLine& line = lineOf(voided->cashierId, voided->paymentMethod);
        if (!refund.isReturn) {
            ++line.voidCount;
            line.voids += voided->finalAmount;
            continue;
        }
        // Stays 0 when everything came back. A sale of 100 with 60 kept counts as 40 returned; if
        // the new sale is voided later, its 60 count as a void.
        double kept = 0;
        if (refund.keptSaleId)
            if (const std::optional<Sale> keptSale = getSaleById(c, *refund.keptSaleId))
                kept = keptSale->finalAmount;
        ++line.returnCount;
        line.returns += voided->finalAmount - kept;
    }

    // Voided sales are included on purpose: a sale of 50 voided the same day gives gross 50 and
    // voids 50, so net 0.
    QString salesSql =
        QStringLiteral("SELECT id, cashier_id, payment_method, total_amount, discount FROM sales"
                       " WHERE sale_date >= ? AND sale_date < ?");
    QVariantList salesArgs = bounds;
    if (cashierId) {
        salesSql += QStringLiteral(" AND cashier_id = ?");
        salesArgs << *cashierId;
    }
    c.forEachRow(salesSql + QStringLiteral(" ORDER BY id"), salesArgs, nullptr, [&](const Row& row) {
        if (keptSales.contains(row.integer(0)))
            return;
        CashUpLine& line = lineOf(row.integer(1), row.text(2));
        ++line.salesCount;
        line.gross += row.real(3);
        line.discounts += row.real(4);
    });

    QHash<qint64, QString> names;
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        const qint64 id = it.key().first;
        if (!names.contains(id)) {
            const QVariant name = c.scalar(QStringLiteral("SELECT full_name FROM users WHERE id = ?"), {id});
            names.insert(id, name.isNull() ? QStringLiteral("User #%1").arg(id) : name.toString());
        }
        it->cashierName = names.value(id);
        result.lines.append(*it);
    }
    // The hash has no order of its own. The id keeps two cashiers of the same name apart, and the
    // method's text settles equal ranks.
    std::sort(result.lines.begin(), result.lines.end(), [](const CashUpLine& a, const CashUpLine& b) {
        if (a.cashierName != b.cashierName)
            return a.cashierName.localeAwareCompare(b.cashierName) < 0;
        if (a.cashierId != b.cashierId)
            return a.cashierId < b.cashierId;
        if (PaymentMethods::rank(a.paymentMethod) != PaymentMethods::rank(b.paymentMethod))
            return PaymentMethods::rank(a.paymentMethod) < PaymentMethods::rank(b.paymentMethod);
        return a.paymentMethod < b.paymentMethod;
    });
    return result;
}

} // namespace Ops

namespace CashUps {

QString activityDetails(const CashUp& cashUp, const QString& cashierLabel, double countedCash)
{
    // Built by joining, not by placeholders: a name may hold "%1" of its own.
    const CashUpLine total = cashUp.total();
    // The difference is counted less expected: 245 counted against 250 expected is 5 short, a
    // negative figure.
    const double expected = cashUp.expectedCash();
    return QStringLiteral("Cash up of ") + Fmt::date(cashUp.day, Fmt::Pattern::Date) +
           QStringLiteral(" for ") + cashierLabel + QStringLiteral(": ") + QString::number(total.salesCount) +
           QStringLiteral(" sales, gross ") + Fmt::money(total.gross) + QStringLiteral(", discounts ") +
           Fmt::money(total.discounts) + QStringLiteral(", voids ") + Fmt::money(total.voids) +
           QStringLiteral(" (") + QString::number(total.voidCount) + QStringLiteral("), returns ") +
           Fmt::money(total.returns) + QStringLiteral(" (") + QString::number(total.returnCount) +
           QStringLiteral("), net ") + Fmt::money(total.net()) + QStringLiteral("; cash expected ") +
           Fmt::money(expected) + QStringLiteral(", counted ") + Fmt::money(countedCash) +
           QStringLiteral(", difference ") + Fmt::money(countedCash - expected);
}

} // namespace CashUps
