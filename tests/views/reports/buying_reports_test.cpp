// The buying reports of the period as those who buy see them: purchases by supplier, expiry losses
// at cost and stock-out days, each in its table and in both exports.
#include "config/app_theme.h"
#include "database/operations_orders.h"
#include "database/operations_stock.h"
#include "support/document_readers.h"
#include "support/drug_fixtures.h"
#include "support/test_environment.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "views/navigator.h"
#include "views/reports/buying_report_view.h"
#include "views/reports/report_section.h"
#include "views/reports/report_table_view.h"
#include "views/reports/reports_screen.h"
#include "views/routes.h"
#include "widgets/message_bar.h"

#include <QDir>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using Kind = BuyingReportView::Kind;

Q_DECLARE_METATYPE(Kind)

class BuyingReportsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppTheme::lightTheme(); }

    void eachReportShowsAndExportsItsRows_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QStringList>("firstRow");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("pdfTitle");
        const QString today = Fmt::date(Clock::today(), Fmt::Pattern::Date);
        QTest::newRow("purchases") << Kind::Purchases
                                   << QStringList{"Abacus Pharma", "1", "20", "UGX 20,000", "UGX 0", "UGX 0"}
                                   << "Purchases"
                                   << "Purchases by Supplier";
        QTest::newRow("expiry losses")
            << Kind::ExpiryLosses
            << QStringList{today, "Panadol", "B-Panado", "Acme Supplies", "8", "UGX 250", "UGX 2,000"}
            << "Expiry Losses"
            << "Expiry Losses (at cost)";
        // Amoxil had none until its delivery today, Panadol none since its write-off.
        QTest::newRow("stock-outs") << Kind::StockOuts << QStringList{"Amoxil", "1", "1", today, "20"}
                                    << "Stock-outs"
                                    << "Stock-out Days";
    }
    void eachReportShowsAndExportsItsRows()
    {
        QFETCH(Kind, kind);
        QFETCH(QStringList, firstRow);
        QFETCH(QString, sheet);
        QFETCH(QString, pdfTitle);
        TestEnvironment env;
        env.seed();
        const qint64 user = TestEnvironment::wait(env.db().getUserByUsername("stockmanager"))->id;
        Supplier abacus;
        abacus.name = "Abacus Pharma";
        const qint64 abacusId = TestEnvironment::wait(saveSupplier(env.db(), abacus));
        const Drug amoxil = DrugFixtures::addDrug(env, {.name = "Amoxil", .quantity = 0});
        const Drug panadol = DrugFixtures::addDrug(
            env, {.name = "Panadol", .quantity = 8, .expiry = Clock::now().addDays(-2), .buyingPrice = 250});
        TestEnvironment::wait(receiveDelivery(env.db(), {"D-1", {{amoxil.id, 20}}, abacusId}, user));
        TestEnvironment::wait(writeOffExpired(env.db(), {panadol.id}, user));

        env.signInAs("stockmanager");
        Navigator navigator(&Routes::createScreen);
        navigator.resize(1280, 800);
        navigator.replace(Routes::reports);
        navigator.show();
        auto* screen = qobject_cast<ReportsScreen*>(navigator.currentScreen());
        QVERIFY(screen);
        BuyingReportView* view = nullptr;
        for (BuyingReportView* candidate : screen->findChildren<BuyingReportView*>())
            if (candidate->kind() == kind)
                view = candidate;
        QVERIFY(view);
        screen->tabs()->setCurrentWidget(view);
        QTRY_VERIFY(!view->isLoading() && view->table()->reportModel()->rowCount() > 0);
        QCOMPARE(view->table()->reportModel()->rowTexts(0), firstRow);

        const QString path = QDir(env.root()).filePath("report.xlsx");
        env.dialogs().setNextFileName(path);
        MessageBar::clearLast();
        view->section()->excelButton()->click();
        QTRY_COMPARE(MessageBar::lastText(), "Report saved to " + path);
        const QList<Readers::XlsxSheet> sheets = Readers::readXlsx(path);
        QCOMPARE(sheets.size(), 2); // the reports' empty "Sheet1", then the report
        QCOMPARE(sheets[1].name, sheet);
        QCOMPARE(sheets[1].rows[1].value(0).value.toString(), firstRow.first());

        view->section()->pdfButton()->click();
        QTRY_COMPARE(env.printer().jobs.size(), 1);
        const QString text = Readers::pdfText(env.printer().jobs[0].pdf);
        QVERIFY2(Readers::inOrder(text, {pdfTitle, firstRow.first()}), qPrintable(text));
    }
};

QTEST_MAIN(BuyingReportsTest)
#include "buying_reports_test.moc"
