#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

class TestEnvironment;

// Rows for the reports' tests, written with plain SQL so that each test arranges exactly the
// sales, items and drugs it talks about.
namespace ReportFixtures {

QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0);

// A sale of `amount` (its final amount; no discount unless given) by the seeded cashier.
qint64 addSale(TestEnvironment& env, const QDateTime& when, double amount,
               const std::optional<QString>& customer = std::nullopt, double discount = 0,
               bool cancelled = false, const QString& payment = QStringLiteral("Cash"));
void addItem(TestEnvironment& env, qint64 saleId, qint64 drugId, const QString& drugName, qint64 quantity,
             double lineTotal);
qint64 addDrug(TestEnvironment& env, const QString& name, qint64 categoryId, double buyingPrice,
               double sellingPrice, qint64 quantity, qint64 reorderLevel, const QDateTime& expiry);

} // namespace ReportFixtures
