#include "support/report_fixtures.h"

#include "database/records.h"
#include "support/test_environment.h"

namespace ReportFixtures {

QDateTime at(int y, int m, int d, int h, int min, int s)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

qint64 addSale(TestEnvironment& env, const QDateTime& when, double amount,
               const std::optional<QString>& customer, double discount, bool cancelled,
               const QString& payment)
{
    static int receipt = 0;
    env.exec("INSERT INTO sales (receipt_number, total_amount, discount, final_amount, payment_method, "
             "customer_name, "
             "cashier_id, sale_date, is_cancelled) VALUES (?, ?, ?, ?, ?, ?, 2, ?, ?)",
             {QStringLiteral("RCP%1").arg(++receipt, 4, 10, QLatin1Char('0')), amount + discount, discount,
              amount, payment, customer ? QVariant(*customer) : QVariant(), toEpochSeconds(when),
              cancelled ? 1 : 0});
    return env.scalar("SELECT MAX(id) FROM sales").toLongLong();
}

void addItem(TestEnvironment& env, qint64 saleId, qint64 drugId, const QString& drugName, qint64 quantity,
             double lineTotal)
{
    env.exec("INSERT INTO sale_items (sale_id, drug_id, drug_name, batch_number, quantity, unit_price, "
             "total_price) "
             "VALUES (?, ?, ?, 'B1', ?, ?, ?)",
             {saleId, drugId, drugName, quantity, lineTotal / double(quantity), lineTotal});
}

qint64 addDrug(TestEnvironment& env, const QString& name, qint64 categoryId, double buyingPrice,
               double sellingPrice, qint64 quantity, qint64 reorderLevel, const QDateTime& expiry)
{
    env.exec("INSERT INTO drugs (name, category_id, batch_number, buying_price, selling_price, quantity, "
             "reorder_level, expiry_date, supplier) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'Acme')",
             {name, categoryId, QString(QStringLiteral("B-") + name.left(3)), buyingPrice, sellingPrice,
              quantity, reorderLevel, toEpochSeconds(expiry)});
    return env.scalar("SELECT MAX(id) FROM drugs").toLongLong();
}

} // namespace ReportFixtures
