// The reports screen as a user meets it: who sees which tabs, the period chip and the range
// picker reaching every view, and what each view draws from the stored rows.
#include "config/app_theme.h"
#include "services/auth_service.h"
#include "support/report_fixtures.h"
#include "support/test_environment.h"
#include "util/clock.h"
#include "views/navigator.h"
#include "views/reports/activity_logs_view.h"
#include "views/reports/best_sellers_view.h"
#include "views/reports/category_pie_chart.h"
#include "views/reports/date_range_dialog.h"
#include "views/reports/period_chip.h"
#include "views/reports/podium_card.h"
#include "views/reports/profit_bars_chart.h"
#include "views/reports/profit_loss_view.h"
#include "views/reports/report_table_view.h"
#include "views/reports/reports_screen.h"
#include "views/reports/sales_overview_view.h"
#include "views/reports/sales_trend_chart.h"
#include "views/reports/stock_analysis_view.h"
#include "views/reports/summary_card.h"
#include "views/routes.h"
#include "widgets/screen_scaffold.h"

#include <QAbstractItemModelTester>
#include <QCalendarWidget>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QValueAxis>

using ReportFixtures::addDrug;
using ReportFixtures::addItem;
using ReportFixtures::addSale;
using ReportFixtures::at;

namespace {

// Monday 13 January 2025, mid-morning.
const QDateTime now = at(2025, 1, 13, 10, 0);

QStringList tabLabels(const QTabWidget* tabs)
{
    QStringList labels;
    for (int i = 0; i < tabs->count(); ++i)
        labels << tabs->tabBar()->accessibleTabName(i);
    return labels;
}

QStringList cardTexts(QWidget* view)
{
    QStringList texts;
    for (const SummaryCard* card : view->findChild<SummaryCardRow*>()->cards())
        texts << card->caption() + QStringLiteral(": ") + card->value();
    return texts;
}

QList<QStringList> tableRows(const ReportTableView* table)
{
    QList<QStringList> rows;
    for (int r = 0; r < table->reportModel()->rowCount(); ++r)
        rows << table->reportModel()->rowTexts(r);
    return rows;
}

bool settled(const ReportView* view)
{
    return view->hasStarted() && !view->isLoading() && !view->isRefreshing();
}

} // namespace

class ReportsScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<Navigator> m_nav;

    ReportsScreen* open(int width = 1280)
    {
        m_nav = std::make_unique<Navigator>(Routes::createScreen);
        m_nav->resize(width, 800);
        m_nav->replace(Routes::reports);
        m_nav->show();
        auto* screen = qobject_cast<ReportsScreen*>(m_nav->currentScreen());
        if (!screen)
            qFatal("the /reports route builds no ReportsScreen");
        return screen;
    }

    template <class View> View* showTab(ReportsScreen* screen)
    {
        for (int i = 0; i < screen->tabs()->count(); ++i) {
            if (auto* view = qobject_cast<View*>(screen->tabs()->widget(i))) {
                screen->tabs()->setCurrentIndex(i);
                if (!QTest::qWaitFor([&] { return settled(view); }))
                    qWarning("the view did not settle");
                return view;
            }
        }
        return nullptr;
    }

    void choose(ReportsScreen* screen, const QString& menuLabel)
    {
        const auto actions = screen->periodChip()->menu()->actions();
        for (QAction* action : actions) {
            if (action->text() == menuLabel) {
                action->trigger();
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no menu entry ") + menuLabel));
    }

private Q_SLOTS:
    void initTestCase() { AppTheme::lightTheme(); }

    void init()
    {
        Clock::setFixed(now);
        m_env = std::make_unique<TestEnvironment>();
        m_env->seed();
    }

    void cleanup()
    {
        m_nav.reset();
        m_env.reset();
        Clock::setFixed(std::nullopt);
    }

    void tabsPerRole_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<bool>("activityRestricted");
        // Those who buy see what was bought, lost to expiry and out of stock.
        const QStringList buying{"Purchases", "Expiry Losses", "Stock-outs"};
        QTest::newRow("administrator") << "admin"
                                       << QStringList{"Sales Overview", "Profit & Loss", "Stock Analysis",
                                                      "Best Sellers",   "Activity Logs", "Stock Movements"} +
                                              buying
                                       << false;
        const QStringList five{"Sales Overview", "Stock Analysis", "Best Sellers", "Activity Logs",
                               "Stock Movements"};
        QTest::newRow("cashier") << "cashier" << five << true;
        QTest::newRow("stock manager") << "stockmanager" << five + buying << true;
    }
    void tabsPerRole()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, tabs);
        QFETCH(bool, activityRestricted);
        m_env->signInAs(user);
        ReportsScreen* screen = open();
        QVERIFY(!screen->isAccessDenied());
        QCOMPARE(tabLabels(screen->tabs()), tabs);
        QCOMPARE(screen->views().size(), tabs.size());
        QCOMPARE(screen->findChild<ScreenScaffold*>()->title(), QStringLiteral("Reports & Analytics"));
        QCOMPARE(screen->findChild<ScreenScaffold*>()->currentRoute(), QStringLiteral("/reports"));
        QCOMPARE(screen->findChildren<ProfitLossView*>().size(), activityRestricted ? 0 : 1);
        // The label shows "&" as written, not as a keyboard mnemonic.
        QVERIFY(
            !screen->tabs()->tabBar()->tabText(1).remove(QStringLiteral("&&")).contains(QLatin1Char('&')));

        auto* activity = showTab<ActivityLogsView>(screen);
        QVERIFY(activity);
        QCOMPARE(activity->isRestricted(), activityRestricted);
        auto* notice = activity->findChild<QWidget*>(QStringLiteral("restrictedNotice"));
        QCOMPARE(notice != nullptr, activityRestricted);
        QCOMPARE(activity->findChild<ReportTableView*>() == nullptr, activityRestricted);
        if (activityRestricted) {
            QCOMPARE(activity->findChild<QLabel*>(QStringLiteral("restrictedHeading"))->text(),
                     QStringLiteral("Activity Logs"));
            QCOMPARE(activity->findChild<QLabel*>(QStringLiteral("restrictedLine"))->text(),
                     QStringLiteral("This section is restricted to administrators only"));
        }
    }

    void accessPageUntilSomebodySignsIn()
    {
        ReportsScreen* screen = open();
        QVERIFY(screen->isAccessDenied());
        QVERIFY(!screen->findChild<ScreenScaffold*>());
        QVERIFY(!screen->findChild<QTabWidget*>());
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("accessDeniedHeading"))->text(),
                 QStringLiteral("Access Denied"));
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("accessDeniedLine"))->text(),
                 QStringLiteral("You do not have permission to view reports"));

        // The screen follows the session.
        m_env->signInAs(QStringLiteral("admin"));
        QTRY_VERIFY(!screen->isAccessDenied());
        QCOMPARE(screen->tabs()->count(), 9);
        screen->tabs()->setCurrentIndex(3);
        TestEnvironment::wait(m_env->auth().logout());
        QTRY_VERIFY(screen->isAccessDenied());
        m_env->signInAs(QStringLiteral("cashier"));
        QTRY_VERIFY(!screen->isAccessDenied());
        QCOMPARE(screen->tabs()->count(), 5);
        QCOMPARE(screen->tabs()->currentIndex(), 3); // the tab choice outlives the rebuild
    }

    void periodChoicesReachTheViews_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("salesCards");
        QTest::addColumn<QString>("revenue");
        QTest::addColumn<QString>("topSeller");
        QTest::newRow("today") << "Today"
                               << "13 Jan - 13 Jan 2025"
                               << QStringList{"Total Sales: UGX 1,000", "Transactions: 1",
                                              "Average Sale: UGX 1,000"}
                               << "UGX 1,000"
                               << "Amoxil";
        // On a Monday "This Week" starts today at 00:00.
        QTest::newRow("this week on a Monday")
            << "This Week"
            << "13 Jan - 13 Jan 2025"
            << QStringList{"Total Sales: UGX 1,000", "Transactions: 1", "Average Sale: UGX 1,000"}
            << "UGX 1,000"
            << "Amoxil";
        QTest::newRow("this month") << "This Month"
                                    << "01 Jan - 13 Jan 2025"
                                    << QStringList{"Total Sales: UGX 11,000", "Transactions: 3",
                                                   "Average Sale: UGX 3,667"}
                                    << "UGX 11,000"
                                    << "Panadol";
        // In January: the whole of December, its last evening included; the cancelled sale is not.
        QTest::newRow("last month in January")
            << "Last Month"
            << "01 Dec - 31 Dec 2024"
            << QStringList{"Total Sales: UGX 20,000", "Transactions: 2", "Average Sale: UGX 10,000"}
            << "UGX 20,000"
            << "Coartem";
        QTest::newRow("this year") << "This Year"
                                   << "01 Jan - 13 Jan 2025"
                                   << QStringList{"Total Sales: UGX 11,000", "Transactions: 3",
                                                  "Average Sale: UGX 3,667"}
                                   << "UGX 11,000"
                                   << "Panadol";
    }
    void periodChoicesReachTheViews()
    {
        QFETCH(QString, choice);
        QFETCH(QString, label);
        QFETCH(QStringList, salesCards);
        QFETCH(QString, revenue);
        QFETCH(QString, topSeller);
        struct GivenSale {
            QDateTime when;
            double amount;
            QString drug;
            bool cancelled;
        };
        const GivenSale rows[] = {{at(2025, 1, 13, 9), 1000, "Amoxil", false},
                                  {at(2025, 1, 12, 18), 2000, "Panadol", false},
                                  {at(2025, 1, 5, 12), 8000, "Panadol", false},
                                  {at(2024, 12, 31, 18), 4000, "Coartem", false},
                                  {at(2024, 12, 2, 8), 16000, "Coartem", false},
                                  {at(2024, 12, 20), 50000, "Zinc", true},
                                  {at(2024, 11, 30, 23, 59, 59), 32000, "Zinc", false}};
        const qint64 drug = addDrug(*m_env, QStringLiteral("Any"), 1, 0, 100, 50, 10, at(2026, 1, 1));
        for (const GivenSale& row : rows)
            addItem(*m_env, addSale(*m_env, row.when, row.amount, std::nullopt, 0, row.cancelled), drug,
                    row.drug, 1, row.amount);
        m_env->signInAs(QStringLiteral("admin"));
        ReportsScreen* screen = open();
        // Opened on the last 30 days up to now.
        QCOMPARE(screen->periodChip()->label(), QStringLiteral("14 Dec - 13 Jan 2025"));
        auto* sales = showTab<SalesOverviewView>(screen);
        QCOMPARE(cardTexts(sales).value(1), QStringLiteral("Transactions: 4"));

        choose(screen, choice);
        QCOMPARE(screen->periodChip()->label(), label);
        QTRY_VERIFY(settled(sales));
        QCOMPARE(cardTexts(sales), salesCards);

        auto* profit = showTab<ProfitLossView>(screen);
        QCOMPARE(cardTexts(profit).value(0), QStringLiteral("Net Revenue: ") + revenue);
        auto* best = showTab<BestSellersView>(screen);
        QCOMPARE(best->podiumCards().value(0)->drugName(), topSeller);
        // Every view holds the same bounds.
        for (const ReportView* view : screen->views())
            QCOMPARE(view->period(), screen->period());
    }

    void customRangePicker()
    {
        addSale(*m_env, at(2025, 1, 5, 0, 0, 0), 700);
        addSale(*m_env, at(2025, 1, 5, 23, 59, 59), 300);
        addSale(*m_env, at(2025, 1, 6, 0, 0, 0), 5000);
        m_env->signInAs(QStringLiteral("admin"));
        ReportsScreen* screen = open();
        auto* sales = showTab<SalesOverviewView>(screen);
        const ReportPeriod before = screen->period();

        // Cancelling keeps the period and its label.
        choose(screen, QStringLiteral("Custom Range"));
        DateRangeDialog* picker = screen->rangePicker();
        QVERIFY(picker);
        QVERIFY(picker->isModal());
        QCOMPARE(picker->calendar()->minimumDate(), QDate(2020, 1, 1));
        QCOMPARE(picker->calendar()->maximumDate(), QDate(2025, 1, 13));
        QCOMPARE(picker->startDay(), QDate(2024, 12, 14)); // preset to the current period
        QCOMPARE(picker->endDay(), QDate(2025, 1, 13));
        Q_EMIT picker->calendar()->clicked(QDate(2025, 1, 2));
        QTest::mouseClick(picker->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!screen->rangePicker());
        QCOMPARE(screen->period(), before);
        QCOMPARE(screen->periodChip()->label(), QStringLiteral("14 Dec - 13 Jan 2025"));

        // A single day: two clicks on it (or one, then Save) cover that whole day.
        choose(screen, QStringLiteral("Custom Range"));
        picker = screen->rangePicker();
        Q_EMIT picker->calendar()->clicked(QDate(2025, 1, 5));
        QCOMPARE(picker->startDay(), QDate(2025, 1, 5));
        QCOMPARE(picker->endDay(), QDate(2025, 1, 5));
        QTest::mouseClick(picker->saveButton(), Qt::LeftButton);
        QCOMPARE(screen->periodChip()->label(), QStringLiteral("05 Jan - 05 Jan 2025"));
        QCOMPARE(screen->period().start, at(2025, 1, 5));
        QTRY_VERIFY(settled(sales) && sales->summary().count == 2);
        QCOMPARE(cardTexts(sales).value(0), QStringLiteral("Total Sales: UGX 1,000"));

        // Days clicked in reverse order make the same range; days outside the bounds are ignored.
        choose(screen, QStringLiteral("Custom Range"));
        picker = screen->rangePicker();
        Q_EMIT picker->calendar()->clicked(QDate(2025, 1, 10));
        Q_EMIT picker->calendar()->clicked(QDate(2024, 12, 20));
        Q_EMIT picker->calendar()->clicked(QDate(2025, 2, 1));
        QCOMPARE(picker->startDay(), QDate(2024, 12, 20));
        QCOMPARE(picker->endDay(), QDate(2025, 1, 10));
        QTest::mouseClick(picker->saveButton(), Qt::LeftButton);
        QCOMPARE(screen->periodChip()->label(), QStringLiteral("20 Dec - 10 Jan 2025"));
    }

    void progressUntilTheFirstDeliveryThenLive()
    {
        m_env->signInAs(QStringLiteral("admin"));
        ReportsScreen* screen = open();
        auto* sales = qobject_cast<SalesOverviewView*>(screen->tabs()->currentWidget());
        QVERIFY(sales->isLoading());
        QVERIFY(sales->findChild<QWidget*>(QStringLiteral("viewProgress"))->isVisible());
        // The tabs not yet looked at have not read anything.
        for (ReportView* view : screen->views())
            QCOMPARE(view->hasStarted(), view == sales);
        QTRY_VERIFY(settled(sales));
        QCOMPARE(cardTexts(sales).value(1), QStringLiteral("Transactions: 0"));

        // A sale recorded inside the period appears by itself; one after the period end (the
        // moment of the choice) waits for the next choice.
        addSale(*m_env, now.addSecs(-60), 2500);
        QTRY_VERIFY(sales->summary().count == 1);
        QCOMPARE(cardTexts(sales).value(0), QStringLiteral("Total Sales: UGX 2,500"));
        addSale(*m_env, now.addSecs(60), 500);
        addSale(*m_env, now.addSecs(-120), 100); // delivers again, the later sale still outside
        QTRY_VERIFY(sales->summary().count == 2);
        QCOMPARE(cardTexts(sales).value(0), QStringLiteral("Total Sales: UGX 2,600"));
        Clock::setFixed(now.addSecs(120));
        choose(screen, QStringLiteral("Today"));
        QTRY_VERIFY(sales->summary().count == 3);
    }

    void salesOverviewDrawsTheDaysAndTheLatestTen()
    {
        // 25 sales over three days, the first without a customer.
        for (int i = 0; i < 25; ++i)
            addSale(*m_env, at(2025, 1, 3 + i % 3 * 2, 9 + i % 8), 1000.0 * (i + 1),
                    i == 0 ? std::nullopt : std::optional(QStringLiteral("Customer %1").arg(i)), 0, false,
                    i % 2 ? QStringLiteral("Mobile Money") : QStringLiteral("Cash"));
        m_env->signInAs(QStringLiteral("cashier"));
        ReportsScreen* screen = open();
        auto* sales = showTab<SalesOverviewView>(screen);
        QCOMPARE(cardTexts(sales),
                 (QStringList{"Total Sales: UGX 325,000", "Transactions: 25", "Average Sale: UGX 13,000"}));

        const QList<QStringList> rows =
            tableRows(sales->findChild<ReportTableView*>("recentTransactionsTable"));
        QCOMPARE(rows.size(), 10);
        // Newest first by date, though recorded in another order.
        const auto receipt = [&](int nth) {
            return m_env
                ->scalar("SELECT receipt_number FROM sales ORDER BY sale_date DESC, id DESC LIMIT 1 OFFSET ?",
                         {nth})
                .toString();
        };
        QCOMPARE(rows.first(),
                 (QStringList{receipt(0), "07/01/2025 16:00", "Customer 23", "Mobile Money", "UGX 24,000"}));
        QCOMPARE(rows.last().first(), receipt(9));
        QCOMPARE(sales->findChild<ReportTableView*>("recentTransactionsTable")->reportModel()->header(),
                 (QStringList{"Receipt #", "Date & Time", "Customer", "Payment", "Amount"}));

        auto* chart = sales->findChild<SalesTrendChart*>();
        QCOMPARE(chart->points().size(), 3); // 3, 5 and 7 January; the days between get no point
        QCOMPARE(chart->points().first(), QPointF(double(at(2025, 1, 3).toMSecsSinceEpoch()), 117000));
        QCOMPARE(chart->line()->pen().color(), QColor(0xFF2E7D32));
        QCOMPARE(chart->line()->pen().widthF(), 3.0);
        QVERIFY(!chart->line()->pointsVisible());
        QCOMPARE(chart->valueAxis()->labelFormat(), QStringLiteral("%.0fk"));
        QCOMPARE(chart->valueAxis()->max(), 120.0); // thousands: the highest day, 117,000, just under 120k
        QCOMPARE(chart->area()->brush().color(), AppTheme::tint(0xFF2E7D32, 0.10));
    }

    void profitAndLossCardsAndBars()
    {
        const qint64 paracetamol =
            addDrug(*m_env, QStringLiteral("Paracetamol"), 1, 300, 500, 100, 10, at(2026, 1, 1));
        const qint64 gone = addDrug(*m_env, QStringLiteral("Gone"), 1, 400, 900, 100, 10, at(2026, 1, 1));
        // 3 units for 1,500 at a buying price of 300 cost 900; the deleted drug's 1,500 has no known
        // cost and is left out of the profit; the sale's discount of 500 comes off it.
        const qint64 sale = addSale(*m_env, at(2025, 1, 10, 12), 2500, std::nullopt, 500);
        addItem(*m_env, sale, paracetamol, QStringLiteral("Paracetamol"), 3, 1500);
        addItem(*m_env, sale, gone, QStringLiteral("Gone"), 1, 1500);
        m_env->exec("DELETE FROM drugs WHERE id = ?", {gone});
        m_env->signInAs(QStringLiteral("admin"));
        ReportsScreen* screen = open();
        auto* profit = showTab<ProfitLossView>(screen);
        QCOMPARE(cardTexts(profit), (QStringList{"Net Revenue: UGX 2,500", "Total Cost: UGX 900",
                                                 "Net Profit: UGX 100", "Profit Margin: 10.0%"}));
        QCOMPARE(
            profit->statementLines(),
            (QList<QPair<QString, QString>>{{"Revenue:", "UGX 3,000"},
                                            {"Discounts:", "UGX -500"},
                                            {"Net Revenue:", "UGX 2,500"},
                                            {"Cost (at current buying prices):", "UGX 900"},
                                            {"Revenue at unknown cost (drugs since deleted):", "UGX 1,500"},
                                            {"Net Profit:", "UGX 100"},
                                            {"Profit Margin:", "10.0%"}}));
        auto* chart = profit->findChild<ProfitBarsChart*>();
        QCOMPARE(chart->labels(), (QStringList{"Revenue", "Cost", "Profit"}));
        QCOMPARE(chart->heights(), (QList<double>{2500, 900, 100}));
        QCOMPARE(chart->barColor(2), QColor(0xFF2E7D32));

        // A raised buying price turns the past sales into a loss at once.
        m_env->exec("UPDATE drugs SET buying_price = 1200 WHERE id = ?", {paracetamol});
        QTRY_VERIFY(profit->figures().isLoss());
        QCOMPARE(cardTexts(profit), (QStringList{"Net Revenue: UGX 2,500", "Total Cost: UGX 3,600",
                                                 "Net Profit: UGX -2,600", "Profit Margin: -260.0%"}));
        QCOMPARE(profit->findChild<SummaryCardRow*>()->cards().at(2)->accent(), QColor(0xFFF44336));
        QCOMPARE(chart->heights().at(2), 2600.0);
        QCOMPARE(chart->barColor(2), QColor(0xFFF44336));
    }

    void stockAnalysisCardsPieAndCriticalItems()
    {
        // Twelve low-stock drugs (one out of stock), two healthy ones, one expiring, none in the
        // third category, one whose category does not exist.
        for (int i = 1; i <= 12; ++i)
            addDrug(*m_env, QStringLiteral("Low %1").arg(i), i <= 6 ? 1 : 2, 100, 1000, i == 3 ? 0 : 5, 10,
                    at(2026, 1, 1));
        addDrug(*m_env, QStringLiteral("Healthy"), 4, 100, 250, 40, 10, now.addDays(31));
        addDrug(*m_env, QStringLiteral("Expiring"), 4, 100, 250, 40, 10, now.addSecs((30 * 24 + 20) * 3600));
        addDrug(*m_env, QStringLiteral("Orphan"), 99, 100, 250, 40, 10, at(2026, 1, 1));
        m_env->signInAs(QStringLiteral("stockmanager"));
        ReportsScreen* screen = open();
        auto* stock = showTab<StockAnalysisView>(screen);
        QCOMPARE(cardTexts(stock), (QStringList{"Total Items: 15", "Stock Value: UGX 85,000", "Low Stock: 12",
                                                "Expiring Soon: 1"}));

        const QList<QStringList> rows = tableRows(stock->findChild<ReportTableView*>("criticalStockTable"));
        QCOMPARE(rows.size(), 10);
        QCOMPARE(rows.first(), (QStringList{"Low 1", "B-Low", "5", "10", "Low Stock"}));
        QCOMPARE(rows.at(2).last(), QStringLiteral("Out of Stock"));
        const ReportTableModel* model =
            stock->findChild<ReportTableView*>("criticalStockTable")->reportModel();
        QCOMPARE(model->index(0, 4).data(ReportTableModel::BadgeColorRole).value<QColor>(),
                 QColor(0xFFFF9800));
        QCOMPARE(model->index(2, 4).data(ReportTableModel::BadgeColorRole).value<QColor>(),
                 QColor(0xFFF44336));

        auto* pie = stock->findChild<CategoryPieChart*>();
        QTRY_VERIFY(pie->isVisible());
        QCOMPARE(pie->legendEntries().size(), 10); // every seeded category, drugs or not
        QPieSeries* series = pie->series();
        QCOMPARE(series->count(), 3); // no section for the empty categories
        QCOMPARE(series->slices().at(0)->value(), 6.0);
        QCOMPARE(series->slices().at(0)->label(), QStringLiteral("40.0%")); // of all 15, the orphan included
        QCOMPARE(series->slices().at(0)->color(), QColor(0xFF2E7D32));
        QCOMPARE(series->slices().at(1)->color(), QColor(0xFF1976D2));
        QCOMPARE(series->slices().at(2)->label(), QStringLiteral("13.3%"));
        QCOMPARE(series->slices().at(2)->color(), QColor(0xFFF44336)); // the fourth category's colour
        QCOMPARE(series->slices().at(0)->labelColor(), QColor(Qt::white));
        QVERIFY(series->slices().at(0)->labelFont().bold());
        QVERIFY(series->holeSize() > 0);
        QCOMPARE(series->holeSize() / series->pieSize(), 0.4);
    }

    void bestSellersPodiumAndRanking()
    {
        // 25 names; two rows named alike make one entry.
        const qint64 drug = addDrug(*m_env, QStringLiteral("Any"), 1, 0, 100, 50, 10, at(2026, 1, 1));
        const qint64 sale = addSale(*m_env, at(2025, 1, 10, 12), 1);
        for (int i = 1; i <= 25; ++i)
            addItem(*m_env, sale, drug, QStringLiteral("Drug %1").arg(i, 2, 10, QLatin1Char('0')), i,
                    100.0 * i);
        addItem(*m_env, sale, drug, QStringLiteral("Drug 01"), 50, 5000); // 51 units, 5,100
        m_env->signInAs(QStringLiteral("cashier"));
        ReportsScreen* screen = open();
        auto* best = showTab<BestSellersView>(screen);
        QCOMPARE(best->ranking().size(), 25);

        const QList<PodiumCard*> podium = best->podiumCards();
        QCOMPARE(podium.size(), 3);
        QCOMPARE(podium[0]->title(), QStringLiteral("🥇 Top Seller"));
        QCOMPARE(podium[0]->drugName(), QStringLiteral("Drug 01"));
        QCOMPARE(podium[0]->revenue(), QStringLiteral("UGX 5,100"));
        QCOMPARE(podium[0]->color(), QColor(0xFFFF9800));
        QCOMPARE(podium[1]->title(), QStringLiteral("🥈 Runner Up"));
        QCOMPARE(podium[1]->color(), QColor(0xFF9E9E9E));
        QCOMPARE(podium[2]->title(), QStringLiteral("🥉 Third Place"));
        QCOMPARE(podium[2]->color(), QColor(205, 127, 50));
        QCOMPARE(podium[0]->width(), podium[2]->width());

        auto* table = best->findChild<ReportTableView*>("bestSellersTable");
        const QList<QStringList> rows = tableRows(table);
        QCOMPARE(rows.size(), 20);
        // Total revenue 37,500 over all 25 entries.
        QCOMPARE(rows.first(), (QStringList{"1", "Drug 01", "51", "UGX 5,100", "13.6%"}));
        QCOMPARE(rows.at(1), (QStringList{"2", "Drug 25", "25", "UGX 2,500", "6.7%"}));
        const ReportTableModel* model = table->reportModel();
        QCOMPARE(model->index(2, 0).data(ReportTableModel::BadgeRole).toInt(),
                 int(ReportTableCell::Badge::Circle));
        QCOMPARE(model->index(3, 0).data(ReportTableModel::BadgeRole).toInt(),
                 int(ReportTableCell::Badge::None));

        // Two drugs sold: two cards, each half the row.
        m_env->exec("DELETE FROM sale_items WHERE drug_name NOT IN ('Drug 01', 'Drug 02')");
        QTRY_VERIFY(best->podiumCards().size() == 2);
        QVERIFY(QTest::qWaitFor([&] {
            const int half = (best->findChild<QWidget*>("podium")->width() - 16) / 2;
            return qAbs(best->podiumCards()[0]->width() - half) <= 1 &&
                   qAbs(best->podiumCards()[1]->width() - half) <= 1;
        }));

        // Nothing sold: no podium, an empty table.
        m_env->exec("DELETE FROM sale_items WHERE id > 0");
        QTRY_VERIFY(best->ranking().isEmpty());
        QVERIFY(best->findChild<QWidget*>("podium")->isHidden());
        QCOMPARE(table->reportModel()->rowCount(), 0);
    }

    void activityShowsTheNewestFiftyWithTheirUsers()
    {
        for (int i = 1; i <= 80; ++i)
            m_env->exec("INSERT INTO activity_logs (user_id, action, module, details, timestamp) VALUES (?, "
                        "?, ?, ?, ?)",
                        {i == 80 ? 999 : 1 + i % 3, QStringLiteral("Action %1").arg(i),
                         i % 2 ? QStringLiteral("Settings") : QStringLiteral("users"),
                         i == 79 ? QVariant()
                                 : (i == 78 ? QVariant(QString()) : QVariant(QStringLiteral("d%1").arg(i))),
                         toEpochSeconds(at(2024, 1, 5, 14, 32).addSecs(-3600LL * (80 - i)))});
        m_env->exec("UPDATE users SET is_active = 0 WHERE username = 'stockmanager'");
        m_env->signInAs(QStringLiteral("admin")); // adds the newest row, by the admin
        ReportsScreen* screen = open();
        auto* activity = showTab<ActivityLogsView>(screen);
        auto* table = activity->findChild<ReportTableView*>("activityLogsTable");
        QAbstractItemModelTester tester(table->reportModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QList<QStringList> rows = tableRows(table);
        QCOMPARE(rows.size(), 50);
        QCOMPARE(rows.at(0).mid(1, 3), (QStringList{"admin", "Login", "Authentication"}));
        QCOMPARE(rows.at(1), (QStringList{"05/01 14:32", "Unknown", "Action 80", "users", "d80"}));
        QCOMPARE(rows.at(2).last(), QStringLiteral("-"));
        QCOMPARE(rows.at(3).last(), QString());
        QCOMPARE(rows.last().at(2), QStringLiteral("Action 32"));   // the newest 50 of 81
        QCOMPARE(rows.at(4).at(1), QStringLiteral("stockmanager")); // deactivated, still named
        const ReportTableModel* model = table->reportModel();
        QCOMPARE(model->index(0, 3).data(ReportTableModel::BadgeColorRole).value<QColor>(),
                 QColor(0xFFFF9800));
        QCOMPARE(model->index(1, 3).data(ReportTableModel::BadgeColorRole).value<QColor>(),
                 QColor(0xFF9E9E9E));
        QCOMPARE(model->index(2, 3).data(ReportTableModel::BadgeColorRole).value<QColor>(),
                 QColor(0xFF9E9E9E));
    }

    void narrowWindowKeepsEveryFigureWhole()
    {
        const qint64 drug = addDrug(*m_env, QStringLiteral("Any"), 1, 0, 100, 50, 10, at(2026, 1, 1));
        addItem(*m_env, addSale(*m_env, at(2025, 1, 10, 12), 123456789), drug, QStringLiteral("Any"), 1,
                123456789);
        m_env->signInAs(QStringLiteral("admin"));
        ReportsScreen* screen = open(700);
        auto* scaffold = screen->findChild<ScreenScaffold*>();
        QTRY_VERIFY(scaffold->isNarrow());
        QVERIFY(scaffold->menuButton()->isVisible());
        auto* profit = showTab<ProfitLossView>(screen);
        auto* row = profit->findChild<SummaryCardRow*>();
        QTRY_VERIFY(row->columnCount() == 2); // four cards fold into two columns
        auto* sales = showTab<SalesOverviewView>(screen);
        for (SummaryCard* card : sales->findChild<SummaryCardRow*>()->cards()) {
            QVERIFY(card->widthFor(card->valueFontPixelSize()) <= card->width());
            QVERIFY(card->valueFontPixelSize() >= SummaryCard::smallestValuePixelSize);
        }
        // The export buttons are named by their tooltips.
        for (QToolButton* button : sales->findChildren<QToolButton*>()) {
            if (button->objectName().startsWith(QLatin1String("export")))
                QCOMPARE(button->accessibleName(), button->toolTip());
        }
    }
};

QTEST_MAIN(ReportsScreenTest)
#include "reports_screen_test.moc"
