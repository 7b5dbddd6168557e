/*
 * A period chosen in two date fields drives a live VAT query whose result fills a table, a totals
 * line and, on request, an Excel workbook. Each date change runs watch(), which replaces the
 * subscription; its reports go to showReport(), which keeps the latest one for exportWorkbook().
 * Table and workbook both take their rows from rowsOf(), so they agree in content and order, and
 * shownCell() formats amounts for the screen.
 */
#include "views/settings/vat_report_dialog.h"

#include "documents/report_export.h"
#include "services/app_context.h"
#include "util/app_error.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "widgets/message_bar.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Sets the table's column count as well as the titles, so each row built in rowsOf() needs exactly
// five cells in this order.
const QStringList header{QStringLiteral("Item"), QStringLiteral("Rate"), QStringLiteral("Sales (VAT incl.)"),
                         QStringLiteral("Net"), QStringLiteral("VAT")};

// The report as rows of the table and the workbook: the sales by category and rate, those made
// before registration, each supplier invoice's input VAT, then the totals. Empty cells are "".
QList<XlsxRow> rowsOf(const VatReport& report)
{
    QList<XlsxRow> rows;
    for (const Tax::SummaryRow& row : report.sales)
        rows.append({row.name, Tax::ratePercent(row.rate), row.gross, row.net(), row.tax});
    if (report.untaxedSales != 0)
        rows.append({QStringLiteral("Sold before VAT registration"), QString(), report.untaxedSales,
                     QString(), QString()});
    // An invoice "A-7" from "North" reads "Input VAT: A-7 (North), " and then its date; without a
    // supplier the brackets go too. The multi-argument arg() fills the places in one pass, so a
    // "%1" inside a reference stays as it is.
    for (const InputVatLine& line : report.inputs)
        rows.append(
            {QStringLiteral("Input VAT: %1%2, %3")
                 .arg(line.reference,
                      line.supplier.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(line.supplier),
                      Fmt::shownDate(line.receivedAt)),
             QString(), QString(), QString(), line.amount});
    // The three totals are added even when the report is empty, so the table has at least these
    // rows.
    rows.append({QStringLiteral("Output VAT"), QString(), QString(), QString(), report.outputVat()});
    rows.append({QStringLiteral("Input VAT"), QString(), QString(), QString(), report.inputVat()});
    rows.append({QStringLiteral("VAT Payable"), QString(), QString(), QString(), report.payable()});
    return rows;
}

// Amounts become text here for the screen, while the workbook gets the raw cells. A further
// alternative in XlsxCell needs its own branch, since the closing std::get throws for anything but
// a QString.
QString shownCell(const XlsxCell& cell)
{
    if (const double* amount = std::get_if<double>(&cell))
        return Fmt::money2(*amount);
    if (const qint64* count = std::get_if<qint64>(&cell))
        return QString::number(*count);
    return std::get<QString>(cell);
}

QDateEdit* dateField(const QDate& day, const QString& objectName, const QString& name)
{
    auto* edit = new QDateEdit(day);
    edit->setObjectName(objectName);
    edit->setAccessibleName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(Fmt::shownDatePattern());
    return edit;
}

} // namespace

VatReportDialog::VatReportDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("vatReportDialog"));
    setWindowTitle(QStringLiteral("VAT Report"));
    // The opener calls open() and keeps no pointer, so the dialog has to delete itself on closing.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(820, 520);
    auto* layout = new QVBoxLayout(this);

    const QDate today = Clock::now().date();
    // The period starts as the current month so far: opened on the 17th, it runs from the 1st to
    // the 17th.
    m_from = dateField(QDate(today.year(), today.month(), 1), QStringLiteral("vatFromField"),
                       QStringLiteral("From"));
    m_to = dateField(today, QStringLiteral("vatToField"), QStringLiteral("To"));
    auto* period = new QHBoxLayout;
    for (const auto& [label, edit] :
         {std::pair{QStringLiteral("&From"), m_from}, std::pair{QStringLiteral("&To"), m_to}}) {
        auto* text = new QLabel(label);
        text->setBuddy(edit);
        period->addWidget(text);
        period->addWidget(edit);
        // The fields already have their dates, so building the dialog fires nothing. The first
        // query comes from the watch() call at the end, when the table and totals exist.
        connect(edit, &QDateEdit::dateChanged, this, &VatReportDialog::watch);
    }
    period->addStretch(1);
    layout->addLayout(period);

    m_table = new QTableWidget(0, int(header.size()));
    m_table->setObjectName(QStringLiteral("vatReportTable"));
    m_table->setAccessibleName(QStringLiteral("VAT by category"));
    m_table->setHorizontalHeaderLabels(header);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_table, 1);
    m_totals = new QLabel;
    m_totals->setObjectName(QStringLiteral("vatTotals"));
    layout->addWidget(m_totals);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    m_export = buttons->addButton(QStringLiteral("Export Excel…"), QDialogButtonBox::ActionRole);
    m_export->setObjectName(QStringLiteral("exportVatButton"));
    m_export->setAccessibleName(QStringLiteral("Export Excel…"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_export, &QPushButton::clicked, this, &VatReportDialog::exportWorkbook);
    watch();
}

void VatReportDialog::watch()
{
    // The listener is the context of the subscription. Deleting it before making the next one ends
    // the old period's updates, which would otherwise overwrite the new report; on the first call
    // it is null, and delete does nothing.
    delete m_listener;
    m_listener = new QObject(this);
    // The end of the last day is used, so sales made during that day count.
    TaxQueries(AppContext::instance().database())
        .watchVatReport(m_from->date().startOfDay(), m_to->date().endOfDay())
        .listen(m_listener, [this](const QList<VatReport>& reports) { showReport(reports.value(0)); });
}

void VatReportDialog::showReport(const VatReport& report)
{
    // Kept for the export, which writes the report last shown and runs no query of its own.
    m_report = report;
    const QList<XlsxRow> rows = rowsOf(report);
    m_table->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            auto* item = new QTableWidgetItem(shownCell(rows[r][c]));
            if (c > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(r, c, item);
        }
    m_totals->setText(QStringLiteral("Output VAT %1 − input VAT %2 = VAT payable %3")
                          .arg(Fmt::money2(report.outputVat()), Fmt::money2(report.inputVat()),
                               Fmt::money2(report.payable())));
}

void VatReportDialog::exportWorkbook()
{
    const QString name = QStringLiteral("VAT_%1_%2.xlsx")
                             .arg(m_from->date().toString(QStringLiteral("yyyyMMdd")),
                                  m_to->date().toString(QStringLiteral("yyyyMMdd")));
    try {
        // A message appears when a path comes back; an empty result ends quietly, and a failure
        // arrives as an exception.
        if (const std::optional<QString> path = ReportExport::exportWorkbook(
                AppContext::instance().fileDialogs(), QStringLiteral("VAT"),
                QStringLiteral("Export VAT Report"), name, header, rowsOf(m_report)))
            MessageBar::show(this, QStringLiteral("VAT report exported to ") + *path,
                             MessageBar::Kind::Success);
    } catch (const std::exception& e) {
        MessageBar::show(this, QStringLiteral("Error exporting Excel: ") + errorText(e),
                         MessageBar::Kind::Error);
    }
}
