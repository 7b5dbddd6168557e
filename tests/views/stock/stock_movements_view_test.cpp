// The "Stock Movements" report: its figures against the rows, its filters, and both exports read
// back.
#include "config/app_theme.h"
#include "support/document_readers.h"
#include "support/drug_fixtures.h"
#include "support/test_environment.h"
#include "util/clock.h"
#include "views/navigator.h"
#include "views/reports/report_section.h"
#include "views/reports/report_table_view.h"
#include "views/reports/reports_screen.h"
#include "views/reports/stock_movements_view.h"
#include "views/reports/summary_card.h"
#include "views/routes.h"
#include "widgets/message_bar.h"

#include <QComboBox>
#include <QDir>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using DrugFixtures::addDrug;

namespace {

QStringList texts(const QList<Readers::XlsxCellValue>& row)
{
    QStringList out;
    for (const Readers::XlsxCellValue& cell : row)
        out << cell.value.toString();
    return out;
}

} // namespace

class StockMovementsViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<Navigator> m_nav;

    StockMovementsView* open(const QString& user)
    {
        m_env->signInAs(user);
        m_nav = std::make_unique<Navigator>(Routes::createScreen);
        m_nav->resize(1280, 800);
        m_nav->replace(Routes::reports);
        m_nav->show();
        auto* screen = qobject_cast<ReportsScreen*>(m_nav->currentScreen());
        for (int i = 0; i < screen->tabs()->count(); ++i) {
            if (auto* view = qobject_cast<StockMovementsView*>(screen->tabs()->widget(i))) {
                if (screen->tabs()->tabText(i) != QStringLiteral("Stock Movements"))
                    return nullptr;
                screen->tabs()->setCurrentIndex(i);
                static_cast<void>(
                    QTest::qWaitFor([&] { return !view->isLoading() && !view->isRefreshing(); }));
                return view;
            }
        }
        return nullptr;
    }

    void move(qint64 drugId, const QString& type, qint64 quantity, qint64 before, qint64 userId,
              const QDateTime& when, const QString& reason)
    {
        m_env->exec("INSERT INTO stock_movements (drug_id, movement_type, quantity, previous_stock, "
                    "new_stock, reason, "
                    "user_id, movement_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                    {drugId, type, quantity, before, before + (type == "OUT" ? -quantity : quantity), reason,
                     userId, when.toSecsSinceEpoch()});
    }

