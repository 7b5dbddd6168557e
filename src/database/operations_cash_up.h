#pragma once

#include "database/connection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// One cashier's takings by one payment method on one day.
//
// The money that went through the till that day: the sales recorded that day (gross, discounts),
// less what was paid back that day. A void pays back the voided sale's final amount; a return pays
// back the difference between the voided sale and the new sale of the kept items, and that new
// sale is no sale of its own here. Refunds count under the voided sale's cashier and payment method,
// on the day of the void, whatever day the sale was made.
struct CashUpLine {
    qint64 cashierId = 0;
    QString cashierName; // full name; the user name's place when the account is gone
    QString paymentMethod;
    qint64 salesCount = 0;
    double gross = 0;     // sum of total_amount
    double discounts = 0; // sum of discount
    qint64 voidCount = 0;
    double voids = 0;
    qint64 returnCount = 0;
    double returns = 0;

    double net() const { return gross - discounts - voids - returns; }
    CashUpLine& operator+=(const CashUpLine& other);
    bool operator==(const CashUpLine&) const = default;
};

// The cash-up of one day, for one cashier or for all.
struct CashUp {
    QDate day;
    std::optional<qint64> cashierId; // none: every cashier
    QList<CashUpLine> lines;         // by cashier name, then Cash, Mobile Money, Card, any other method

    CashUpLine total() const;
    // What the cash drawer should hold from the day's business: the net of the "Cash" lines.
    double expectedCash() const;
    bool operator==(const CashUp&) const = default;
};

namespace Ops {

// The day runs from its 00:00 to the next day's 00:00, that instant excluded, so no sale counts
// in two days.
CashUp cashUp(Connection& c, const QDate& day, std::optional<qint64> cashierId);

} // namespace Ops

namespace CashUps {

// The activity row's details: the day, whose cash-up it is, the figures, and the counted cash
// against the expected cash.
QString activityDetails(const CashUp& cashUp, const QString& cashierLabel, double countedCash);

} // namespace CashUps
