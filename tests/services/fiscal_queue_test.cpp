// The fiscal queue against the stand-in of EFRIS: a sale never waits for the service, and the
// service never holds two documents for one sale, whether it is down, slow or up, or the till dies
// between sending and saving the answer. A void raises one credit note; a refused document waits
// for someone; the day's receipts are reconciled with the service's.
#include "database/operations_corrections.h"
#include "database/tax_schema.h"
#include "services/fiscal_queue.h"
#include "support/drug_fixtures.h"
#include "support/fiscal_fixtures.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>
#include <csignal>

using namespace FiscalFixtures;
namespace Status = TaxSchema::Status;

namespace {

QString statusOf(TestEnvironment& env, const QString& reference)
{
    return env.scalar(QStringLiteral("SELECT status FROM fiscal_documents WHERE reference = ?"), {reference})
        .toString();
}

} // namespace

class FiscalQueueTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void everySaleIsFiscalisedOnceWhetherTheServiceIsDownSlowOrUp();
    void aCrashAfterSendingNeverMakesASecondDocument();
    void aVoidRaisesOneCreditNoteAfterItsReceipt();
    void stockChangesReachTheServiceBeforeTheSale();
    void aRefusedDocumentWaitsForSomeoneToSendItAgain();
    void theReceiptComesInTimeOrIsPending();
    void theDaysReceiptsAreReconciled();

private:
    std::unique_ptr<FiscalQueue> queue(int timeoutMs = 10000);
    Sale sell(double discount = 0);

    EfrisCrypto::RsaKey m_till;
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<EfrisStandIn> m_service;
    Drug m_lotion; // 18%
    Drug m_amoxil; // exempt
};

void FiscalQueueTest::initTestCase()
{
    m_till = EfrisCrypto::RsaKey::generate();
}

void FiscalQueueTest::init()
{
    Clock::setFixed(QDateTime::currentDateTime());
    m_env = std::make_unique<TestEnvironment>();
    m_env->seed();
    m_service = std::make_unique<EfrisStandIn>(m_till);
    m_lotion = DrugFixtures::addDrug(*m_env, {.name = QStringLiteral("Nivea Lotion"), .quantity = 40});
    m_amoxil = DrugFixtures::addDrug(*m_env, {.name = QStringLiteral("Amoxil 500"), .quantity = 60});
    setCategory(*m_env, m_lotion.id, Tax::Treatment::Standard);
    setCategory(*m_env, m_amoxil.id, Tax::Treatment::Exempt);
}

void FiscalQueueTest::cleanup()
{
    m_service.reset();
    m_env.reset();
    Clock::setFixed(std::nullopt);
}

std::unique_ptr<FiscalQueue> FiscalQueueTest::queue(int timeoutMs)
{
    return std::make_unique<FiscalQueue>(
        m_env->db(), [this, timeoutMs] { return deviceFor(*m_service, m_till, timeoutMs); },
        FiscalQueue::Timing{60, 30, 600, 120});
}

Sale FiscalQueueTest::sell(double discount)
{
    return recordTaxedSale(*m_env,
                           {.lines = {{m_lotion.id, 2, 5900}, {m_amoxil.id, 1, 3000}}, .discount = discount});
}

