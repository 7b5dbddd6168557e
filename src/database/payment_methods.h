#pragma once

#include <QList>
#include <QString>
#include <Qt>

// The ways a customer pays, in one table: the value a sale stores in `payment_method`, the till's
// label and key for it, and whether it is cash in the drawer (which takes tendered cash and gives
// change, and which the cash-up counts). The list's order is the till's and the cash-up's.
struct PaymentMethod {
    QString value; // "Cash", "Mobile Money", "Card"
    QString label; // the till's segment: "Cash", "Mobile", "Card"
    Qt::Key key;   // chooses it at the till: F6, F7, F8
    bool isCash = false;
};

namespace PaymentMethods {

// In the till's order.
const QList<PaymentMethod>& all();
// The cash method: the till's choice for each new sale.
const PaymentMethod& cash();
// The method a sale stored, or null for a value this version does not know.
const PaymentMethod* find(const QString& value);
bool isCash(const QString& value);
// A stored value's position in the till's order; values it does not know come after all others.
int rank(const QString& value);

} // namespace PaymentMethods
