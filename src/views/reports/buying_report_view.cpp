/*
 * One view class serves three reports: purchases by supplier, expiry losses and stock-outs. The
 * kind given at construction picks the titles, columns and cards, and later which data subscribe()
 * watches. Each delivery is turned into a Shown value holding table rows, card texts, note and
 * both exports, which present() stores and displays. The export methods use that stored value, so
 * they give the figures last delivered and read nothing anew.
 */
#include "views/reports/buying_report_view.h"

#include "config/app_theme.h"
#include "database/app_database.h"
#include "database/operations_orders.h"
#include "logic/buying_figures.h"
#include "logic/buying_reads.h"
#include "services/app_context.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "views/reports/report_export_flows.h"
#include "views/reports/report_section.h"
#include "views/reports/report_table_view.h"
#include "views/reports/summary_card.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// The count passes through a double, which holds whole numbers exactly up to 2^53, far above any
// count of units or days.
QString units(qint64 count)
{
    return Fmt::grouped(double(count));
}

// What differs between the kinds in the table. layoutOf() fills it by position, so the order of
// the members matters. The column numbers in figures and stretch count from 0 and must match the
// header beside them.
struct Layout {
    QString title;
    QStringList header;
    QList<int> figures; // right-aligned columns
    int stretch = 0;
};

// The switch has no default, so a compiler can warn when a new kind lacks a case. Stock-outs break
// out to the final return, which also gives the function a value on every path.
Layout layoutOf(BuyingReportView::Kind kind)
{
    switch (kind) {
    case BuyingReportView::Kind::Purchases:
        return {
            QStringLiteral("Purchases by Supplier"), BuyingFigures::purchasesHeader(), {1, 2, 3, 4, 5}, 0};
    case BuyingReportView::Kind::ExpiryLosses:
        return {QStringLiteral("Expiry Losses (at cost)"), BuyingFigures::lossesHeader(), {4, 5, 6}, 1};
    case BuyingReportView::Kind::StockOuts:
        break;
    }
    return {QStringLiteral("Stock-out Days"), BuyingFigures::stockOutsHeader(), {1, 2, 4}, 0};
}

// The names depend on the day passed in, and both exports pass today's date, not the report's
// period.
ExportNames namesOf(BuyingReportView::Kind kind, const QDate& day)
{
    switch (kind) {
    case BuyingReportView::Kind::Purchases:
        return BuyingFigures::purchasesNames(day);
    case BuyingReportView::Kind::ExpiryLosses:
        return BuyingFigures::lossesNames(day);
    case BuyingReportView::Kind::StockOuts:
        break;
    }
    return BuyingFigures::stockOutsNames(day);
}

} // namespace

// Builds the widgets but asks for no data; that is left to subscribe(). The kind is kept in m_kind
// because subscribe() and the exports branch on it again.
BuyingReportView::BuyingReportView(Kind kind, QWidget* parent) : ReportView(parent), m_kind(kind)
{
    const Layout layout = layoutOf(kind);
    // Has to come before the note and the table are made, since their object names are built from
    // this one, as in "purchasesViewNote" and "purchasesViewTable".
    setObjectName(kind == Kind::Purchases      ? QStringLiteral("purchasesView")
                  : kind == Kind::ExpiryLosses ? QStringLiteral("expiryLossesView")
                                               : QStringLiteral("stockOutsView"));
    auto* cards = new SummaryCardRow;
    const bool purchases = kind == Kind::Purchases, losses = kind == Kind::ExpiryLosses;
    // The two cards keep their titles, icons and colours for good; only values and captions
    // change, in present().
    m_first = new SummaryCard(purchases ? QStringLiteral("Delivered")
                              : losses  ? QStringLiteral("Written off")
                                        : QStringLiteral("Drugs out of stock"),
                              purchases ? QStringLiteral("local_shipping")
                              : losses  ? QStringLiteral("event_busy")
                                        : QStringLiteral("remove_shopping_cart"),
                              QColor::fromRgb(losses ? AppTheme::error : AppTheme::primary));
    m_second = new SummaryCard(purchases ? QStringLiteral("Invoiced")
                               : losses  ? QStringLiteral("Units lost")
                                         : QStringLiteral("Days out of stock"),
                               purchases ? QStringLiteral("receipt_long")
                               : losses  ? QStringLiteral("inventory_2")
                                         : QStringLiteral("event"),
                               QColor::fromRgb(AppTheme::warning));
    cards->addCard(m_first);
    cards->addCard(m_second);
    column()->addWidget(cards);

    m_section = new ReportSection(layout.title, ReportSection::Exports::PdfAndExcel);
    m_note = new QLabel;
    m_note->setObjectName(objectName() + QStringLiteral("Note"));
    AppTheme::setStyleProperty(m_note, "textStyle", QStringLiteral("caption"));
    m_section->body()->addWidget(m_note);
    auto* model = new ReportTableModel(layout.header);
    // Figures are set to the right so that their digits line up. exportPdf() passes on the same
    // list of columns.
    for (int c : layout.figures)
        model->setColumnAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    m_table = new ReportTableView(model);
    m_table->setObjectName(objectName() + QStringLiteral("Table"));
    m_table->setAccessibleName(layout.title);
    m_table->setStretchColumn(layout.stretch);
    m_section->body()->addWidget(m_table);
    column()->addWidget(m_section);
    column()->addStretch(1);
    connect(m_section, &ReportSection::excelRequested, this, &BuyingReportView::exportExcel);
    connect(m_section, &ReportSection::pdfRequested, this, &BuyingReportView::exportPdf);
}

