// Fiscal receipts at the counter, against the stand-in of EFRIS: a VAT-registered pharmacy's sale
// stores each line's VAT, its receipt shows the tax summary, and the fiscal document number,
// verification code and QR code that the service gave (the QR read back off the printed page by
// zbarimg), or "Fiscal receipt pending" when the service is away, which a copy printed later fills
// in. A pharmacy that is not VAT-registered keeps the receipts it always had.
#include "database/operations_fiscal.h"
#include "database/sales_history_queries.h"
#include "database/tax_rules.h"
#include "documents/stored_receipts.h"
#include "services/app_context.h"
#include "services/fiscal_service.h"
#include "services/receipt_printer.h"
#include "services/settings_service.h"
#include "support/document_readers.h"
#include "support/efris_stand_in.h"
#include "support/test_environment.h"
#include "util/clock.h"
#include "views/navigator.h"
#include "views/routes.h"
#include "views/sales/checkout_panel.h"
#include "views/sales/drug_search_model.h"
#include "views/sales/sales_screen.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Inserts a drug with 50 in stock and a buying price of half the selling price, and returns its
// id. The batch number comes from the name, so "Nivea Lotion" gets NIV-B1. The row uses category
// 1, so the seed has to run first.
qint64 addDrug(TestEnvironment& env, const QString& name, double price, const QVariant& taxCategory)
{
    env.exec("INSERT INTO drugs (name, category_id, batch_number, buying_price, selling_price, quantity, "
             "expiry_date, supplier, tax_category_id) VALUES (?, 1, ?, ?, ?, 50, 1900000000, 'Acme', ?)",
             {name, QString(name.left(3).toUpper() + QStringLiteral("-B1")), price / 2, price, taxCategory});
    // The row just inserted has the highest id, so MAX(id) finds it as long as nothing else adds a
    // drug in between.
    return env.scalar("SELECT MAX(id) FROM drugs").toLongLong();
}

