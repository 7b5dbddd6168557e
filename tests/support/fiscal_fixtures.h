#pragma once

#include "database/operations_tax.h"
#include "database/tax_rules.h"
#include "services/efris_device.h"
#include "services/fiscal_transport.h"
#include "support/efris_stand_in.h"
#include "support/sale_fixtures.h"
#include "util/clock.h"

// Sales of a VAT-registered pharmacy, and the EFRIS client that talks to a stand-in.
namespace FiscalFixtures {

// The category of the seeded book with that treatment.
inline qint64 categoryId(TestEnvironment& env, Tax::Treatment treatment)
{
    return env
        .scalar(QStringLiteral("SELECT id FROM tax_categories WHERE treatment = ? ORDER BY id LIMIT 1"),
                {Tax::key(treatment)})
        .toLongLong();
}

inline void setCategory(TestEnvironment& env, qint64 drugId, Tax::Treatment treatment)
{
    env.exec(QStringLiteral("UPDATE drugs SET tax_category_id = ? WHERE id = ?"),
             {categoryId(env, treatment), drugId});
}

// A sale recorded as the checkout of a VAT-registered pharmacy records it: each line with its
// category, rate, discount share and VAT, its fiscal receipt in the queue.
inline Sale recordTaxedSale(TestEnvironment& env, const SaleFixtures::SaleToRecord& wanted)
{
    static qint64 sequence = 0;
    const Tax::Book book = TestEnvironment::wait(TaxQueries(env.db()).getBook());
    SaleDraft draft;
    QList<Tax::Line> lines;
    double subtotal = 0;
    for (const SaleFixtures::Line& line : wanted.lines) {
        const std::optional<Drug> drug = TestEnvironment::wait(env.db().getDrugById(line.drugId));
        SaleItemsCompanion item;
        item.drugId = line.drugId;
        item.drugName = drug->name;
        item.batchNumber = drug->batchNumber;
        item.quantity = line.quantity;
        item.unitPrice = line.unitPrice;
        item.totalPrice = double(line.quantity) * line.unitPrice;
        subtotal += *item.totalPrice;
        draft.items.append(item);
        const QVariant category =
            env.scalar(QStringLiteral("SELECT tax_category_id FROM drugs WHERE id = ?"), {line.drugId});
        lines.append(
            {*item.totalPrice, category.isNull() ? std::nullopt : std::optional(category.toLongLong())});
    }
    const QDateTime when = wanted.saleDate.isValid() ? wanted.saleDate : Clock::now();
    draft.sale.receiptNumber = QStringLiteral("RCP%1").arg(when.toMSecsSinceEpoch() + ++sequence);
    draft.sale.totalAmount = subtotal;
    draft.sale.discount = wanted.discount;
    draft.sale.finalAmount = subtotal - wanted.discount;
    draft.sale.paymentMethod = wanted.paymentMethod;
    draft.sale.customerName = wanted.customerName;
    draft.sale.cashierId = wanted.cashierId;
    draft.sale.saleDate = when;
    draft.fiscalise = true;
    const QList<Tax::TaxedLine> taxed = Tax::taxLines(book, lines, wanted.discount, when.date());
    for (qsizetype i = 0; i < taxed.size(); ++i) {
        draft.items[i].taxCategoryId = taxed[i].categoryId;
        draft.items[i].taxRate = taxed[i].rate;
        draft.items[i].taxAmount = taxed[i].tax;
        draft.items[i].discountShare = taxed[i].discount;
    }
    const Sale sale = TestEnvironment::wait(
        env.db().transaction([draft](Connection& c) { return Ops::recordSale(c, draft); }));
    return sale;
}

inline EfrisSettings settingsFor(const EfrisStandIn& service, const EfrisCrypto::RsaKey& tillKey,
                                 int timeoutMs)
{
    EfrisSettings s;
    s.address = service.address();
    s.tin = EfrisStandIn::tin;
    s.deviceNo = EfrisStandIn::deviceNo;
    s.clientKey = tillKey;
    s.legalName = QStringLiteral("Quorvel Pharmacy Ltd");
    s.timeoutMs = timeoutMs;
    return s;
}

inline std::unique_ptr<FiscalDevice> deviceFor(const EfrisStandIn& service,
                                               const EfrisCrypto::RsaKey& tillKey, int timeoutMs = 10000)
{
    return std::make_unique<EfrisDevice>(
        settingsFor(service, tillKey, timeoutMs),
        std::make_shared<HttpsTransport>(QList<QByteArray>{service.authorityPem()}));
}

} // namespace FiscalFixtures
