/*
 * Inserts a drug through the database's own createDrug() and waits for the stored record. A test
 * fills in only the fields it cares about, and the rest come from the defaults or are derived from
 * the name and buying price.
 */
#pragma once

#include "database/records.h"
#include "support/test_environment.h"

#include <QDateTime>
#include <optional>

// One drug batch in the database with plausible values for everything a test does not name.
namespace DrugFixtures {

struct DrugSpec {
    QString name;
    qint64 quantity = 50;
    qint64 reorderLevel = 10;
    QDateTime expiry;
    qint64 categoryId = 1;
    std::optional<QString> genericName;
    std::optional<QString> barcode;
    double buyingPrice = 1000;
    QString unit = QStringLiteral("piece");
};

inline Drug addDrug(TestEnvironment& env, const DrugSpec& spec)
{
    DrugsCompanion drug;
    drug.name = spec.name;
    drug.genericName = spec.genericName;
    drug.categoryId = spec.categoryId;
    // Only the first six characters are used: "Paracetamol" gives "B-Parace", and names that begin
    // alike share a batch number.
    drug.batchNumber = QStringLiteral("B-") + spec.name.left(6);
    drug.buyingPrice = spec.buyingPrice;
    // Half as much again as the cost, so the default 1000 sells at 1500.
    drug.sellingPrice = spec.buyingPrice * 1.5;
    drug.quantity = spec.quantity;
    drug.reorderLevel = spec.reorderLevel;
    drug.expiryDate = spec.expiry.isValid() ? spec.expiry : QDateTime::currentDateTime().addYears(1);
    drug.supplier = QStringLiteral("Acme Supplies");
    drug.unit = spec.unit;
    drug.barcode = spec.barcode;
    return TestEnvironment::wait(env.db().createDrug(drug));
}

} // namespace DrugFixtures