// Writes a whole file in one go. The QFile closes as it goes out of scope, so the bytes are on
// disk when the caller goes on. A failed QVERIFY returns from this helper only; the test that
// called it is marked as failed but runs on.
void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class FiscalReceiptTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { m_till = EfrisCrypto::RsaKey::generate(); }
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_env->seed();
        m_env->signInAs(QStringLiteral("cashier"));
        m_service = std::make_unique<EfrisStandIn>(m_till);
        m_lotion = addDrug(*m_env, "Nivea Lotion", 5900, 1); // Standard (18%)
        m_amoxil = addDrug(*m_env, "Amoxil 500", 3000, 3);   // Exempt
    }
    // The window goes first because its screens use the environment. The service goes last, so its
    // address stays up while the environment and its sending queue shut down.
    void cleanup()
    {
        m_nav.reset();
        m_env.reset();
        m_service.reset();
    }

    void aVatRegisteredSalePrintsItsFiscalReceipt()
    {
        registerForVat();
        sell({"Nivea", "Nivea", "Amox"}, "740");
        // The receipt may be held back until the service answers, so the print job is polled for
        // up to a minute.
        QTRY_COMPARE_WITH_TIMEOUT(m_env->printer().jobs.size(), 1, 60000);
        const QString receipt = m_env->scalar("SELECT receipt_number FROM sales").toString();
        const QList<EfrisStandIn::Document> issued = m_service->documentsOf(receipt);
        // One sale must reach the service as exactly one document. The stored lines are then read
        // in id order, with the two lotions as a single line.
        QCOMPARE(issued.size(), 1);

        // Each line keeps its category, rate, share of the discount and VAT.
        QCOMPARE(
            m_env
                ->scalar("SELECT GROUP_CONCAT(tax_category_id || ':' || tax_rate || ':' || discount_share || "
                         "':' || tax_amount, ' ') FROM (SELECT * FROM sale_items ORDER BY id)")
                .toString(),
            QStringLiteral("1:0.18:590.0:1710.0 3:0.0:150.0:0.0"));
        // Prices include VAT: 11,800 - 590 = 11,210, which is 9,500 net at 18% plus 1,710 VAT. The
        // exempt line adds nothing, so the document's tax equals the lotion's.
        QCOMPARE(issued[0].tax, 1710.0);

        const QByteArray pdf = m_env->printer().jobs[0].pdf;
        const QString text = Readers::pdfText(pdf);
        QString missing;
        // The texts are searched for in sequence, so a figure in the wrong place fails too. The
        // failure message gives the first missing text and the whole page.
        QVERIFY2(Readers::inOrder(text,
                                  {"Total:", "UGX 14,060", "Tax Summary", "Standard (18%), net UGX 9,500",
                                   "VAT UGX 1,710", "Exempt, net UGX 2,850", "VAT UGX 0", "Total VAT",
                                   "UGX 1,710", "Fiscal Document Number: " + issued[0].fiscalNumber,
                                   "Verification Code: " + issued[0].verificationCode},
                                  &missing),
                 qPrintable(missing + QStringLiteral(" missing from\n") + text));
        QCOMPARE(Readers::qrCodes(pdf), QStringList{issued[0].qrText});
        // The page is saved as a picture only when the variable names a folder, so an ordinary run
        // leaves nothing behind.
        if (const QByteArray folder = qgetenv("QUORVEL_EXPORT_PREVIEW"); !folder.isEmpty())
            Readers::pdfToPng(pdf, QString::fromLocal8Bit(folder) + QStringLiteral("/fiscal_receipt"), 100);
    }

    void whenTheServiceIsAwayTheReceiptIsPendingAndACopyShowsItLater()
    {
        registerForVat();
        // The service has to be down before the sale, or the first attempt could succeed and the
        // receipt would not be pending.
        m_service->setDown(true);
        // This comes after registerForVat, which sets the wait to a minute. With 300 ms the till
        // soon gives up and prints without the fiscal number.
        m_env->context().fiscal().setReceiptWaitMs(300);
        sell({"Amox"}, "0");
        QTRY_COMPARE_WITH_TIMEOUT(m_env->printer().jobs.size(), 1, 60000);
        const QByteArray pending = m_env->printer().jobs[0].pdf;
        QVERIFY(Readers::pdfText(pending).contains(QLatin1String("Fiscal receipt pending")));
        QVERIFY(!Readers::pdfText(pending).contains(QLatin1String("Fiscal Document Number")));
        QVERIFY(Readers::qrCodes(pending).isEmpty());

        // The service comes back; the queue sends the receipt; a copy shows what came back.
        const qint64 saleId = m_env->scalar("SELECT id FROM sales").toLongLong();
        m_service->setDown(false);
        // A failed attempt may have set a later time for the next one. Clearing it makes the
        // document due now, and the queue is woken only after that, with the service already back.
        m_env->exec("UPDATE fiscal_documents SET next_attempt_at = NULL");
        m_env->context().fiscal().queue().wake();
        QTRY_COMPARE_WITH_TIMEOUT(m_env->scalar("SELECT status FROM fiscal_documents").toString(),
                                  QStringLiteral("sent"), 60000);
        const std::optional<SaleDetails> details =
            TestEnvironment::wait(SalesHistoryQueries(m_env->db()).getDetails(saleId));
        // The VAT details are read after the status has turned to "sent", so they hold the number
        // and code that the service returned.
        const SaleVat vat = TestEnvironment::wait(FiscalQueries(m_env->db()).saleVat(saleId));
        const QByteArray copy =
            ReceiptPrinter::document(StoredReceipts::copyOf(*details, Clock::now(), vat))->pdfBytes();
        const EfrisStandIn::Document issued = m_service->documents().value(0);
        QVERIFY(Readers::pdfText(copy).contains("Fiscal Document Number: " + issued.fiscalNumber));
        QVERIFY(Readers::pdfText(copy).contains(QLatin1String("COPY")));
        QCOMPARE(Readers::qrCodes(copy), QStringList{issued.qrText});
    }

    // A pharmacy that is not VAT-registered: no VAT on the lines, nothing queued, the receipt as it was.
    void withoutVatTheReceiptIsWhatItWas()
    {
        // registerForVat is not called here, so the settings stay as seeded and the test does not
        // start the queue.
        sell({"Nivea", "Amox"}, "0");
        QTRY_COMPARE(m_env->printer().jobs.size(), 1);
        QCOMPARE(m_env->count("fiscal_documents"), 0);
        // Both columns must be NULL, not zero. An exempt line in a VAT-registered pharmacy stores
        // 0.0, so NULL is what tells the two cases apart.
        QCOMPARE(m_env
                     ->scalar("SELECT COUNT(*) FROM sale_items WHERE tax_category_id IS NOT NULL OR "
                              "tax_amount IS NOT NULL")
                     .toInt(),
                 0);
        const QString text = Readers::pdfText(m_env->printer().jobs[0].pdf);
        for (const char* line : {"Tax Summary", "VAT", "Fiscal"})
            QVERIFY2(!text.contains(QLatin1String(line)), line);
        QVERIFY(Readers::qrCodes(m_env->printer().jobs[0].pdf).isEmpty());
        QCOMPARE(m_service->calls(QStringLiteral("T101")), 0);
    }