void FiscalQueueTest::everySaleIsFiscalisedOnceWhetherTheServiceIsDownSlowOrUp()
{
    auto fiscal = queue(2000);
    m_service->setDown(true);
    QList<Sale> sales{sell(740), sell(), sell(100)};
    FiscalQueue::Pass pass = fiscal->runPass();
    QCOMPARE(pass.waiting, 1); // the first finds the service away; the others are not tried in vain
    QCOMPARE(pass.issued, 0);
    for (const Sale& sale : sales) {
        QCOMPARE(statusOf(*m_env, sale.receiptNumber), Status::pending);
        const QString error =
            m_env
                ->scalar(QStringLiteral("SELECT last_error FROM fiscal_documents WHERE reference = ?"),
                         {sale.receiptNumber})
                .toString();
        QVERIFY2(error.contains(QLatin1String("cannot be reached")), qPrintable(error));
    }
    pass = fiscal->runPass();
    QCOMPARE(pass.waiting + pass.issued, 0); // none due again yet: the service is given time

    // Slow to answer anything: nothing is issued, nothing is lost.
    m_service->setDown(false);
    m_service->setAnswerDelayMs(8000);
    Clock::setFixed(Clock::now().addSecs(11 * 60));
    pass = fiscal->runPass();
    QCOMPARE(pass.waiting, 1);
    QVERIFY(m_service->documents().isEmpty());

    // Slow to answer uploads: the service issues the first receipt, but its answer comes after the
    // till gave up (a loaded machine may give up earlier on the way, hence the rounds).
    m_service->setAnswerDelayMs(8000, QStringLiteral("T109"));
    for (int round = 0; round < 5 && m_service->documents().isEmpty(); ++round) {
        Clock::setFixed(Clock::now().addSecs(11 * 60));
        QCOMPARE(fiscal->runPass().issued, 0);
    }
    QCOMPARE(m_service->documentsOf(sales[0].receiptNumber).size(), 1);
    QCOMPARE(statusOf(*m_env, sales[0].receiptNumber), Status::pending);

    // Up: the first receipt is found by its reference instead of being sent again.
    m_service->setAnswerDelayMs(0);
    for (int round = 0;
         round < 5 && m_env->scalar(QStringLiteral("SELECT COUNT(*) FROM fiscal_documents WHERE "
                                                   "status <> 'sent'"))
                              .toInt() > 0;
         ++round) {
        Clock::setFixed(Clock::now().addSecs(11 * 60));
        fiscal->runPass();
    }
    for (const Sale& sale : sales) {
        const QList<EfrisStandIn::Document> issued = m_service->documentsOf(sale.receiptNumber);
        QCOMPARE(issued.size(), 1);
        QCOMPARE(statusOf(*m_env, sale.receiptNumber), Status::sent);
        QCOMPARE(m_env
                     ->scalar(QStringLiteral(
                                  "SELECT fiscal_number || ' ' || verification_code || ' ' || qr_text FROM "
                                  "fiscal_documents WHERE reference = ?"),
                              {sale.receiptNumber})
                     .toString(),
                 issued[0].fiscalNumber + QLatin1Char(' ') + issued[0].verificationCode + QLatin1Char(' ') +
                     issued[0].qrText);
        QCOMPARE(issued[0].gross, sale.finalAmount);
    }
    QCOMPARE(m_service->documents().size(), 3);
    QCOMPARE(m_service->calls(QStringLiteral("T109")), 3); // the first asked for, never sent twice
    QCOMPARE(m_service->goodsCodes().size(), 2);           // each drug registered once
}

