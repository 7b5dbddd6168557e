// The demo pharmacy: believable and self-consistent on any day and hour, the same for the same day,
// and never written over a pharmacy's real business.
#include "database/stock_queries.h"
#include "services/auth_service.h"
#include "services/demo_data.h"
#include "services/demo_installation.h"
#include "services/startup.h"
#include "support/test_environment.h"
#include "util/clock.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextStream>

namespace {

// Pins the clock for one scope.
class FixedClock {
public:
    explicit FixedClock(const QDateTime& moment) { Clock::setFixed(moment); }
    ~FixedClock() { Clock::setFixed(std::nullopt); }
};

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct CommandResult {
    int status;
    QString out;
    QString err;
};

CommandResult runCommand(const QString& documentsFolder)
{
    CommandResult r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    const InitialPasswords initial = TestEnvironment::initialPasswords();
    r.status = writeDemoInstallation(documentsFolder,
                                     {{initial.admin, QStringLiteral("QUORVEL_INITIAL_ADMIN_PASSWORD")},
                                      {initial.cashier, {}},
                                      {initial.stockManager, {}}},
                                     out, err);
    return r;
}

} // namespace

class DemoDataTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fillsAConsistentPharmacy_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::newRow("Wednesday afternoon") << QDateTime(QDate(2026, 3, 18), QTime(14, 30));
        QTest::newRow("Monday before opening") << QDateTime(QDate(2026, 3, 16), QTime(6, 10));
        QTest::newRow("Saturday late night") << QDateTime(QDate(2026, 3, 21), QTime(23, 50));
    }

    void fillsAConsistentPharmacy()
    {
        QFETCH(QDateTime, now);
        FixedClock clock(now);
        TestEnvironment env;
        env.seed();
        const Demo::Summary s = Demo::fill(env.db());

        QCOMPARE(s.drugs, env.count("drugs"));
        QCOMPARE(s.sales, env.count("sales"));
        QCOMPARE(s.saleItems, env.count("sale_items"));
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM stock_movements WHERE reason LIKE 'Sale #%'").toLongLong(),
                 s.saleItems);
        QVERIFY(s.deliveries >= 5 && s.deliveryLines > s.deliveries && s.adjustments > 0);
        // Besides those, one movement back in per line of a voided sale whose drug is there.
        QCOMPARE(s.stockMovements,
                 s.saleItems + s.deliveryLines + s.adjustments +
                     env.scalar("SELECT COUNT(*) FROM stock_movements WHERE reason = 'Opening stock'")
                         .toLongLong() +
                     env.scalar("SELECT COUNT(*) FROM stock_movements WHERE reason LIKE 'Void of Sale #%'")
                         .toLongLong());
        QVERIFY2(s.drugs >= 200 && s.drugs <= 500, qPrintable(QString::number(s.drugs)));
        QVERIFY2(s.sales >= 1000 && s.sales <= 5000, qPrintable(QString::number(s.sales)));
        QVERIFY(s.saleItems > s.sales);
        QCOMPARE(env.scalar("SELECT COUNT(DISTINCT category_id) FROM drugs").toInt(), 10);
        QVERIFY(s.lowStock >= 5);
        QVERIFY(s.expiringSoon >= 3);
        QVERIFY(s.expired >= 1);
        QVERIFY(s.activityRows > 0);
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM activity_logs WHERE timestamp > ?", {now}).toInt(), 0);
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM users WHERE username = 'grace' AND is_active = 1").toInt(),
                 1);
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM users WHERE username = 'peter' AND is_active = 0").toInt(),
                 1);

        // About three months up to now, today included, all by the seeded cashier.
        const QDateTime firstDay = now.date().addDays(1 - Demo::salesDays).startOfDay();
        QCOMPARE(s.firstSaleDay, firstDay.date());
        QCOMPARE(s.lastSaleDay, now.date());
        QCOMPARE(
            env.scalar("SELECT COUNT(*) FROM sales WHERE sale_date < ? OR sale_date > ?", {firstDay, now})
                .toInt(),
            0);
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM sales WHERE cashier_id <> "
                            "(SELECT id FROM users WHERE username = 'cashier')")
                     .toInt(),
                 0);
        QCOMPARE(env.scalar("SELECT COUNT(DISTINCT receipt_number) FROM sales").toLongLong(), s.sales);

        // Money: lines add up to the sale, the discount comes off it.
        QCOMPARE(
            env.scalar(
                   "SELECT COUNT(*) FROM sale_items WHERE abs(total_price - quantity * unit_price) > 0.001 "
                   "OR quantity <= 0")
                .toInt(),
            0);
        QCOMPARE(
            env.scalar("SELECT COUNT(*) FROM sales s WHERE abs(s.total_amount - (SELECT SUM(i.total_price) "
                       "FROM sale_items i WHERE i.sale_id = s.id)) > 0.001 "
                       "OR abs(s.final_amount - (s.total_amount - s.discount)) > 0.001 "
                       "OR s.discount < 0 OR s.discount >= s.total_amount")
                .toInt(),
            0);
        QVERIFY(env.scalar("SELECT COUNT(*) FROM sales WHERE discount > 0").toInt() > 0);

        // Stock: one movement per line, at the sale's moment, by its cashier; nothing sold after
        // its expiry; each drug's movements walk down without a gap to today's quantity.
        QCOMPARE(
            env.scalar(
                   "SELECT COUNT(*) FROM sale_items i JOIN sales s ON s.id = i.sale_id "
                   "JOIN drugs d ON d.id = i.drug_id "
                   "WHERE i.created_at <> s.sale_date OR s.sale_date >= d.expiry_date "
                   "OR i.drug_name <> d.name OR i.batch_number <> d.batch_number OR i.unit_price <> "
                   "d.selling_price OR 1 <> (SELECT COUNT(*) FROM stock_movements m WHERE m.drug_id = "
                   "i.drug_id AND m.reason = 'Sale #' || s.id AND m.movement_type = 'OUT' AND m.quantity = "
                   "i.quantity AND m.movement_date = s.sale_date AND m.user_id = s.cashier_id)")
                .toInt(),
            0);
        // Every movement moves the stock by its own figure, by the stock manager unless it is a sale
        // or a void's stock coming back (by the approving administrator), and nothing happens after now.
        QCOMPARE(
            env.scalar(
                   "SELECT COUNT(*) FROM stock_movements WHERE new_stock < 0 OR movement_date > ? OR "
                   "new_stock <> previous_stock + CASE movement_type WHEN 'OUT' THEN -quantity ELSE quantity "
                   "END OR (movement_type <> 'OUT' AND user_id <> CASE WHEN reason LIKE 'Void of Sale #%' "
                   "THEN (SELECT id FROM users WHERE username = 'admin') ELSE 3 END)",
                   {now})
                .toInt(),
            0);
        // Each batch's card, in date order, starts from nothing, has no gap and ends on today's stock.
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM stock_movements m WHERE m.previous_stock <> COALESCE("
                            "(SELECT p.new_stock FROM stock_movements p WHERE p.drug_id = m.drug_id AND "
                            "(p.movement_date < m.movement_date OR (p.movement_date = m.movement_date AND "
                            "p.id < m.id)) "
                            "ORDER BY p.movement_date DESC, p.id DESC LIMIT 1), 0)")
                     .toInt(),
                 0);

        // A few voids and returns of the last two weeks, each with its activity row and stock back in.
        const qint64 voids =
            env.scalar("SELECT COUNT(*) FROM activity_logs WHERE action = 'Void Sale'").toLongLong();
        const qint64 returns =
            env.scalar("SELECT COUNT(*) FROM activity_logs WHERE action = 'Return Sale'").toLongLong();
        QVERIFY2(voids >= 2 && returns >= 2,
                 qPrintable(QStringLiteral("%1 voids, %2 returns").arg(voids).arg(returns)));
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM sales WHERE is_cancelled = 1").toLongLong(),
                 voids + returns);
        QCOMPARE(
            env.scalar(
                   "SELECT COUNT(*) FROM sales s WHERE s.is_cancelled = 1 AND 1 <> (SELECT COUNT(*) FROM "
                   "activity_logs a WHERE a.module = 'Sales' AND a.details LIKE 'Sale #' || s.id || ' (%')")
                .toInt(),
            0);
        QCOMPARE(
            env.scalar(
                   "SELECT COUNT(*) FROM stock_movements m WHERE m.reason LIKE 'Void of Sale #%' AND NOT "
                   "EXISTS "
                   "(SELECT 1 FROM sales s WHERE s.is_cancelled = 1 AND m.reason = 'Void of Sale #' || s.id)")
                .toInt(),
            0);
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM sales WHERE sale_date < ? AND is_cancelled = 1",
                            {now.addDays(-15)})
                     .toInt(),
                 0);
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM drugs d WHERE d.quantity < 0 OR d.quantity <> COALESCE("
                            "(SELECT m.new_stock FROM stock_movements m WHERE m.drug_id = d.id "
                            "ORDER BY m.movement_date DESC, m.id DESC LIMIT 1), 0)")
                     .toInt(),
                 0);
        // A best seller's card tells its whole story: opening stock, deliveries, sales, and it agrees.
        const qint64 amoxil = env.scalar("SELECT id FROM drugs WHERE batch_number = 'AMX-2401'").toLongLong();
        const StockCard card = TestEnvironment::wait(StockQueries(env.db()).getStockCard(amoxil));
        QCOMPARE(card.lines.first().movement.reason, std::optional<QString>("Opening stock"));
        QVERIFY(std::any_of(card.lines.begin(), card.lines.end(), [](const MovementLine& l) {
            return l.movement.reason.value_or(QString()).startsWith("Delivery ");
        }));
        QVERIFY(stockCardGaps(card).isEmpty());
        QCOMPARE(stockAgreement(card).kind, StockAgreement::Kind::Agrees);
        // The latest delivery brought a fresh batch of it.
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM drugs WHERE name = 'Amoxicillin 500mg'").toInt(), 2);
    }

    void sameDaySamePharmacy()
    {
        const QString digest = QStringLiteral(
            "SELECT (SELECT group_concat(name || batch_number || quantity || expiry_date, '|') FROM drugs) "
            "|| "
            "(SELECT group_concat(receipt_number || final_amount || payment_method, '|') FROM sales)");
        FixedClock clock(QDateTime(QDate(2026, 5, 4), QTime(16, 0)));
        QStringList digests;
        for (int run = 0; run < 2; ++run) {
            TestEnvironment env;
            env.seed();
            Demo::fill(env.db());
            digests << env.scalar(digest).toString();
        }
        QVERIFY(!digests[0].isEmpty());
        QCOMPARE(digests[1], digests[0]);
    }

    void writesANewInstallation()
    {
        TestEnvironment env; // its documents folder does not exist yet
        const CommandResult r = runCommand(env.documentsDir());
        QCOMPARE(r.status, 0);
        QVERIFY(r.err.isEmpty());
        // The catalogue's 300 batches and the two fresh ones of the latest delivery.
        QVERIFY2(r.out.contains(QStringLiteral("Drugs: 302")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("Deliveries: ")), qPrintable(r.out));
        // How to sign in: a password from the environment is named by its variable, never printed;
        // one made for the demo is printed, this once.
        const InitialPasswords initial = TestEnvironment::initialPasswords();
        QVERIFY2(r.out.contains(
                     QStringLiteral("admin (Admin): the password you set in QUORVEL_INITIAL_ADMIN_PASSWORD")),
                 qPrintable(r.out));
        QVERIFY(!r.out.contains(initial.admin));
        QVERIFY(r.out.contains(QStringLiteral("cashier (Cashier): password ") + initial.cashier));
        QVERIFY(
            r.out.contains(QStringLiteral("stockmanager (Stock Manager): password ") + initial.stockManager));

        // An ordinary installation: the next start opens it, the seeded cashier signs in and
        // finds the sales made under that account.
        env.seed();
        env.signInAs(QStringLiteral("cashier"));
        QVERIFY(env.scalar("SELECT COUNT(*) FROM sales WHERE cashier_id = ?", {env.auth().currentUser()->id})
                    .toInt() > 0);
    }

    void refusesAndLeavesTheFileAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("one sale") << "sale"
                                  << "already holds sales";
        QTest::newRow("not a database") << "garbage"
                                        << "No demo data was written";
    }

    void refusesAndLeavesTheFileAlone()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        TestEnvironment env;
        if (kind == QLatin1String("sale")) {
            env.seed();
            env.exec(
                "INSERT INTO sales (receipt_number, total_amount, discount, final_amount, payment_method, "
                "cashier_id, sale_date) VALUES ('RCP1', 500, 0, 500, 'Cash', 2, 1)");
            QVERIFY_THROWS_EXCEPTION(Demo::AlreadyInUse, Demo::fill(env.db()));
            QCOMPARE(env.count("drugs"), 0);
        } else {
            QDir().mkpath(env.documentsDir());
            QFile file(env.databaseFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("a spreadsheet, not a database\n").repeated(200));
        }
        const QByteArray before = fileBytes(env.databaseFile());
        QVERIFY(!before.isEmpty());

        const CommandResult r = runCommand(env.documentsDir());
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QCOMPARE(fileBytes(env.databaseFile()), before);
    }
};

QTEST_GUILESS_MAIN(DemoDataTest)
#include "demo_data_test.moc"