private:
    // Puts everything in place for fiscal receipts: settings, the till's key, the authority's
    // certificate file, and last the queue, so that its first send already finds them all.
    void registerForVat()
    {
        AppContext& context = m_env->context();
        CompanySettings company = context.settings().company();
        company.tin = EfrisStandIn::tin;
        FiscalSettings fiscal;
        fiscal.vatRegistered = true;
        fiscal.deviceNumber = EfrisStandIn::deviceNo;
        fiscal.service = QStringLiteral("custom");
        fiscal.customAddress = m_service->address();
        // The four groups of settings are saved together, so the system and receipt groups are
        // passed back as they stand.
        context.settings().save(company, context.settings().system(), context.settings().receipt(), fiscal);
        // The folder and the key file in it are deleted when this method returns, so the key has
        // to be imported before then.
        QTemporaryDir dir;
        const QString keyFile = dir.filePath(QStringLiteral("till.pem"));
        write(keyFile, m_till.privatePem());
        FiscalKeys& keys = context.fiscal().keys();
        keys.importClientKey(keyFile, {});
        // QFile does not create missing folders, so the one for the authority's file is made
        // before writing.
        QDir().mkpath(QFileInfo(keys.authorityPath()).absolutePath());
        write(keys.authorityPath(), m_service->authorityPem());
        context.fiscal().setReceiptWaitMs(60000);
        context.fiscal().queue().start();
    }

    // Makes a sale through the real screen, one unit for each search text, so naming a drug twice
    // sells two of it. It returns straight after the click on Complete; callers poll for the
    // printed receipt.
    void sell(const QList<const char*>& searches, const char* discount)
    {
        m_nav = std::make_unique<Navigator>(Routes::createScreen);
        m_nav->resize(1280, 800);
        m_nav->replace(Routes::sales);
        m_nav->show();
        QApplication::setActiveWindow(m_nav.get());
        auto* screen = qobject_cast<SalesScreen*>(m_nav->currentScreen());
        // The drug list loads in the background, and a search typed before it arrives would find
        // nothing.
        QVERIFY(QTest::qWaitFor([screen] { return screen->searchModel()->hasDrugs(); }));
        for (const char* search : searches) {
            screen->searchField()->setText(QString::fromLatin1(search));
            // Enter is pressed only once the search has a result to add.
            QTRY_VERIFY(screen->searchModel()->rowCount() > 0);
            QTest::keyClick(screen->searchField(), Qt::Key_Return);
        }
        screen->checkoutPanel()->discountField()->setText(QString::fromLatin1(discount));
        screen->checkoutPanel()->completeButton()->click();
    }

    EfrisCrypto::RsaKey m_till;
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<EfrisStandIn> m_service;
    std::unique_ptr<Navigator> m_nav;
    qint64 m_lotion = 0;
    qint64 m_amoxil = 0;
};

// Supplies main() with a QApplication, which the widgets need. The .moc file is included below
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(FiscalReceiptTest)
#include "fiscal_receipt_test.moc"