void FiscalQueueTest::aCrashAfterSendingNeverMakesASecondDocument()
{
    const Sale sale = sell(740);
    QTemporaryDir keys;
    const QString authority = keys.filePath(QStringLiteral("authority.pem"));
    const QString key = keys.filePath(QStringLiteral("till.pem"));
    for (const auto& [path, bytes] :
         {std::pair{authority, m_service->authorityPem()}, std::pair{key, m_till.privatePem()}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QProcess till;
    till.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The till dies the moment the service has issued the receipt, before its answer is saved.
    m_service->onDocumentStored(
        [&till](const EfrisStandIn::Document&) { ::kill(pid_t(till.processId()), SIGKILL); });
    till.start(QStringLiteral(FISCAL_PROCESS),
               {m_env->onServer() ? m_env->serverUrl() : m_env->documentsDir(), m_service->address(),
                authority, key, EfrisStandIn::tin, EfrisStandIn::deviceNo});
    QVERIFY(till.waitForFinished(60000));
    QCOMPARE(till.exitStatus(), QProcess::CrashExit);
    m_service->onDocumentStored({});
    QCOMPARE(m_service->documentsOf(sale.receiptNumber).size(), 1);
    QCOMPARE(statusOf(*m_env, sale.receiptNumber), Status::pending);
    QCOMPARE(m_env
                 ->scalar(QStringLiteral("SELECT attempts FROM fiscal_documents WHERE reference = ?"),
                          {sale.receiptNumber})
                 .toInt(),
             1);

    // The next start: once the dead till's hold on the document has run out, the service is asked.
    auto fiscal = queue();
    QCOMPARE(fiscal->runPass().issued, 0); // still held by the dead till
    Clock::setFixed(QDateTime::currentDateTime().addSecs(10 * 60));
    QCOMPARE(fiscal->runPass().issued, 1);
    QCOMPARE(m_service->calls(QStringLiteral("T109")), 1);
    QCOMPARE(m_service->documentsOf(sale.receiptNumber).size(), 1);
    QCOMPARE(m_env
                 ->scalar(QStringLiteral("SELECT fiscal_number FROM fiscal_documents WHERE reference = ?"),
                          {sale.receiptNumber})
                 .toString(),
             m_service->documentsOf(sale.receiptNumber).value(0).fiscalNumber);
}

void FiscalQueueTest::aVoidRaisesOneCreditNoteAfterItsReceipt()
{
    auto fiscal = queue();
    const Sale sale = sell(740);
    const qint64 admin = SaleFixtures::userId(*m_env, QStringLiteral("admin"));
    auto voidIt = [&] {
        return TestEnvironment::wait(m_env->db().transaction([&](Connection& c) {
            return Ops::voidSale(c, sale.id, QStringLiteral("Wrong drug"), admin, Clock::now());
        }));
    };
    voidIt();
    QVERIFY(!failureOf([&] { voidIt(); }).isEmpty()); // voided before: refused, nothing more queued
    QCOMPARE(
        m_env->scalar(QStringLiteral("SELECT COUNT(*) FROM fiscal_documents WHERE sale_id = ?"), {sale.id})
            .toInt(),
        2);

    // The credit note waits for the receipt it cancels, and follows it in the same pass.
    QCOMPARE(fiscal->runPass().issued, 2);
    QCOMPARE(fiscal->runPass().issued, 0);
    const QList<EfrisStandIn::Document> notes =
        m_service->documentsOf(sale.receiptNumber + QStringLiteral("-CN"));
    QCOMPARE(notes.size(), 1);
    QCOMPARE(notes[0].originalNumber, m_service->documentsOf(sale.receiptNumber).value(0).fiscalNumber);
    QCOMPARE(notes[0].gross, -sale.finalAmount);
    QCOMPARE(notes[0].content.value(QStringLiteral("reason")).toString(), QStringLiteral("Wrong drug"));
    QCOMPARE(m_service->calls(QStringLiteral("T110")), 1);

    // A return: the sale's credit note, and the kept items' own receipt.
    const Sale second = sell();
    const ReturnOutcome outcome = TestEnvironment::wait(m_env->db().transaction([&](Connection& c) {
        const QList<SaleItem> items = Ops::getSaleItems(c, second.id);
        return Ops::returnItems(c, second.id, {{items[1].id, 1}}, QStringLiteral("Wrong strength"), admin,
                                Clock::now());
    }));
    QVERIFY(outcome.kept);
    fiscal->runPass();
    QCOMPARE(m_service->documentsOf(second.receiptNumber + QStringLiteral("-CN")).size(), 1);
    QCOMPARE(m_service->documentsOf(outcome.kept->receiptNumber).size(), 1);

    // A pharmacy that is not VAT-registered fiscalises nothing, and voids nothing at the service.
    const Sale plain = SaleFixtures::recordSale(*m_env, {.lines = {{m_amoxil.id, 1, 3000}}});
    TestEnvironment::wait(m_env->db().transaction([&](Connection& c) {
        return Ops::voidSale(c, plain.id, QStringLiteral("Test"), admin, Clock::now());
    }));
    QCOMPARE(
        m_env->scalar(QStringLiteral("SELECT COUNT(*) FROM fiscal_documents WHERE sale_id = ?"), {plain.id})
            .toInt(),
        0);
}

void FiscalQueueTest::stockChangesReachTheServiceBeforeTheSale()
{
    auto fiscal = queue();
    sell();
    QCOMPARE(fiscal->runPass().issued, 1);
    const QList<QJsonObject> opening = m_service->stockChanges();
    QCOMPARE(opening.size(), 2); // each drug's stock when it was registered: 40 and 60 units
    QCOMPARE(opening[0][QStringLiteral("goodsStockInItem")][0][QStringLiteral("quantity")].toString(),
             QStringLiteral("40"));

    // Units written off, and a delivery: reported, in order, before the next sale that names the drug.
    const qint64 admin = SaleFixtures::userId(*m_env, QStringLiteral("admin"));
    const qint64 stock =
        m_env->scalar(QStringLiteral("SELECT quantity FROM drugs WHERE id = ?"), {m_lotion.id}).toLongLong();
    for (const auto& [type, quantity, after] :
         {std::tuple{QStringLiteral("OUT"), 3, stock - 3}, std::tuple{QStringLiteral("IN"), 12, stock + 9}})
        m_env->exec(
            QStringLiteral("INSERT INTO stock_movements (drug_id, movement_type, quantity, previous_stock, "
                           "new_stock, reason, user_id) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {m_lotion.id, type, quantity, after - (type == QLatin1String("IN") ? quantity : -quantity), after,
             type == QLatin1String("IN") ? QStringLiteral("Delivery INV-7") : QStringLiteral("Damaged"),
             admin});
    m_env->exec(QStringLiteral("UPDATE drugs SET quantity = ? WHERE id = ?"), {stock + 9, m_lotion.id});
    recordTaxedSale(*m_env, {.lines = {{m_lotion.id, 1, 5900}}});
    QCOMPARE(fiscal->runPass().issued, 1);
    const QList<QJsonObject> changes = m_service->stockChanges().mid(2);
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes[0][QStringLiteral("goodsStockIn")][QStringLiteral("operationType")].toString(),
             QStringLiteral("102"));
    QCOMPARE(changes[0][QStringLiteral("goodsStockInItem")][0][QStringLiteral("quantity")].toString(),
             QStringLiteral("3"));
    QCOMPARE(changes[1][QStringLiteral("goodsStockIn")][QStringLiteral("operationType")].toString(),
             QStringLiteral("101"));
    QCOMPARE(changes[1][QStringLiteral("goodsStockInItem")][0][QStringLiteral("quantity")].toString(),
             QStringLiteral("12"));
    recordTaxedSale(*m_env, {.lines = {{m_lotion.id, 1, 5900}}});
    fiscal->runPass();
    QCOMPARE(m_service->stockChanges().size(), 4); // nothing reported twice
}

void FiscalQueueTest::aRefusedDocumentWaitsForSomeoneToSendItAgain()
{
    auto fiscal = queue();
    const Sale refused = sell();
    const Sale next = sell();
    // Refused twice: the first time, and once more after the client renews its key.
    m_service->refuseNext(QStringLiteral("T109"), QStringLiteral("2124"),
                          QStringLiteral("Buyer TIN is invalid"), 2);
    const FiscalQueue::Pass pass = fiscal->runPass();
    QCOMPARE(pass.refused, 1);
    QCOMPARE(pass.issued, 1); // the next one is not held up
    QCOMPARE(statusOf(*m_env, refused.receiptNumber), Status::failed);
    QCOMPARE(statusOf(*m_env, next.receiptNumber), Status::sent);
    QCOMPARE(m_env
                 ->scalar(QStringLiteral("SELECT last_error FROM fiscal_documents WHERE reference = ?"),
                          {refused.receiptNumber})
                 .toString(),
             QStringLiteral("Buyer TIN is invalid (EFRIS 2124)"));
    QCOMPARE(fiscal->runPass().issued, 0); // failed stays failed

    const qint64 id = m_env
                          ->scalar(QStringLiteral("SELECT id FROM fiscal_documents WHERE reference = ?"),
                                   {refused.receiptNumber})
                          .toLongLong();
    QVERIFY(TestEnvironment::wait(FiscalQueries(m_env->db()).resend(id)));
    QVERIFY(!TestEnvironment::wait(FiscalQueries(m_env->db()).resend(id))); // pending already
    QCOMPARE(fiscal->runPass().issued, 1);
    QCOMPARE(m_service->documentsOf(refused.receiptNumber).size(), 1);
}

void FiscalQueueTest::theReceiptComesInTimeOrIsPending()
{
    auto fiscal = queue();
    fiscal->start();
    const Sale sale = sell();
    const std::optional<FiscalReceipt> receipt = TestEnvironment::wait(fiscal->receiptWithin(sale.id, 60000));
    QVERIFY(receipt);
    QCOMPARE(receipt->qrText, m_service->documentsOf(sale.receiptNumber).value(0).qrText);
    // Asked again later (a copy), it is there at once.
    QCOMPARE(TestEnvironment::wait(fiscal->receiptWithin(sale.id, 60000)), receipt);

    m_service->setDown(true);
    const Sale later = sell();
    QSignalSpy settled(fiscal.get(), &FiscalQueue::documentSettled);
    QCOMPARE(TestEnvironment::wait(fiscal->receiptWithin(later.id, 300)), std::nullopt);
    QVERIFY(!settled.isEmpty() || settled.wait(10000));
    QCOMPARE(statusOf(*m_env, later.receiptNumber), Status::pending);
}

void FiscalQueueTest::theDaysReceiptsAreReconciled()
{
    auto fiscal = queue();
    sell();
    fiscal->runPass();
    const Sale refused = sell();
    m_service->refuseNext(QStringLiteral("T109"), QStringLiteral("2124"),
                          QStringLiteral("Buyer TIN is invalid"), 2);
    fiscal->runPass();
    const Sale changed = sell();
    fiscal->runPass();
    m_env->exec(QStringLiteral("UPDATE sales SET final_amount = final_amount + 1000 WHERE id = ?"),
                {changed.id});
    // A document issued by another device on this TIN, under a reference this pharmacy never made.
    FiscalDocument stranger;
    stranger.reference = QStringLiteral("OTHER-1");
    stranger.issuedAt = Clock::now();
    stranger.lines = {{QStringLiteral("QP%1").arg(m_amoxil.id, 6, 10, QLatin1Char('0')),
                       QStringLiteral("Amoxil 500"), QStringLiteral("piece"), 1, 3000, 3000, 0,
                       Tax::Treatment::Exempt, 0, 0}};
    stranger.gross = 3000;
    deviceFor(*m_service, m_till)->signSale(stranger);

    const QStringList differences = TestEnvironment::wait(fiscal->reconcile(Clock::today()));
    QCOMPARE(differences,
             (QStringList{
                 QStringLiteral("Receipt %1 is failed here: Buyer TIN is invalid (EFRIS 2124)")
                     .arg(refused.receiptNumber),
                 QStringLiteral("Receipt %1: UGX 15,800 here, UGX 14,800 at the fiscal service")
                     .arg(changed.receiptNumber),
                 QStringLiteral(
                     "The fiscal service holds %1 (reference OTHER-1), which this pharmacy did not record")
                     .arg(m_service->documentsOf(QStringLiteral("OTHER-1")).value(0).fiscalNumber)}));
    QVERIFY(TestEnvironment::wait(fiscal->reconcile(Clock::today().addDays(-1))).isEmpty());
}

QTEST_GUILESS_MAIN(FiscalQueueTest)
#include "fiscal_queue_test.moc"
