// The reports' exports pressed on the real screen and read back the way a user's programs read
// them: workbooks with openpyxl, PDFs with pdftotext.
#include "config/app_theme.h"
#include "services/app_context.h"
#include "services/settings_service.h"
#include "support/document_readers.h"
#include "support/report_fixtures.h"
#include "support/test_environment.h"
#include "support/worker_gate.h"
#include "util/clock.h"
#include "util/console.h"
#include "util/formatting.h"
#include "views/navigator.h"
#include "views/reports/best_sellers_view.h"
#include "views/reports/period_chip.h"
#include "views/reports/profit_loss_view.h"
#include "views/reports/report_section.h"
#include "views/reports/reports_screen.h"
#include "views/reports/sales_overview_view.h"
#include "views/reports/stock_analysis_view.h"
#include "views/routes.h"
#include "widgets/message_bar.h"

#include <QDir>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QToolButton>

using ReportFixtures::addDrug;
using ReportFixtures::addItem;
using ReportFixtures::addSale;
using ReportFixtures::at;

namespace {

// Monday 13 January 2025, mid-morning: exports are named ..._20250113.
const QDateTime now = at(2025, 1, 13, 10, 0);

QStringList texts(const QList<Readers::XlsxCellValue>& row)
{
    QStringList out;
    for (const Readers::XlsxCellValue& cell : row)
        out << cell.value.toString();
    return out;
}

QString missingText(const QString& text, const QStringList& needles)
{
    QString missing;
    return Readers::inOrder(text, needles, &missing) ? QString() : missing + QStringLiteral("\n") + text;
}

} // namespace

class ReportExportFlowsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<Navigator> m_nav;
    QStringList m_console;

    ReportsScreen* open(const QString& user = QStringLiteral("admin"))
    {
        m_env->signInAs(user);
        m_nav = std::make_unique<Navigator>(Routes::createScreen);
        m_nav->resize(1280, 800);
        m_nav->replace(Routes::reports);
        m_nav->show();
        return qobject_cast<ReportsScreen*>(m_nav->currentScreen());
    }

    template <class View> View* showTab(ReportsScreen* screen)
    {
        for (int i = 0; i < screen->tabs()->count(); ++i) {
            if (auto* view = qobject_cast<View*>(screen->tabs()->widget(i))) {
                screen->tabs()->setCurrentIndex(i);
                static_cast<void>(
                    QTest::qWaitFor([&] { return !view->isLoading() && !view->isRefreshing(); }));
                return view;
            }
        }
        return nullptr;
    }

    // The section of the view that carries the export buttons.
    static ReportSection* exporting(QWidget* view)
    {
        for (ReportSection* section : view->findChildren<ReportSection*>()) {
            if (section->excelButton())
                return section;
        }
        return nullptr;
    }

    QString outPath(const QString& name) const
    {
        return QDir(m_env->root()).filePath(QStringLiteral("out/") + name);
    }

    // Presses "Export Excel" answering the save dialog with `path`, and reads the file back.
    QList<Readers::XlsxSheet> exportWorkbook(QWidget* view, const QString& path)
    {
        m_env->dialogs().setNextFileName(path);
        MessageBar::clearLast();
        ReportSection* section = exporting(view);
        QTest::mouseClick(section->excelButton(), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return !MessageBar::lastText().isEmpty(); }, 10000))
            qWarning("no message after the export");
        if (MessageBar::lastText() != QStringLiteral("Report saved to ") + path)
            qWarning("unexpected message: %s", qPrintable(MessageBar::lastText()));
        QString error;
        const QList<Readers::XlsxSheet> sheets = Readers::readXlsx(path, &error);
        if (!error.isEmpty())
            qWarning("%s", qPrintable(error));
        return sheets;
    }

    // Presses "Export PDF" and gives the job the print service received.
    FakePrintService::Job exportPdf(QWidget* view)
    {
        const qsizetype before = m_env->printer().jobs.size();
        QTest::mouseClick(exporting(view)->pdfButton(), Qt::LeftButton);
        static_cast<void>(QTest::qWaitFor([&] { return m_env->printer().jobs.size() > before; }, 10000));
        return m_env->printer().jobs.value(before);
    }