QString BuyingReportView::tableNote() const
{
    return m_note->text();
}

// Replaces the current watch with one for the present period. Each branch differs in its source
// and in how it fills Shown; all of them end in present(), and a failure goes to showFailed()
// without its error text.
void BuyingReportView::subscribe()
{
    // The old watch goes first, so the view holds one subscription at a time when this runs again
    // for another period. On the first run the pointer is null and delete does nothing.
    delete m_subscription;
    AppDatabase& database = AppContext::instance().database();
    auto failed = [this](const QString&) { showFailed(); };
    switch (m_kind) {
    case Kind::Purchases:
        m_subscription =
            watchPurchasesBySupplier(database, period().start, period().end)
                .listen(
                    this,
                    [this](const QList<SupplierPurchases>& rows) {
                        // A fresh value for each delivery: nothing is carried over from the last
                        // one, so sums start at zero and rows do not pile up.
                        Shown shown;
                        for (const SupplierPurchases& row : rows)
                            shown.rows << BuyingFigures::purchasesCells(row);
                        // The total has the same type as a supplier's row, so the same function
                        // formats both and the cells of the total line fall under the right
                        // columns.
                        const SupplierPurchases total = BuyingFigures::purchasesTotal(rows);
                        shown.totals = BuyingFigures::purchasesCells(total);
                        shown.workbook = BuyingFigures::purchasesWorkbook(rows);
                        shown.pdf = BuyingFigures::purchasesPdf(rows);
                        shown.firstValue = Fmt::money(total.value);
                        shown.firstCaption = QStringLiteral("%1 deliveries, %2 units")
                                                 .arg(units(total.deliveries), units(total.units));
                        shown.secondValue = Fmt::money(total.invoiced);
                        shown.secondCaption =
                            QStringLiteral("%1 returned at cost").arg(Fmt::money(total.returned));
                        // An empty period is still presented, with zero rows and a note that says
                        // so, rather than treated as a failure.
                        shown.note = rows.isEmpty() ? QStringLiteral("No purchases in this period")
                                                    : QStringLiteral("%1 suppliers").arg(rows.size());
                        present(shown);
                    },
                    failed);
        return;
    case Kind::ExpiryLosses:
        m_subscription =
            watchExpiryLosses(database, period().start, period().end)
                .listen(
                    this,
                    [this](const QList<ExpiryLoss>& losses) {
                        Shown shown;
                        // Summed here in a single pass along with the cells. Losses worth 12.50
                        // and 7.50 with 5 and 3 units give a value of 20 and 8 units, from 2
                        // batches.
                        double value = 0;
                        qint64 lost = 0;
                        for (const ExpiryLoss& loss : losses) {
                            shown.rows << BuyingFigures::lossCells(loss);
                            value += loss.value();
                            lost += loss.units;
                        }
                        shown.workbook = BuyingFigures::lossesWorkbook(losses);
                        shown.pdf = BuyingFigures::lossesPdf(losses);
                        // Seven cells, placed by position: units in column 4 and value in column
                        // 6, both among the figures that layoutOf() names for this kind. Column 5
                        // stays blank, as do the text columns 1 to 3.
                        shown.totals = {QStringLiteral("Total"), {}, {}, {}, units(lost), {},
                                        Fmt::money(value)};
                        shown.firstValue = Fmt::money(value);
                        shown.firstCaption = QStringLiteral("%1 batches at cost").arg(losses.size());
                        shown.secondValue = units(lost);
                        shown.secondCaption = QStringLiteral("units expired");
                        shown.note = losses.isEmpty()
                                         ? QStringLiteral("Nothing was written off as expired")
                                         : QStringLiteral("Batches written off as expired, at their "
                                                          "buying price");
                        present(shown);
                    },
                    failed);
        return;
    case Kind::StockOuts:
        m_subscription = BuyingReads(database)
                             .watchStockOuts(period().start, period().end)
                             .listen(
                                 this,
                                 [this](const QList<ReorderRules::StockOuts>& outs) {
                                     Shown shown;
                                     // Adds up days per drug, so a date counts once for each drug
                                     // that was out on it: 3 days for one drug and 2 for another
                                     // make 5, even if the dates overlap.
                                     qint64 days = 0;
                                     for (const ReorderRules::StockOuts& row : outs) {
                                         shown.rows << BuyingFigures::stockOutCells(row);
                                         days += row.days;
                                     }
                                     // No totals are set for this kind, so exportPdf() passes on
                                     // an empty list.
                                     shown.workbook = BuyingFigures::stockOutsWorkbook(outs);
                                     shown.pdf = BuyingFigures::stockOutsPdf(outs);
                                     shown.firstValue = units(outs.size());
                                     shown.firstCaption = QStringLiteral("drugs without stock some day");
                                     shown.secondValue = units(days);
                                     shown.secondCaption = QStringLiteral("drug-days out of stock");
                                     // The rows are shown in the order they are delivered; the
                                     // "most first" in this note depends on that order, as nothing
                                     // is sorted here.
                                     shown.note =
                                         outs.isEmpty()
                                             ? QStringLiteral("No drug ran out of stock in this period")
                                             : QStringLiteral("Days on which a drug had no stock at some "
                                                              "moment, most first");
                                     present(shown);
                                 },
                                 failed);
        return;
    }
}

