// A till whose connection to the server is cut at random moments while it sells: every sale it
// reported stored is there once, every sale it reported failed is absent, and sending the same
// sale again after an unknown outcome never stores it twice. Runs in the suite's server run only.
#include "database/app_database.h"
#include "database/operations_corrections.h"
#include "database/operations_sales.h"
#include "database/operations_stock.h"
#include "database/sales_activity.h"
#include "database/stock_rules.h"
#include "services/sale_corrections.h"
#include "support/cutting_proxy.h"
#include "support/drug_fixtures.h"
#include "support/sale_fixtures.h"
#include "support/test_environment.h"

#include <QTest>
#include <QUrl>
#include <random>

namespace {

enum class Reported { Stored, Failed, Unknown };

struct Attempt {
    Reported reported;
    QString text;
};

// What the till reports of one write.
template <class Write> Attempt attempt(Write write)
{
    try {
        TestEnvironment::wait(write());
        return {Reported::Stored, {}};
    } catch (const OutcomeUnknown& unknown) {
        return {Reported::Unknown, unknown.text()};
    } catch (const AlreadyVoided& done) {
        return {Reported::Stored, done.text()}; // a void sent again finds it done
    } catch (const DatabaseError& failure) {
        return {Reported::Failed, failure.text()};
    }
}

} // namespace

class LostServerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!ServerSchema::wanted())
            QSKIP("runs in the server run (QUORVEL_TEST_SERVER=1)");
    }

    // 500 sales, each sent again as the counter sends it (the same draft, its receipt number kept)
    // until the till reports it stored, every fourth sale voided, one unit of another fourth
    // returned and a delivery after every fifth, each sent again until reported done; after each report the
    // server is read on a connection of its own.
    void everySaleIsStoredOnceWhateverTheConnectionDoes()
    {
        TestEnvironment env;
        env.seed();
        const qint64 stock = 1'000'000;
        const Drug drug =
            DrugFixtures::addDrug(env, {.name = QStringLiteral("Paracetamol"), .quantity = stock});
        const qint64 cashier = SaleFixtures::userId(env, QStringLiteral("cashier"));
        const qint64 admin = SaleFixtures::userId(env, QStringLiteral("admin"));

        // A cut within the first 150 pieces of every connection: its making, a sale's statements and
        // their answers, a COMMIT and the answer to it, the reading of what a lost one did.
        std::mt19937 random(20270104);
        std::uniform_int_distribution<int> pieces(1, 150);
        const QUrl server(env.serverUrl());
        CuttingProxy proxy(server.host(), server.port(5432), [&] { return pieces(random); });
        QUrl throughProxy = server;
        throughProxy.setHost(QStringLiteral("127.0.0.1"));
        throughProxy.setPort(proxy.port());
        AppDatabase till(AppDatabase::openServer(throughProxy.toString(QUrl::FullyEncoded)));

        const int sales = 500;
        qint64 sold = 0;
        qint64 delivered = 0;
        int storedDespiteACut = 0;
        for (int i = 0; i < sales; ++i) {
            const QString customer = QStringLiteral("Customer %1").arg(i);
            const qint64 quantity = 1 + i % 3;
            SaleDraft draft =
                SaleFixtures::draftOf(env, {.lines = {{.drugId = drug.id, .quantity = quantity}},
                                            .cashierId = cashier,
                                            .customerName = customer});
            auto storedRows = [&] {
                return env
                    .scalar(QStringLiteral("SELECT COUNT(*) FROM sales WHERE customer_name = ?"), {customer})
                    .toLongLong();
            };
            for (int tries = 1;; ++tries) {
                QVERIFY2(tries <= 50, qPrintable(customer + QStringLiteral(": never settled")));
                const int cutsBefore = proxy.cuts();
                const Attempt outcome = attempt([&] { return recordSale(till, draft); });
                if (outcome.reported == Reported::Stored) {
                    QCOMPARE(storedRows(), 1);
                    if (proxy.cuts() > cutsBefore)
                        ++storedDespiteACut;
                    break;
                }
                if (outcome.reported == Reported::Failed)
                    QVERIFY2(storedRows() == 0, qPrintable(customer + QStringLiteral(": ") + outcome.text));
                draft.repeatsAttempt = true; // the cart stays and is sent again, as it is
            }
            sold += quantity;
            if (i % 5 == 4) {
                const DeliveryDraft delivery{QStringLiteral("INV-%1").arg(i),
                                             {{.drugId = drug.id, .quantity = 10}}};
                auto deliveryRows = [&] {
                    return env
                        .scalar(QStringLiteral("SELECT COUNT(*) FROM stock_movements WHERE reason = ?"),
                                {StockRules::Reason::delivery(delivery.reference)})
                        .toLongLong();
                };
                const auto tries = std::make_shared<Ops::TrailEnd>(); // one delivery, sent until settled
                for (int tried = 1;; ++tried) {
                    QVERIFY2(tried <= 50, qPrintable(delivery.reference + QStringLiteral(": never settled")));
                    const Attempt outcome =
                        attempt([&] { return receiveDelivery(till, delivery, admin, tries); });
                    if (outcome.reported == Reported::Stored) {
                        QCOMPARE(deliveryRows(), 1);
                        break;
                    }
                    if (outcome.reported == Reported::Failed)
                        QVERIFY2(deliveryRows() == 0,
                                 qPrintable(delivery.reference + QStringLiteral(": ") + outcome.text));
                }
                delivered += delivery.lines[0].quantity;
            }
            // Every fourth sale voided, and every fourth but two has one unit returned (the rest kept
            // as a new sale of the same customer).
            const bool voids = i % 4 == 3;
            if (!voids && i % 4 != 1)
                continue;
            const qint64 saleId =
                env.scalar(QStringLiteral("SELECT id FROM sales WHERE customer_name = ?"), {customer})
                    .toLongLong();
            const qint64 itemId =
                env.scalar(QStringLiteral("SELECT id FROM sale_items WHERE sale_id = ?"), {saleId})
                    .toLongLong();
            auto correctionRows = [&] {
                return env
                    .scalar(QStringLiteral(
                                "SELECT COUNT(*) FROM activity_logs WHERE action = ? AND details LIKE ?"),
                            {voids ? SalesActivity::voidSale : SalesActivity::returnSale,
                             QStringLiteral("Sale #%1 %").arg(saleId)})
                    .toLongLong();
            };
            bool anUnknownTry = false;
            for (int tries = 1;; ++tries) {
                QVERIFY2(tries <= 50,
                         qPrintable(customer + QStringLiteral(": the correction never settled")));
                const Attempt outcome =
                    voids ? attempt([&] {
                        return SaleCorrections::voidSale(till, saleId, QStringLiteral("Wrong drug"),
                                                         Approval::bySignedInUser(admin));
                    })
                          : attempt([&] {
                                return SaleCorrections::returnItems(till, saleId, {{itemId, 1}},
                                                                    QStringLiteral("Wrong strength"),
                                                                    Approval::bySignedInUser(admin));
                            });
                if (outcome.reported == Reported::Stored) {
                    QCOMPARE(correctionRows(), 1);
                    break;
                }
                // A try after one whose outcome stayed unknown may fail to reach the server while
                // that one was stored; the sale's own state keeps the correction from a second time.
                if (outcome.reported == Reported::Failed)
                    QVERIFY2(anUnknownTry ? correctionRows() <= 1 : correctionRows() == 0,
                             qPrintable(customer + QStringLiteral(": ") + outcome.text));
                if (outcome.reported == Reported::Unknown)
                    anUnknownTry = true;
            }
            sold -= voids ? quantity : 1;
        }
        QCOMPARE(env
                     .scalar(QStringLiteral(
                         "SELECT COUNT(DISTINCT customer_name) - COUNT(*) FROM sales WHERE is_cancelled = 0"))
                     .toLongLong(),
                 0);
        QCOMPARE(
            env.scalar(QStringLiteral("SELECT quantity FROM drugs WHERE id = ?"), {drug.id}).toLongLong(),
            stock - sold + delivered);
        QCOMPARE(
            env
                .scalar(QStringLiteral(
                    "SELECT COALESCE(SUM(i.quantity), 0) FROM sale_items i JOIN sales s ON s.id = i.sale_id "
                    "WHERE s.is_cancelled = 0"))
                .toLongLong(),
            sold);
        // The cuts reached the moment that matters: a COMMIT done whose answer was lost.
        QVERIFY(storedDespiteACut > 0);
    }
};

QTEST_GUILESS_MAIN(LostServerTest)
#include "lost_server_test.moc"