private Q_SLOTS:
    void initTestCase() { AppTheme::lightTheme(); }

    void init()
    {
        Clock::setFixed(now);
        m_env = std::make_unique<TestEnvironment>();
        m_env->seed();
        QDir(m_env->root()).mkpath(QStringLiteral("out"));
        m_console.clear();
        Console::setSink([this](const QString& line) { m_console << line; });
        MessageBar::clearLast();
    }

    void cleanup()
    {
        m_nav.reset();
        m_env.reset();
        Console::setSink({});
        Clock::setFixed(std::nullopt);
    }

    void salesExportsHoldEverySaleOfThePeriod()
    {
        // 25 sales: the table shows ten, the exports all of them; a cancelled one and one outside
        // the period are in neither.
        for (int i = 0; i < 25; ++i)
            addSale(*m_env, at(2025, 1, 2, 8).addSecs(3600LL * i), 1000 * i + 234.5,
                    i == 0 ? std::nullopt : std::optional(QStringLiteral("Customer %1").arg(i)));
        addSale(*m_env, at(2025, 1, 3), 999, std::nullopt, 0, true);
        addSale(*m_env, at(2024, 12, 1), 999);
        ReportsScreen* screen = open(QStringLiteral("cashier"));
        auto* sales = showTab<SalesOverviewView>(screen);
        const QString firstReceipt =
            m_env->scalar("SELECT receipt_number FROM sales ORDER BY id LIMIT 1").toString();

        const QString path = outPath(QStringLiteral("sales.xlsx"));
        const QList<Readers::XlsxSheet> sheets = exportWorkbook(sales, path);
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Report saved to ") + path);
        QCOMPARE(m_env->dialogs().calls.size(), 1);
        const FakeFileDialogs::Call call = m_env->dialogs().calls.first();
        QCOMPARE(call.kind, QStringLiteral("save"));
        QCOMPARE(call.title, QStringLiteral("Save Excel Report"));
        QCOMPARE(call.proposedName, QStringLiteral("Sales Report_20250113.xlsx"));
        QVERIFY(call.filter.contains(QStringLiteral("*.xlsx")));
        QVERIFY(!call.filter.contains(QStringLiteral("*.*")));

        QCOMPARE(sheets.size(), 2);
        QCOMPARE(sheets[0].name, QStringLiteral("Sheet1"));
        QVERIFY(sheets[0].rows.isEmpty());
        QCOMPARE(sheets[1].name, QStringLiteral("Sales Report"));
        QCOMPARE(sheets[1].rows.size(), 26);
        QCOMPARE(texts(sheets[1].rows[0]),
                 (QStringList{"Receipt #", "Date", "Customer", "Payment", "Amount (UGX)"}));
        const QList<Readers::XlsxCellValue>& first = sheets[1].rows[1];
        QCOMPARE(texts(first), (QStringList{firstReceipt, "02/01/2025", "Walk-in", "Cash", "234.5"}));
        for (int c = 0; c < 4; ++c)
            QCOMPARE(first[c].dataType, QStringLiteral("s"));
        QCOMPARE(first[4].dataType, QStringLiteral("n"));
        QCOMPARE(first[4].value.toDouble(), 234.5);
        QCOMPARE(sheets[1].rows[25][4].value.toDouble(), 24234.5);

        const FakePrintService::Job job = exportPdf(sales);
        QCOMPARE(job.name, QStringLiteral("Sales Report_20250113"));
        QCOMPARE(Readers::pdfPageCount(job.pdf), 1);
        const QString text = Readers::pdfText(job.pdf);
        const QString missing =
            missingText(text, {"Sales Report", "Period: 14/12/2024 - 13/01/2025", "Receipt #", "Date",
                               "Customer", "Payment", "Amount", firstReceipt, "02/01/2025", "Walk-in", "Cash",
                               "UGX 235", "Customer 24", "UGX 24,235"});
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        // The pharmacy heads the page; the totals line says what the "Total Sales" card says
        // (305,862.5 rounded once, not the sum of the rows' rounded amounts, 305,875).
        const CompanySettings& company = m_env->context().settings().company();
        QVERIFY2(Readers::inOrder(text, {company.companyName, "Sales Report", "Customer 24", "Total",
                                         "UGX 305,863", "Page 1 of 1"}),
                 qPrintable(text));
        // The cancelled sale is no row: only the voided line under the figures counts it.
        QVERIFY(text.contains(QStringLiteral("Voided: 1 sales, UGX 999")));
        QCOMPARE(text.count(QStringLiteral("UGX 999")), 1);
        QVERIFY(m_console.isEmpty());
    }

    void longReportsFlowOverPagesWhileTheWindowWorks()
    {
        for (int i = 0; i < 400; ++i)
            addSale(*m_env, at(2025, 1, 1, 8).addSecs(600LL * i), 1000 + i);
        ReportsScreen* screen = open();
        auto* sales = showTab<SalesOverviewView>(screen);
        ExportIndicator* indicator = exporting(sales)->exportIndicator();

        m_env->dialogs().setNextFileName(outPath(QStringLiteral("long.xlsx")));
        // The worker is held so that the reads of a press cannot be done before the test has
        // looked (with little data the whole flow can finish within the press).
        auto gate = std::make_unique<WorkerGate>(m_env->db());
        exporting(sales)->excelButton()->click();
        // The press returns at once; the indicator shows until the dialog takes over.
        QVERIFY(indicator->isVisible());
        QCOMPARE(indicator->runningCount(), 1);
        QVERIFY(exporting(sales)->excelButton()->isEnabled());
        gate.reset();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(outPath(QStringLiteral("long.xlsx"))), 10000);
        QTRY_VERIFY(indicator->isHidden());
        QCOMPARE(Readers::readXlsx(outPath(QStringLiteral("long.xlsx"))).value(1).rows.size(), 401);

        // Two presses run two flows.
        m_env->printer().jobs.clear();
        gate = std::make_unique<WorkerGate>(m_env->db());
        exporting(sales)->pdfButton()->click();
        exporting(sales)->pdfButton()->click();
        QCOMPARE(indicator->runningCount(), 2);
        gate.reset();
        QTRY_VERIFY_WITH_TIMEOUT(m_env->printer().jobs.size() == 2, 10000);
        QTRY_VERIFY(indicator->runningCount() == 0 && indicator->isHidden());
        const QByteArray pdf = m_env->printer().jobs.first().pdf;
        QVERIFY(Readers::pdfPageCount(pdf) > 1);
        const QString text = Readers::pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("UGX 1,399")));
        QVERIFY(text.contains(QStringLiteral("Page 1 of")));
    }

    void cancelledDialogWritesNothing_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::newRow("sales") << "sales";
        QTest::newRow("profit and loss") << "profit";
        QTest::newRow("stock") << "stock";
        QTest::newRow("best sellers") << "best";
    }
    void cancelledDialogWritesNothing()
    {
        QFETCH(QString, tab);
        addSale(*m_env, at(2025, 1, 10), 500);
        ReportsScreen* screen = open();
        QWidget* view =
            tab == QLatin1String("sales")    ? static_cast<QWidget*>(showTab<SalesOverviewView>(screen))
            : tab == QLatin1String("profit") ? static_cast<QWidget*>(showTab<ProfitLossView>(screen))
            : tab == QLatin1String("stock")  ? static_cast<QWidget*>(showTab<StockAnalysisView>(screen))
                                             : static_cast<QWidget*>(showTab<BestSellersView>(screen));
        m_env->dialogs().setNextCancel();
        QTest::mouseClick(exporting(view)->excelButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_env->dialogs().calls.size() == 1, 10000);
        QTRY_VERIFY(exporting(view)->exportIndicator()->isHidden());
        settle(*m_env);
        QVERIFY(QDir(outPath({})).isEmpty());
        QVERIFY(MessageBar::lastText().isEmpty());
        QVERIFY(m_console.isEmpty());
    }

    void noRecordsExportsTheHeaderRowOnly()
    {
        ReportsScreen* screen = open();
        auto* sales = showTab<SalesOverviewView>(screen);
        const QList<Readers::XlsxSheet> sheets = exportWorkbook(sales, outPath(QStringLiteral("empty.xlsx")));
        QCOMPARE(sheets.size(), 2);
        QCOMPARE(sheets[1].rows.size(), 1);
        QCOMPARE(texts(sheets[1].rows[0]),
                 (QStringList{"Receipt #", "Date", "Customer", "Payment", "Amount (UGX)"}));
        const QString text = Readers::pdfText(exportPdf(sales).pdf);
        const QString missing =
            missingText(text, {"Sales Report", "Period: 14/12/2024 - 13/01/2025", "Receipt #", "Amount"});
        QVERIFY2(missing.isEmpty(), qPrintable(missing));

        auto* best = showTab<BestSellersView>(screen);
        const QList<Readers::XlsxSheet> ranking =
            exportWorkbook(best, outPath(QStringLiteral("best-empty.xlsx")));
        QCOMPARE(ranking.value(1).rows.size(), 1);
    }

    // The figures on screen and in both exports are those of a plain SQL reading of the file:
    // revenue before discounts, the discounts, the cost at today's buying prices of the items whose
    // drug is still there, and the revenue of the others apart.
    void profitAndLossExportsTheFiguresOnScreen()
    {
        const qint64 drug =
            addDrug(*m_env, QStringLiteral("Paracetamol"), 1, 2000, 3000, 10, 5, at(2026, 1, 1));
        const qint64 other =
            addDrug(*m_env, QStringLiteral("Cetirizine"), 1, 350, 700, 50, 5, at(2026, 1, 1));
        const qint64 gone = addDrug(*m_env, QStringLiteral("Withdrawn"), 1, 100, 900, 50, 5, at(2026, 1, 1));
        addItem(*m_env, addSale(*m_env, at(2025, 1, 10), 3000), drug, QStringLiteral("Paracetamol"), 1, 3000);
        const qint64 discounted = addSale(*m_env, at(2025, 1, 11), 8000, std::nullopt, 1500);
        addItem(*m_env, discounted, drug, QStringLiteral("Paracetamol"), 2, 6000);
        addItem(*m_env, discounted, other, QStringLiteral("Cetirizine"), 5, 3500);
        addItem(*m_env, addSale(*m_env, at(2025, 1, 12), 1800, std::nullopt, 0), gone,
                QStringLiteral("Withdrawn"), 2, 1800);
        // Neither a voided sale nor one before the period counts.
        addItem(*m_env, addSale(*m_env, at(2025, 1, 12), 2500, std::nullopt, 500, true), drug,
                QStringLiteral("Paracetamol"), 1, 3000);
        addItem(*m_env, addSale(*m_env, at(2024, 11, 1), 2000, std::nullopt, 1000), other,
                QStringLiteral("Cetirizine"), 3, 3000);
        m_env->exec("DELETE FROM drugs WHERE id = ?", {gone});
        ReportsScreen* screen = open();
        auto* profit = showTab<ProfitLossView>(screen);

        const QVariantList period{profit->period().start.toSecsSinceEpoch(),
                                  profit->period().end.toSecsSinceEpoch()};
        const QString items = QStringLiteral("FROM sale_items AS i JOIN sales AS s ON s.id = i.sale_id "
                                             "LEFT JOIN drugs AS d ON d.id = i.drug_id "
                                             "WHERE s.is_cancelled = 0 AND s.sale_date BETWEEN ? AND ?");
        auto sum = [&](const QString& sql) { return m_env->scalar(sql, period).toDouble(); };
        const double revenue = sum(QStringLiteral("SELECT TOTAL(i.total_price) ") + items);
        const double discounts = sum(QStringLiteral(
            "SELECT TOTAL(discount) FROM sales WHERE is_cancelled = 0 AND sale_date BETWEEN ? AND ?"));
        const double cost = sum(QStringLiteral("SELECT TOTAL(d.buying_price * i.quantity) ") + items);
        const double unknown =
            sum(QStringLiteral("SELECT TOTAL(i.total_price) ") + items + QStringLiteral(" AND d.id IS NULL"));
        const double profitFigure = revenue - discounts - unknown - cost;
        const double margin = profitFigure / (revenue - discounts - unknown) * 100;
        QCOMPARE(revenue, 14300.0); // the data are not trivial: each kind of row is in the figures
        QCOMPARE(discounts, 1500.0);
        QCOMPARE(unknown, 1800.0);

        const QList<QPair<QString, QString>> expected{
            {"Revenue:", Fmt::money(revenue)},
            {"Discounts:", Fmt::money(-discounts)},
            {"Net Revenue:", Fmt::money(revenue - discounts)},
            {"Cost (at current buying prices):", Fmt::money(cost)},
            {"Revenue at unknown cost (drugs since deleted):", Fmt::money(unknown)},
            {"Net Profit:", Fmt::money(profitFigure)},
            {"Profit Margin:", Fmt::percent(margin)}};
        QCOMPARE(profit->statementLines(), expected);

        const QList<Readers::XlsxSheet> sheets = exportWorkbook(profit, outPath(QStringLiteral("pl.xlsx")));
        QCOMPARE(m_env->dialogs().calls.first().title, QStringLiteral("Save Profit & Loss Report"));
        QCOMPARE(m_env->dialogs().calls.first().proposedName, QStringLiteral("ProfitLoss_20250113.xlsx"));
        QCOMPARE(sheets.size(), 2);
        QCOMPARE(sheets[1].name, QStringLiteral("Profit & Loss"));
        const auto& rows = sheets[1].rows;
        QCOMPARE(rows.size(), 9);
        QCOMPARE(texts(rows[0]), (QStringList{"Metric", "Value (UGX)"}));
        QCOMPARE(rows[0][1].dataType, QStringLiteral("s"));
        // The first rows keep their places; the new figures follow.
        const QList<QPair<QString, double>> numbers{{"Revenue", revenue},
                                                    {"Cost", cost},
                                                    {"Net Profit", profitFigure},
                                                    {"Profit Margin (%)", margin},
                                                    {"Discounts", discounts},
                                                    {"Net Revenue", revenue - discounts},
                                                    {"Revenue at Unknown Cost", unknown}};
        for (int i = 0; i < numbers.size(); ++i) {
            QCOMPARE(rows[i + 1][0].value.toString(), numbers[i].first);
            QCOMPARE(rows[i + 1][1].dataType, QStringLiteral("n"));
            QCOMPARE(rows[i + 1][1].value.toDouble(), numbers[i].second); // unrounded in the workbook
        }
        QCOMPARE(texts(rows[8]), (QStringList{"Cost Basis", "Current buying prices"}));

        const FakePrintService::Job job = exportPdf(profit);
        QCOMPARE(job.name, QStringLiteral("ProfitLoss_20250113"));
        QCOMPARE(Readers::pdfPageCount(job.pdf), 1);
        const QString text = Readers::pdfText(job.pdf);
        QStringList needles{"Profit & Loss Report", "Period: 14/12/2024 - 13/01/2025"};
        for (const auto& [label, value] : expected)
            needles << label << value;
        const QString missing = missingText(text, needles);
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
    }

    void stockExportsListEveryDrug()
    {
        addDrug(*m_env, QStringLiteral("Healthy"), 1, 100, 250.5, 40, 10, at(2026, 1, 1));
        addDrug(*m_env, QStringLiteral("Gone Off"), 2, 100, 300, 0, 10, now.addDays(-1));
        addDrug(*m_env, QStringLiteral("Edge"), 2, 100, 300, 10, 10, now.addDays(45));
        ReportsScreen* screen = open(QStringLiteral("stockmanager"));
        auto* stock = showTab<StockAnalysisView>(screen);
        // Later in the day the export judges expiry against its own moment.
        Clock::setFixed(now.addSecs(3600 * 3 + 60 * 7));

        const QList<Readers::XlsxSheet> sheets = exportWorkbook(stock, outPath(QStringLiteral("stock.xlsx")));
        QCOMPARE(m_env->dialogs().calls.first().title, QStringLiteral("Save Stock Report"));
        QCOMPARE(m_env->dialogs().calls.first().proposedName, QStringLiteral("StockReport_20250113.xlsx"));
        QCOMPARE(sheets.value(1).name, QStringLiteral("Stock Report"));
        const auto& rows = sheets[1].rows;
        QCOMPARE(rows.size(), 4);
        QCOMPARE(texts(rows[0]),
                 (QStringList{"Drug Name", "Batch", "Quantity", "Value (UGX)", "Expiry Date", "Status"}));
        QCOMPARE(texts(rows[1]), (QStringList{"Healthy", "B-Hea", "40", "10020", "01/01/2026", "OK"}));
        QCOMPARE(rows[1][2].type, QStringLiteral("int"));
        QCOMPARE(rows[1][3].dataType, QStringLiteral("n"));
        QCOMPARE(texts(rows[2]).last(), QStringLiteral("Out of Stock | Expiring"));
        QCOMPARE(texts(rows[3]).last(), QStringLiteral("Low Stock"));

        const FakePrintService::Job job = exportPdf(stock);
        QCOMPARE(job.name, QStringLiteral("StockReport_20250113"));
        const QString missing =
            missingText(Readers::pdfText(job.pdf),
                        {"Stock Analysis Report", "Generated: 13/01/2025 13:07", "Drug Name", "Batch",
                         "Quantity", "Value", "Expiry Date", "Status", "Healthy", "B-Hea", "40", "UGX 10,020",
                         "01/01/2026", "OK", "Gone Off", "Out of Stock | Expiring", "Edge", "Low Stock"});
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
    }

    void bestSellersExportTheFirstTwenty()
    {
        const qint64 drug = addDrug(*m_env, QStringLiteral("Any"), 1, 0, 100, 50, 10, at(2026, 1, 1));
        const qint64 sale = addSale(*m_env, at(2025, 1, 10, 12), 1);
        for (int i = 1; i <= 25; ++i)
            addItem(*m_env, sale, drug, QStringLiteral("Drug %1").arg(i, 2, 10, QLatin1Char('0')), i,
                    100.5 * i);
        ReportsScreen* screen = open(QStringLiteral("cashier"));
        auto* best = showTab<BestSellersView>(screen);

        const QList<Readers::XlsxSheet> sheets = exportWorkbook(best, outPath(QStringLiteral("best.xlsx")));
        QCOMPARE(m_env->dialogs().calls.first().title, QStringLiteral("Save Best Sellers Report"));
        QCOMPARE(m_env->dialogs().calls.first().proposedName, QStringLiteral("BestSellers_20250113.xlsx"));
        QCOMPARE(sheets.value(1).name, QStringLiteral("Best Sellers"));
        const auto& rows = sheets[1].rows;
        QCOMPARE(rows.size(), 21);
        QCOMPARE(texts(rows[0]), (QStringList{"Rank", "Drug Name", "Units Sold", "Revenue (UGX)"}));
        QCOMPARE(texts(rows[1]), (QStringList{"1", "Drug 25", "25", "2512.5"}));
        QCOMPARE(rows[1][0].type, QStringLiteral("int"));
        QCOMPARE(rows[1][2].type, QStringLiteral("int"));
        QCOMPARE(rows[1][3].type, QStringLiteral("float"));
        QCOMPARE(texts(rows[20]).mid(0, 2), (QStringList{"20", "Drug 06"}));

        const FakePrintService::Job job = exportPdf(best);
        QCOMPARE(job.name, QStringLiteral("BestSellers_20250113"));
        const QString text = Readers::pdfText(job.pdf);
        const QString missing =
            missingText(text, {"Best Sellers Report", "Period: 14/12/2024 - 13/01/2025", "Rank", "Drug Name",
                               "Units Sold", "Revenue (UGX)", "Drug 25", "UGX 2,513", "Drug 06"});
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        QVERIFY(!text.contains(QStringLiteral("% of Total")));
        QVERIFY(!text.contains(QStringLiteral("Drug 05")));
    }

    void namesCarryTheExportDayNotThePeriods()
    {
        addSale(*m_env, at(2024, 12, 31, 18), 4000);
        ReportsScreen* screen = open();
        auto* sales = showTab<SalesOverviewView>(screen);
        for (QAction* action : screen->periodChip()->menu()->actions()) {
            if (action->text() == QLatin1String("Last Month"))
                action->trigger();
        }
        QTRY_VERIFY(sales->summary().count == 1 && !sales->isRefreshing());
        const QList<Readers::XlsxSheet> sheets =
            exportWorkbook(sales, outPath(QStringLiteral("december.xlsx")));
        QCOMPARE(m_env->dialogs().calls.first().proposedName, QStringLiteral("Sales Report_20250113.xlsx"));
        QCOMPARE(sheets.value(1).rows.size(), 2);
        const FakePrintService::Job job = exportPdf(sales);
        QCOMPARE(job.name, QStringLiteral("Sales Report_20250113"));
        QVERIFY(Readers::pdfText(job.pdf).contains(QStringLiteral("Period: 01/12/2024 - 31/12/2024")));
    }

    void leavingTheScreenDropsTheExport()
    {
        addSale(*m_env, at(2025, 1, 10), 500);
        ReportsScreen* screen = open();
        auto* sales = showTab<SalesOverviewView>(screen);
        m_env->dialogs().setNextFileName(outPath(QStringLiteral("late.xlsx")));
        {
            WorkerGate gate(m_env->db());
            exporting(sales)->excelButton()->click();
            exporting(sales)->pdfButton()->click();
            m_nav->replace(Routes::dashboard);
        }
        settle(*m_env); // the reads are done and their answers found nobody to hand them to
        QVERIFY(m_env->dialogs().calls.isEmpty());
        QVERIFY(m_env->printer().jobs.isEmpty());
        QVERIFY(!QFile::exists(outPath(QStringLiteral("late.xlsx"))));
        QVERIFY(MessageBar::lastText().isEmpty());
    }

    void failuresAreShownInTheWindow()
    {
        ReportsScreen* screen = open();
        auto* sales = showTab<SalesOverviewView>(screen);
        // A folder that does not exist: the write fails, named in the window and on the console.
        const QString unwritable = outPath(QStringLiteral("missing/folder/x.xlsx"));
        m_env->dialogs().setNextFileName(unwritable);
        QTest::mouseClick(exporting(sales)->excelButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!MessageBar::lastText().isEmpty(), 10000);
        QVERIFY2(MessageBar::lastText().startsWith(QStringLiteral("Error exporting report: Cannot write ") +
                                                   unwritable),
                 qPrintable(MessageBar::lastText()));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
        QVERIFY(m_console.first().startsWith(QStringLiteral("Error exporting Excel: ")));

        MessageBar::clearLast();
        m_env->printer().failNext(QStringLiteral("printer on fire"));
        QTest::mouseClick(exporting(sales)->pdfButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!MessageBar::lastText().isEmpty(), 10000);
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Error exporting report: printer on fire"));
        QCOMPARE(m_console.last(), QStringLiteral("Error exporting PDF: printer on fire"));
        QTRY_VERIFY(exporting(sales)->exportIndicator()->isHidden());
    }
};

QTEST_MAIN(ReportExportFlowsTest)
#include "report_export_flows_test.moc"