// The one place where a delivery reaches the widgets. The value is stored whole so that the
// exports match the rows on screen, and showDelivered() comes last, when all of them are filled.
void BuyingReportView::present(const Shown& shown)
{
    m_shown = shown;
    // Remembered along with the rows so that the PDF names the period they were shown for, even if
    // another has been chosen since.
    m_shownPeriod = period();
    m_first->setValue(shown.firstValue);
    m_first->setCaption(shown.firstCaption);
    m_second->setValue(shown.secondValue);
    m_second->setCaption(shown.secondCaption);
    m_note->setText(shown.note);
    m_table->reportModel()->setTextRows(shown.rows);
    showDelivered();
}

// The workbook was already prepared with the delivery, so ready() wraps a value at hand and
// nothing is read again.
void BuyingReportView::exportExcel()
{
    ExportFlows::workbook(this, m_section->exportIndicator(), ReportExports::ready(m_shown.workbook),
                          namesOf(m_kind, Clock::today()));
}

void BuyingReportView::exportPdf()
{
    const ExportNames names = namesOf(m_kind, Clock::today());
    // The period line comes from m_shownPeriod and the totals from m_shown, both set by the same
    // present() call, so they belong to the same rows as the table in the PDF.
    ExportFlows::pdfTable(this, m_section->exportIndicator(), ReportExports::ready(m_shown.pdf),
                          {names.pdfTitle, m_shownPeriod.pdfLine(), names.jobName, layoutOf(m_kind).figures,
                           m_kind == Kind::ExpiryLosses, m_shown.totals});
}
