#include "views/stock_take/stock_take_post_dialog.h"

#include "config/app_theme.h"
#include "database/stock_rules.h"
#include "logic/stock_figures.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "util/futures.h"
#include "views/reports/report_export_flows.h"
#include "views/reports/report_section.h"
#include "widgets/message_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString summaryOf(const QList<VarianceLine>& lines)
{
    const StockFigures::VarianceTotals totals = StockFigures::varianceTotals(lines);
    return QStringLiteral("Batches counted: %1\nBatches that differ: %2\nUnits short: %3\nUnits over: %4\n"
                          "Value of the variance: %5")
        .arg(totals.counted)
        .arg(totals.differing)
        .arg(Fmt::grouped(double(totals.unitsShort)), Fmt::grouped(double(totals.unitsOver)),
             Fmt::money(totals.value));
}

} // namespace

StockTakePostDialog::StockTakePostDialog(const QList<VarianceLine>& preview, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("stockTakePostDialog"));
    setWindowTitle(QStringLiteral("Post Counts"));
    setAccessibleName(QStringLiteral("Post Counts"));
    setModal(true);
    setMinimumWidth(460);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(14);
    m_heading = new QLabel(QStringLiteral("Post Counts"), this);
    m_heading->setObjectName(QStringLiteral("dialogTitle"));
    AppTheme::setStyleProperty(m_heading, "textStyle", QStringLiteral("title"));
    layout->addWidget(m_heading);
    auto* explanation = new QLabel(
        QStringLiteral(
            "Each counted batch whose count differs gets an adjustment \"%1\". Batches not counted keep "
            "their stock; sales since a count stay sold.")
            .arg(StockRules::Reason::stockTake(Clock::today())),
        this);
    explanation->setObjectName(QStringLiteral("postExplanation"));
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    m_summary = new QLabel(summaryOf(preview), this);
    m_summary->setObjectName(QStringLiteral("postSummary"));
    m_summary->setFont(AppTheme::font(14, 600));
    layout->addWidget(m_summary);

    auto* buttons = new QHBoxLayout;
    m_indicator = new ExportIndicator(this);
    buttons->addWidget(m_indicator);
    buttons->addStretch(1);
    m_pdf = new QPushButton(
        AppTheme::icon(QStringLiteral("picture_as_pdf"), QColor::fromRgb(AppTheme::error), 18),
        QStringLiteral("Export PDF"), this);
    m_pdf->setObjectName(QStringLiteral("exportPdfButton"));
    m_pdf->setAccessibleName(QStringLiteral("Export PDF"));
    m_pdf->setProperty("kind", QStringLiteral("outlined"));
    m_pdf->setAutoDefault(false);
    m_pdf->hide();
    m_excel =
        new QPushButton(AppTheme::icon(QStringLiteral("table_chart"), QColor::fromRgb(AppTheme::primary), 18),
                        QStringLiteral("Export Excel"), this);
    m_excel->setObjectName(QStringLiteral("exportExcelButton"));
    m_excel->setAccessibleName(QStringLiteral("Export Excel"));
    m_excel->setProperty("kind", QStringLiteral("outlined"));
    m_excel->setAutoDefault(false);
    m_excel->hide();
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    m_cancel->setProperty("kind", QStringLiteral("text"));
    m_cancel->setAutoDefault(false);
    m_post = new QPushButton(QStringLiteral("Post"), this);
    m_post->setObjectName(QStringLiteral("postButton"));
    m_post->setAccessibleName(QStringLiteral("Post"));
    m_post->setEnabled(!preview.isEmpty());
    buttons->addWidget(m_pdf);
    buttons->addWidget(m_excel);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_post);
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_post, &QPushButton::clicked, this, &StockTakePostDialog::post);
    connect(m_excel, &QPushButton::clicked, this, &StockTakePostDialog::exportExcel);
    connect(m_pdf, &QPushButton::clicked, this, &StockTakePostDialog::exportPdf);
}

QString StockTakePostDialog::summaryText() const
{
    return m_summary->text();
}

void StockTakePostDialog::post()
{
    const std::optional<User>& user = AppContext::instance().auth().currentUser();
    if (!user)
        return;
    m_post->setEnabled(false);
    Futures::observe(
        postStockTake(AppContext::instance().database(), user->id), this,
        [this](const StockTakePosting& posting) { showPosted(posting); },
        [this](const QString& error) {
            m_post->setEnabled(true);
            MessageBar::show(this, QStringLiteral("Error posting counts: ") + error, MessageBar::Kind::Error);
        });
}

void StockTakePostDialog::showPosted(const StockTakePosting& posting)
{
    m_posting = posting;
    m_heading->setText(QStringLiteral("Stock Take Posted"));
    m_summary->setText(summaryOf(posting.lines) +
                       QStringLiteral("\nAdjustments written: %1").arg(posting.adjustments));
    m_post->hide();
    m_cancel->setText(QStringLiteral("Close"));
    m_cancel->setAccessibleName(QStringLiteral("Close"));
    m_excel->show();
    m_pdf->show();
    MessageBar::show(this, QStringLiteral("Counts posted: %1 adjustments").arg(posting.adjustments),
                     MessageBar::Kind::Success);
    Q_EMIT posted(posting);
}

void StockTakePostDialog::exportExcel()
{
    if (!m_posting)
        return;
    ExportFlows::workbook(this, m_indicator,
                          ReportExports::ready(StockFigures::varianceWorkbook(m_posting->lines)),
                          StockFigures::stockTakeNames(Clock::today()));
}

void StockTakePostDialog::exportPdf()
{
    if (!m_posting)
        return;
    const ExportNames names = StockFigures::stockTakeNames(Clock::today());
    ExportFlows::pdfTable(this, m_indicator,
                          ReportExports::ready(StockFigures::variancePdf(m_posting->lines)),
                          {names.pdfTitle,
                           StockFigures::varianceLine(m_posting->postedAt, true),
                           names.jobName,
                           {2, 3, 4, 5, 6}});
}
