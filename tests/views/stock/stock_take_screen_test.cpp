// The stock take through the real window: counts typed down the "Counted" column, kept through a
// restart of the screen and of the database connection, then posted with the variance sheet read
// back from both exports.
#include "config/app_theme.h"
#include "database/operations_sales.h"
#include "support/document_readers.h"
#include "support/drug_fixtures.h"
#include "support/test_environment.h"
#include "util/clock.h"
#include "views/my_app.h"
#include "views/navigator.h"
#include "views/routes.h"
#include "views/stock_take/stock_take_model.h"
#include "views/stock_take/stock_take_page.h"
#include "views/stock_take/stock_take_post_dialog.h"
#include "views/stock_take/stock_take_screen.h"
#include "views/stock_take/stock_take_table.h"
#include "widgets/message_bar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using DrugFixtures::addDrug;

namespace {

// The cells that hold something, as text.
QStringList texts(const QList<Readers::XlsxCellValue>& row)
{
    QStringList out;
    for (const Readers::XlsxCellValue& cell : row) {
        if (!cell.value.toString().isEmpty())
            out << cell.value.toString();
    }
    return out;
}

} // namespace

class StockTakeScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<MyApp> m_window;

    StockTakePage* open()
    {
        m_window = std::make_unique<MyApp>(Routes::stockTake);
        m_window->resize(1280, 800);
        m_window->show();
        m_window->activateWindow();
        StockTakePage* page = nullptr;
        static_cast<void>(QTest::qWaitFor([&] {
            auto* screen = qobject_cast<StockTakeScreen*>(m_window->navigator()->currentScreen());
            page = screen ? screen->page() : nullptr;
            return page && page->model()->hasDrugs() && page->model()->hasCounts() &&
                   page->categoryField()->count() > 1;
        }));
        return page;
    }

    // Each key goes where the focus is then: the first one of a count opens the cell's editor.
    static void type(const QString& text)
    {
        for (const QChar ch : text)
            QTest::keyClicks(QApplication::focusWidget(), QString(ch));
    }
    // The item delegate commits an edit closed by Enter through a queued call: let it arrive, as
    // it does between a person's keystrokes.
    static void press(Qt::Key key)
    {
        QTest::keyClick(QApplication::focusWidget(), key);
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase() { AppTheme::lightTheme(); }
    void init()
    {
        MessageBar::clearLast();
        m_env = std::make_unique<TestEnvironment>();
        m_env->seed();
        m_env->signInAs(QStringLiteral("stockmanager"));
    }
    void cleanup()
    {
        m_window.reset();
        m_env.reset();
    }

    // A pack scanned into the search goes to its batch's count (the batch a GS1 code names, else
    // the first of its barcode), ready to type; a code the catalogue lacks is named.
    void aScannedPackGoesToItsCount_data()
    {
        QTest::addColumn<QString>("scan");
        QTest::addColumn<QString>("batch"); // empty: refused
        QTest::addColumn<QString>("message");
        QTest::newRow("barcode") << "9506000134352"
                                 << "B-Coarte"
                                 << "";
        // As at the counter: the GTIN at another length, the scanner's symbology identifier before it.
        QTest::newRow("its GTIN-14") << "09506000134352"
                                     << "B-Coarte"
                                     << "";
        QTest::newRow("with the symbology identifier") << "]E09506000134352"
                                                       << "B-Coarte"
                                                       << "";
        QTest::newRow("GS1 pack naming the second batch") << "(01)09506000134352(10)LATE"
                                                          << "LATE"
                                                          << "";
        QTest::newRow("unknown") << "6001234500094"
                                 << ""
                                 << "Barcode 6001234500094 is not in the catalogue";
    }
    void aScannedPackGoesToItsCount()
    {
        QFETCH(QString, scan);
        QFETCH(QString, batch);
        QFETCH(QString, message);
        addDrug(*m_env, {.name = "Amoxil", .quantity = 30});
        addDrug(*m_env, {.name = "Coartem", .quantity = 12, .barcode = QStringLiteral("9506000134352")});
        const Drug late =
            addDrug(*m_env, {.name = "Coartem", .quantity = 4, .barcode = QStringLiteral("9506000134352")});
        m_env->exec("UPDATE drugs SET batch_number = 'LATE' WHERE id = ?", {late.id});
        StockTakePage* page = open();
        page->searchField()->setFocus();
        QTest::keyClicks(page->searchField(), scan);
        QTest::keyClick(page->searchField(), Qt::Key_Return);
        if (batch.isEmpty()) {
            QCOMPARE(MessageBar::lastText(), message);
            QCOMPARE(QApplication::focusWidget(), page->searchField());
            QCOMPARE(page->searchField()->selectedText(), scan);
            return;
        }
        QTRY_COMPARE(QApplication::focusWidget(), page->table());
        const QModelIndex current = page->table()->currentIndex();
        QCOMPARE(current.column(), int(StockTakeModel::Counted));
        QCOMPARE(page->model()->drugAt(current.row()).batchNumber, batch);
        QCOMPARE(page->model()->rowCount(), 2); // the drug's two batches
        type(QStringLiteral("11"));
        press(Qt::Key_Return);
        QTRY_VERIFY(page->pendingSaves() == 0);
        QCOMPARE(page->model()->countOf(page->model()->drugAt(current.row()).id)->counted, 11);
    }

    // A blind count hides what the shelf should hold, so that the counter counts what is there;
    // the count sheet prints the batches of the shelf with room to write the counts, without the
    // expected stock when counting blind.
    void aBlindCountAndItsCountSheet()
    {
        addDrug(*m_env, {.name = "Amoxil", .quantity = 30});
        addDrug(*m_env, {.name = "Augmentin", .quantity = 20});
        addDrug(*m_env, {.name = "Panadol", .quantity = 57, .categoryId = 2});
        StockTakePage* page = open();
        QCheckBox* blind = page->blindCountField();
        QCOMPARE(blind->accessibleName(), blind->text());
        auto hidden = [page] {
            QList<int> out;
            for (int column = 0; column < StockTakeModel::ColumnCount; ++column)
                if (page->table()->isColumnHidden(column))
                    out << column;
            return out;
        };
        QCOMPARE(hidden(), QList<int>{});
        page->categoryField()->setCurrentIndex(
            page->categoryField()->findText(QStringLiteral("Antibiotics")));
        QTest::mouseClick(page->countSheetButton(), Qt::LeftButton);
        QTRY_COMPARE(m_env->printer().jobs.size(), 1);
        QCOMPARE(m_env->printer().jobs[0].name,
                 QStringLiteral("CountSheet_") + Clock::today().toString(QStringLiteral("yyyyMMdd")));
        QString sheet = Readers::pdfText(m_env->printer().jobs[0].pdf);
        QVERIFY2(
            Readers::inOrder(sheet, {"Stock Take Count Sheet", "Drug Name", "Batch", "Expiry", "Expected",
                                     "Counted", "Amoxil", "B-Amoxil", "30", "Augmentin", "20"}),
            qPrintable(sheet));
        QVERIFY(!sheet.contains(QStringLiteral("Panadol"))); // another shelf

        blind->click();
        QCOMPARE(hidden(), (QList<int>{StockTakeModel::InStock, StockTakeModel::Variance,
                                       StockTakeModel::VarianceValue}));
        QVERIFY(!page->progressText().contains(QStringLiteral("differ")));
        QTest::mouseClick(page->countSheetButton(), Qt::LeftButton);
        QTRY_COMPARE(m_env->printer().jobs.size(), 2);
        sheet = Readers::pdfText(m_env->printer().jobs[1].pdf);
        QVERIFY2(Readers::inOrder(sheet, {"Drug Name", "Batch", "Expiry", "Counted", "Amoxil"}),
                 qPrintable(sheet));
        QVERIFY(!sheet.contains(QStringLiteral("Expected")));
        QVERIFY(!sheet.contains(QStringLiteral(" 30")));
        blind->click();
        QCOMPARE(hidden(), QList<int>{});
    }

    void countsSurviveARestartAndArePosted()
    {
        const Drug a = addDrug(*m_env, {.name = "Amoxil", .quantity = 30, .buyingPrice = 200});
        const Drug b = addDrug(*m_env, {.name = "Augmentin", .quantity = 20, .buyingPrice = 500});
        const Drug c = addDrug(*m_env, {.name = "Azithro", .quantity = 8, .buyingPrice = 100});
        const Drug other = addDrug(*m_env, {.name = "Panadol", .quantity = 50, .categoryId = 2});

        StockTakePage* page = open();
        QVERIFY(page);
        QCOMPARE(page->progressText(), QStringLiteral("0 of 4 batches counted · 0 differ"));
        // The category narrows the rows to the shelf being counted.
        page->categoryField()->setCurrentIndex(
            page->categoryField()->findText(QStringLiteral("Antibiotics")));
        QCOMPARE(page->model()->rowCount(), 3);
        page->table()->setFocus();
        QCOMPARE(page->table()->currentIndex(), page->model()->index(0, StockTakeModel::Counted));

        // Figures typed down the column, Enter moving on; a word is refused with a message.
        type(QStringLiteral("30"));
        press(Qt::Key_Return);
        type(QStringLiteral("lots"));
        press(Qt::Key_Return);
        QCOMPARE(MessageBar::lastText(),
                 QStringLiteral("Augmentin (batch B-Augmen): Enter a whole number of units"));
        QCOMPARE(page->table()->currentIndex().row(), 2);
        press(Qt::Key_Up);
        type(QStringLiteral("17"));
        press(Qt::Key_Return);
        QTRY_VERIFY(page->pendingSaves() == 0);
        QCOMPARE(page->progressText(), QStringLiteral("2 of 4 batches counted · 1 differ"));

        // Closing the screen and reopening the file loses nothing.
        m_window.reset();
        TestEnvironment::wait(m_env->db().withConnectionClosed([](const QString&) {}));
        page = open();
        QCOMPARE(page->progressText(), QStringLiteral("2 of 4 batches counted · 1 differ"));
        QCOMPARE(page->model()
                     ->data(page->model()->index(page->model()->rowOf(b.id), StockTakeModel::Variance))
                     .toString(),
                 QStringLiteral("-3"));
        const int row = page->model()->rowOf(c.id);
        page->table()->setCurrentIndex(page->model()->index(row, StockTakeModel::Counted));
        page->table()->setFocus();
        type(QStringLiteral("11"));
        press(Qt::Key_Return);
        QTRY_VERIFY(page->pendingSaves() == 0);

        // The counts in progress as a variance sheet.
        const QString path = QDir(m_env->root()).filePath(QStringLiteral("variance.xlsx"));
        m_env->dialogs().setNextFileName(path);
        QTest::mouseClick(page->excelButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(MessageBar::lastText() == QStringLiteral("Report saved to ") + path, 10000);
        const QList<Readers::XlsxSheet> sheets = Readers::readXlsx(path);
        QCOMPARE(sheets.value(1).name, QStringLiteral("Stock Take"));
        QCOMPARE(sheets[1].rows.size(), 5);
        QCOMPARE(texts(sheets[1].rows[0]), (QStringList{"Drug Name", "Batch", "Expected", "Counted",
                                                        "Variance", "Buying Price", "Variance Value (UGX)"}));
        QCOMPARE(texts(sheets[1].rows[2]),
                 (QStringList{"Augmentin", "B-Augmen", "20", "17", "-3", "500", "-1500"}));
        QCOMPARE(texts(sheets[1].rows[4]), (QStringList{"Total", "58", "58", "0", "-1200"}));

        // Two units of the short batch are sold before posting: they stay sold.
        SaleDraft sale;
        sale.sale = SalesCompanion{.receiptNumber = "RCP1",
                                   .totalAmount = 1500.0,
                                   .finalAmount = 1500.0,
                                   .paymentMethod = "Cash",
                                   .cashierId = 2};
        sale.items = {SaleItemsCompanion{.drugId = b.id,
                                         .drugName = b.name,
                                         .batchNumber = b.batchNumber,
                                         .quantity = 2,
                                         .unitPrice = 750.0,
                                         .totalPrice = 1500.0}};
        TestEnvironment::wait(recordSale(m_env->db(), sale));

        QTest::mouseClick(page->postButton(), Qt::LeftButton);
        QTRY_VERIFY(page->postDialog() && page->postDialog()->isVisible());
        StockTakePostDialog* post = page->postDialog();
        QVERIFY2(post->summaryText().contains(QStringLiteral("Batches that differ: 2")),
                 qPrintable(post->summaryText()));
        QTest::mouseClick(post->postButton(), Qt::LeftButton);
        QTRY_VERIFY(post->isPosted());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Counts posted: 2 adjustments"));

        QCOMPARE(m_env->scalar("SELECT quantity FROM drugs WHERE id = ?", {a.id}).toLongLong(), 30);
        QCOMPARE(m_env->scalar("SELECT quantity FROM drugs WHERE id = ?", {b.id}).toLongLong(), 15);
        QCOMPARE(m_env->scalar("SELECT quantity FROM drugs WHERE id = ?", {c.id}).toLongLong(), 11);
        QCOMPARE(m_env->scalar("SELECT quantity FROM drugs WHERE id = ?", {other.id}).toLongLong(), 50);
        const QString reason =
            QStringLiteral("Stock take ") + Clock::today().toString(QStringLiteral("dd/MM/yyyy"));
        QCOMPARE(
            m_env
                ->scalar("SELECT group_concat(drug_id || ':' || quantity || ':' || previous_stock || '>' || "
                         "new_stock, ',') FROM (SELECT * FROM stock_movements WHERE reason = ? ORDER BY id)",
                         {reason})
                .toString(),
            QStringLiteral("%1:-3:18>15,%2:3:8>11").arg(b.id).arg(c.id));
        QTRY_VERIFY(page->progressText() == QStringLiteral("0 of 4 batches counted · 0 differ"));

        // The posted sheet as a PDF.
        QTest::mouseClick(post->pdfButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!m_env->printer().jobs.isEmpty(), 10000);
        QCOMPARE(m_env->printer().jobs.first().name,
                 QStringLiteral("StockTake_") + Clock::today().toString(QStringLiteral("yyyyMMdd")));
        const QString text = Readers::pdfText(m_env->printer().jobs.first().pdf);
        QString missing;
        QVERIFY2(Readers::inOrder(text,
                                  {"Stock Take Variance", "Posted:", "Amoxil", "Augmentin", "-3",
                                   "UGX -1,500", "Azithro", "+3", "Total", "UGX -1,200"},
                                  &missing),
                 qPrintable(missing + "\n" + text));
    }
};

QTEST_MAIN(StockTakeScreenTest)
#include "stock_take_screen_test.moc"