private Q_SLOTS:
    void initTestCase() { AppTheme::lightTheme(); }
    void init()
    {
        MessageBar::clearLast();
        m_env = std::make_unique<TestEnvironment>();
        m_env->seed();
        Clock::setFixed(QDateTime(QDate(2025, 3, 31), QTime(18, 0)));
    }
    void cleanup()
    {
        m_nav.reset();
        m_env.reset();
        Clock::setFixed(std::nullopt);
    }

    void figuresFiltersAndExports()
    {
        const Drug amoxil = addDrug(*m_env, {.name = "Amoxil", .quantity = 0, .buyingPrice = 300});
        const Drug panadol =
            addDrug(*m_env, {.name = "Panadol", .quantity = 0, .categoryId = 2, .buyingPrice = 40});
        const QDateTime day(QDate(2025, 3, 20), QTime(10, 0));
        move(amoxil.id, "IN", 100, 0, 3, day, "Delivery INV-1");
        move(panadol.id, "IN", 500, 0, 3, day.addSecs(60), "Delivery INV-1");
        move(amoxil.id, "OUT", 6, 100, 2, day.addDays(1), "Sale #1");
        move(panadol.id, "OUT", 20, 500, 2, day.addDays(1).addSecs(60), "Sale #1");
        move(amoxil.id, "ADJUSTMENT", -2, 94, 3, day.addDays(2), "Damaged");
        move(amoxil.id, "IN", 50, 0, 3, day.addDays(-60), "Opening stock"); // before the period

        StockMovementsView* view = open(QStringLiteral("cashier"));
        QVERIFY(view);
        const QList<SummaryCard*> cards = view->cards();
        QCOMPARE(cards[0]->value(), QStringLiteral("UGX 50,000"));
        QCOMPARE(cards[0]->caption(), QStringLiteral("600 units in"));
        QCOMPARE(cards[1]->value(), QStringLiteral("UGX 2,600"));
        QCOMPARE(cards[1]->caption(), QStringLiteral("26 units out"));
        QCOMPARE(cards[2]->value(), QStringLiteral("UGX -600"));
        QCOMPARE(cards[2]->caption(), QStringLiteral("-2 units adjusted"));
        QCOMPARE(view->tableNote(), QStringLiteral("5 movements, newest first"));
        QCOMPARE(view->table()->reportModel()->rowTexts(0),
                 (QStringList{"22/03/2025 10:00", "Amoxil", "B-Amoxil", "ADJUSTMENT", "-2", "94", "92",
                              "Damaged", "Ravia Stock Manager"}));

        // Narrowed to the analgesics, and then to one type.
        view->categoryField()->setCurrentIndex(view->categoryField()->findText(QStringLiteral("Analgesics")));
        QTRY_VERIFY(view->report().totals.movements == 2);
        QCOMPARE(cards[0]->caption(), QStringLiteral("500 units in"));
        view->categoryField()->setCurrentIndex(0);
        view->typeField()->setCurrentIndex(view->typeField()->findText(QStringLiteral("OUT")));
        QTRY_VERIFY(view->report().totals.movements == 2 && view->report().totals.unitsIn == 0);
        view->typeField()->setCurrentIndex(0);
        view->userField()->setCurrentIndex(view->userField()->findText(QStringLiteral("Kelmo Cashier")));
        QTRY_VERIFY(view->report().totals.movements == 2 && view->report().totals.unitsOut == 26);
        view->userField()->setCurrentIndex(0);
        QTRY_VERIFY(view->report().totals.movements == 5);

        const QString path = QDir(m_env->root()).filePath(QStringLiteral("movements.xlsx"));
        m_env->dialogs().setNextFileName(path);
        QTest::mouseClick(view->section()->excelButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(MessageBar::lastText() == QStringLiteral("Report saved to ") + path, 10000);
        QCOMPARE(m_env->dialogs().calls.last().proposedName, QStringLiteral("StockMovements_20250331.xlsx"));
        const QList<Readers::XlsxSheet> sheets = Readers::readXlsx(path);
        QCOMPARE(sheets.value(1).name, QStringLiteral("Stock Movements"));
        QCOMPARE(sheets[1].rows.size(), 6);
        QCOMPARE(texts(sheets[1].rows[0]).last(), QStringLiteral("Value (UGX)"));
        QCOMPARE(texts(sheets[1].rows[1]),
                 (QStringList{"20/03/2025 10:00", "Amoxil", "B-Amoxil", "IN", "100", "0", "100",
                              "Delivery INV-1", "Ravia Stock Manager", "30000"}));
        QCOMPARE(texts(sheets[1].rows[4]).mid(3, 2), (QStringList{"OUT", "-20"}));

        QTest::mouseClick(view->section()->pdfButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!m_env->printer().jobs.isEmpty(), 10000);
        QCOMPARE(m_env->printer().jobs.first().name, QStringLiteral("StockMovements_20250331"));
        const QString text = Readers::pdfText(m_env->printer().jobs.first().pdf);
        QString missing;
        QVERIFY2(Readers::inOrder(text,
                                  {"Stock Movements Report", "Period: 01/03/2025 - 31/03/2025",
                                   "Delivery INV-1", "Sale #1", "Damaged", "UGX -600"},
                                  &missing),
                 qPrintable(missing + "\n" + text));
    }
};

QTEST_MAIN(StockMovementsViewTest)
#include "stock_movements_view_test.moc"
