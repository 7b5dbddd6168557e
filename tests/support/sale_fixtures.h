#pragma once

#include "database/operations_sales.h"
#include "support/test_environment.h"

#include <QDateTime>
#include <optional>

// Sales recorded the way the checkout records them, with what a test does not name filled in.
namespace SaleFixtures {

struct Line {
    qint64 drugId = 0;
    qint64 quantity = 1;
    double unitPrice = 1000;
};

struct SaleToRecord {
    QList<Line> lines;
    double discount = 0;
    qint64 cashierId = 1;
    QString paymentMethod = QStringLiteral("Cash");
    std::optional<QString> customerName;
    std::optional<QString> customerPhone;
    QDateTime saleDate; // invalid: the moment of recording
    DispensingDraft dispensing;
};

inline qint64 userId(TestEnvironment& env, const QString& username)
{
    return TestEnvironment::wait(env.db().getUserByUsername(username))->id;
}

// The draft the checkout would hand over for the wanted sale, with a receipt number of its own.
inline SaleDraft draftOf(TestEnvironment& env, const SaleToRecord& wanted)
{
    static qint64 sequence = 0;
    SaleDraft draft;
    double subtotal = 0;
    for (const Line& line : wanted.lines) {
        const std::optional<Drug> drug = TestEnvironment::wait(env.db().getDrugById(line.drugId));
        SaleItemsCompanion item;
        item.drugId = line.drugId;
        item.drugName = drug ? drug->name : QStringLiteral("Gone");
        item.batchNumber = drug ? drug->batchNumber : QStringLiteral("B-GONE");
        item.quantity = line.quantity;
        item.unitPrice = line.unitPrice;
        item.totalPrice = double(line.quantity) * line.unitPrice;
        subtotal += item.totalPrice.value();
        draft.items.append(item);
    }
    const QDateTime when = wanted.saleDate.isValid() ? wanted.saleDate : QDateTime::currentDateTime();
    draft.sale.receiptNumber = QStringLiteral("RCP%1").arg(when.toMSecsSinceEpoch() + ++sequence);
    draft.sale.totalAmount = subtotal;
    draft.sale.discount = wanted.discount;
    draft.sale.finalAmount = subtotal - wanted.discount;
    draft.sale.paymentMethod = wanted.paymentMethod;
    draft.sale.customerName = wanted.customerName;
    draft.sale.customerPhone = wanted.customerPhone;
    draft.sale.cashierId = wanted.cashierId;
    if (wanted.saleDate.isValid())
        draft.sale.saleDate = wanted.saleDate;
    draft.dispensing = wanted.dispensing;
    return draft;
}

inline Sale recordSale(TestEnvironment& env, const SaleToRecord& wanted)
{
    const SaleDraft draft = draftOf(env, wanted);
    return TestEnvironment::wait(
        env.db().transaction([draft](Connection& c) { return Ops::recordSale(c, draft); }));
}

} // namespace SaleFixtures
