// A drug bought by the box and sold by the strip, through the real window: the cashier scans the
// box's barcode, changes the line to strips with the unit key, completes the sale; the receipt
// reads the packs and the file holds base units.
#include "e2e/window_driver.h"
#include "services/settings_service.h"
#include "services/startup.h"
#include "support/document_readers.h"
#include "support/test_environment.h"
#include "util/clock.h"
#include "views/sales/drug_search_model.h"
#include "views/sales/sales_screen.h"

#include <QTest>

namespace {

using namespace WindowDriving;

const QString amoxil = QStringLiteral("Amoxil 500mg");
const QString boxBarcode = QStringLiteral("6009876543219");

// 300 tablets at UGX 500, in strips of 10 at UGX 4,500 and boxes of 100 at UGX 40,000.
void stockAmoxil(TestEnvironment& env)
{
    env.exec("INSERT INTO drugs (name, category_id, batch_number, buying_price, selling_price, quantity, "
             "expiry_date, supplier, unit, barcode, pack1_name, pack1_size, pack1_barcode, pack1_price, "
             "pack2_name, pack2_size, pack2_barcode, pack2_price) VALUES (?, 1, 'AMX-1', 400, 500, 300, ?, "
             "'Acme', 'tablet', '6009876543226', 'strip', 10, '6009876543202', 4500, 'box', 100, ?, 40000)",
             {amoxil, Clock::now().addYears(2).toSecsSinceEpoch(), boxBarcode});
}

} // namespace

#define TILL_VERIFY(condition, what) QVERIFY2(condition, qPrintable(QStringLiteral(what) + till.missing))

class PackSaleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aBoxScannedIsSoldAsStrips()
    {
        TestEnvironment env;
        env.seed();
        stockAmoxil(env);
        // The counter's roll printer, straight without a preview.
        ReceiptSettings roll = SettingsService::defaultReceipt();
        roll.paper = ReceiptPaper::Roll80;
        roll.printWithoutPreview = true;
        env.context().settings().save(SettingsService::defaultCompany(), SettingsService::defaultSystem(),
                                      roll);
        MyApp app;
        app.resize(1280, 800);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        Driver till(app);
        TILL_VERIFY(till.signIn(QStringLiteral("cashier"), TestEnvironment::initialPasswords().cashier,
                                QStringLiteral("Kelmo Cashier")),
                    "the dashboard greets the cashier");
        TILL_VERIFY(till.go(QStringLiteral("Sales"), QStringLiteral("Point of Sale")),
                    "the point of sale opens");

        // The scanner types the box's code and Enter, once the counter has the catalogue.
        auto* search = till.find<QLineEdit>(QStringLiteral("Search drugs by name, barcode, or batch..."));
        TILL_VERIFY(search, "the search field is shown");
        auto* screen = app.findChild<SalesScreen*>();
        QVERIFY(screen && QTest::qWaitFor([screen] { return screen->searchModel()->hasDrugs(); }));
        QTest::mouseClick(search, Qt::LeftButton, {}, search->rect().center());
        QTest::keyClicks(search, boxBarcode);
        QTest::keyClick(search, Qt::Key_Return);
        TILL_VERIFY(till.find(QStringLiteral("1 box (100 tab) x UGX 40,000 = UGX 40,000")),
                    "the scan adds one box");

        // From the search field Up reaches the line; U steps box -> tablet -> strip, the price with it.
        QTest::keyClick(search, Qt::Key_Up);
        QWidget* line = till.find(amoxil, nullptr, true);
        TILL_VERIFY(line && QTest::qWaitFor([line] { return line->hasFocus(); }), "the line has the focus");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_U);
        TILL_VERIFY(till.find(QStringLiteral("1 tab x UGX 500 = UGX 500")), "U takes the line to tablets");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_U);
        TILL_VERIFY(till.find(QStringLiteral("1 strip (10 tab) x UGX 4,500 = UGX 4,500")),
                    "U again takes it to strips");
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        TILL_VERIFY(till.find(QStringLiteral("2 strips (20 tab) x UGX 4,500 = UGX 9,000")),
                    "two strips typed");
        TILL_VERIFY(till.find(QStringLiteral("Total Amount: UGX 9,000")), "the total is two strips");

        TILL_VERIFY(till.click(QStringLiteral("Complete Sale")), "sale completed");
        TILL_VERIFY(QTest::qWaitFor([&] { return env.printer().jobs.size() == 1; }),
                    "the receipt is printed");
        const QString receipt = Readers::pdfText(env.printer().jobs.first().pdf).simplified();
        QVERIFY2(receipt.contains(QStringLiteral("2 strips (20 tab) x UGX 4,500 UGX 9,000")),
                 qPrintable(receipt));
        TILL_VERIFY(till.messageShown(QStringLiteral("Sale completed successfully!")),
                    "the sale is confirmed");

        // The file holds base units: the line is 20 tablets at the strip's share, the shelf 280.
        const auto item = [&](const char* column) {
            return env.scalar(QStringLiteral("SELECT %1 FROM sale_items").arg(QLatin1String(column)))
                .toString();
        };
        QCOMPARE((QStringList{item("quantity"), item("unit_price"), item("total_price"), item("unit"),
                              item("pack_name"), item("pack_size")}),
                 (QStringList{"20", "450", "9000", "tablet", "strip", "10"}));
        QCOMPARE(env.scalar("SELECT quantity FROM drugs").toLongLong(), 280);
        QCOMPARE(env.scalar("SELECT quantity FROM stock_movements WHERE movement_type = 'OUT'").toLongLong(),
                 20);
    }
};

QTEST_MAIN(PackSaleTest)
#include "pack_sale_test.moc"
