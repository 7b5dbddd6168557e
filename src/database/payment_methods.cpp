/*
 * Keeps the payment methods in one fixed list, which the other functions search from the front.
 */
#include "database/payment_methods.h"

namespace PaymentMethods {

const QList<PaymentMethod>& all()
{
    // Built once and never changed, so the references and pointers that cash() and find() give out
    // stay valid.
    static const QList<PaymentMethod> methods{
        {QStringLiteral("Cash"), QStringLiteral("Cash"), Qt::Key_F6, true},
        {QStringLiteral("Mobile Money"), QStringLiteral("Mobile"), Qt::Key_F7, false},
        {QStringLiteral("Card"), QStringLiteral("Card"), Qt::Key_F8, false},
    };
    return methods;
}

const PaymentMethod& cash()
{
    for (const PaymentMethod& method : all())
        if (method.isCash)
            return method;
    return all().first();
}

const PaymentMethod* find(const QString& value)
{
    for (const PaymentMethod& method : all())
        if (method.value == value)
            return &method;
    return nullptr;
}

bool isCash(const QString& value)
{
    const PaymentMethod* method = find(value);
    // An unknown value counts as not cash.
    return method && method->isCash;
}

int rank(const QString& value)
{
    const QList<PaymentMethod>& methods = all();
    for (int i = 0; i < methods.size(); ++i)
        if (methods[i].value == value)
            return i;
    // One past the last position: 3 with these three methods, whose ranks are 0 to 2.
    return int(methods.size());
}

} // namespace PaymentMethods
