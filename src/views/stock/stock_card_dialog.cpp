#include "views/stock/stock_card_dialog.h"

#include "config/app_theme.h"
#include "database/operations_orders.h"
#include "logic/stock_figures.h"
#include "services/app_context.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "util/futures.h"
#include "views/reports/report_export_flows.h"
#include "views/reports/report_section.h"
#include "views/stock/adjust_stock_dialog.h"
#include "views/stock/movement_table_model.h"
#include "widgets/elastic_column.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

StockCardDialog::StockCardDialog(qint64 drugId, QWidget* parent) : QDialog(parent), m_drugId(drugId)
{
    setObjectName(QStringLiteral("stockCardDialog"));
    setWindowTitle(QStringLiteral("Stock Card"));
    setAccessibleName(QStringLiteral("Stock Card"));
    setModal(true);
    resize(920, 600);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(12);

    auto* title = new QLabel(QStringLiteral("Stock Card"), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    AppTheme::setStyleProperty(title, "textStyle", QStringLiteral("title"));
    layout->addWidget(title);

    m_batchLine = new QLabel(this);
    m_batchLine->setObjectName(QStringLiteral("stockCardBatch"));
    m_batchLine->setTextFormat(Qt::PlainText);
    m_batchLine->setWordWrap(true);
    m_batchLine->setFont(AppTheme::font(14, 600));
    layout->addWidget(m_batchLine);

    m_onOrder = new QLabel(this);
    m_onOrder->setObjectName(QStringLiteral("stockCardOnOrder"));
    m_onOrder->setTextFormat(Qt::PlainText);
    m_onOrder->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::primary).name()));
    m_onOrder->hide();
    layout->addWidget(m_onOrder);

    m_agreement = new QLabel(this);
    m_agreement->setObjectName(QStringLiteral("stockCardAgreement"));
    m_agreement->setTextFormat(Qt::PlainText);
    m_agreement->setWordWrap(true);
    layout->addWidget(m_agreement);

    m_model = new MovementTableModel(MovementTableModel::Layout::StockCard, this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("stockCardTable"));
    m_table->setAccessibleName(QStringLiteral("Movements"));
    m_table->setModel(m_model);
    AppTheme::setupTable(m_table);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setStretchLastSection(false);
    const int widths[] = {150, 110, 95, 115, 110, 220, 160};
    for (int column = 0; column < int(std::size(widths)); ++column)
        m_table->setColumnWidth(column, widths[column]);
    ElasticColumn::apply(m_table, 5, 180);
    layout->addWidget(m_table, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_adjust = new QPushButton(AppTheme::icon(QStringLiteral("edit"), Qt::white, 18),
                               QStringLiteral("Adjust Stock"), this);
    m_adjust->setObjectName(QStringLiteral("adjustStockButton"));
    m_adjust->setAccessibleName(QStringLiteral("Adjust Stock"));
    m_adjust->setProperty("kind", QStringLiteral("secondary"));
    m_adjust->setAutoDefault(false);
    m_adjust->setEnabled(false);
    buttons->addWidget(m_adjust);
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
    m_excel =
        new QPushButton(AppTheme::icon(QStringLiteral("table_chart"), QColor::fromRgb(AppTheme::primary), 18),
                        QStringLiteral("Export Excel"), this);
    m_excel->setObjectName(QStringLiteral("exportExcelButton"));
    m_excel->setAccessibleName(QStringLiteral("Export Excel"));
    m_excel->setProperty("kind", QStringLiteral("outlined"));
    m_excel->setAutoDefault(false);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setProperty("kind", QStringLiteral("text"));
    m_pdf->setEnabled(false);
    m_excel->setEnabled(false);
    buttons->addWidget(m_pdf);
    buttons->addWidget(m_excel);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_adjust, &QPushButton::clicked, this, &StockCardDialog::showAdjustment);
    connect(m_excel, &QPushButton::clicked, this, &StockCardDialog::exportExcel);
    connect(m_pdf, &QPushButton::clicked, this, &StockCardDialog::exportPdf);

    watchOnOrder(AppContext::instance().database())
        .listen(this, [this](const QList<QHash<QString, qint64>>& units) {
            m_unitsOnOrder = units.value(0);
            if (m_delivered)
                present(m_card);
        });
    m_batchLine->setText(QStringLiteral("Loading…"));
    StockQueries(AppContext::instance().database())
        .watchStockCard(m_drugId)
        .listen(this, [this](const QList<StockCard>& cards) {
            if (!cards.isEmpty())
                present(cards.first());
        });
}

StockCardDialog* StockCardDialog::open(qint64 drugId, QWidget* parent)
{
    auto* dialog = new StockCardDialog(drugId, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->QDialog::open();
    return dialog;
}

QString StockCardDialog::onOrderText() const
{
    return m_onOrder->isHidden() ? QString() : m_onOrder->text();
}

QString StockCardDialog::agreementText() const
{
    return m_agreement->text();
}

void StockCardDialog::present(const StockCard& card)
{
    const qint64 onOrder = card.drug ? m_unitsOnOrder.value(card.drug->name) : 0;
    m_onOrder->setText(QStringLiteral("On order: %1 units").arg(Fmt::grouped(double(onOrder))));
    m_onOrder->setVisible(onOrder > 0);
    const bool first = !m_delivered;
    m_card = card;
    m_delivered = true;
    m_batchLine->setText(StockFigures::batchLine(card));
    const StockAgreement agreement = stockAgreement(card);
    m_agreement->setText(card.drug ? StockFigures::agreementText(agreement) : QString());
    const bool agrees = agreement.kind == StockAgreement::Kind::Agrees;
    m_agreement->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 8px 12px; }")
            .arg(QColor::fromRgb(agrees ? AppTheme::primary : 0xFFE65100).name(),
                 AppTheme::css(AppTheme::tint(agrees ? AppTheme::primary : AppTheme::warning, 0.10))));
    m_agreement->setVisible(card.drug.has_value());
    const PackLevels units = card.drug ? PackLevels::of(*card.drug) : PackLevels();
    m_model->setLines(card.lines, stockCardGaps(card), units);
    if (first && units.hasPacks()) {
        // Room for the pack equivalents: "+300 tab = +3 box", "234 tab = 2 box 3 strip 4 tab".
        resize(std::max(width(), 1000), height());
        m_table->setColumnWidth(2, 150);
        m_table->setColumnWidth(4, 190);
    }
    m_adjust->setEnabled(card.drug.has_value());
    m_excel->setEnabled(card.drug.has_value());
    m_pdf->setEnabled(card.drug.has_value());
    // The latest movements are what one opens a card for: start at the bottom.
    if (first)
        m_table->scrollToBottom();
    Q_EMIT delivered();
}

void StockCardDialog::showAdjustment()
{
    if (!m_card.drug)
        return;
    auto* dialog = new AdjustStockDialog(*m_card.drug, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void StockCardDialog::exportExcel()
{
    if (!m_card.drug)
        return;
    ExportFlows::workbook(this, m_indicator, ReportExports::ready(StockFigures::stockCardWorkbook(m_card)),
                          StockFigures::stockCardNames(*m_card.drug, Clock::today()));
}

void StockCardDialog::exportPdf()
{
    if (!m_card.drug)
        return;
    const ExportNames names = StockFigures::stockCardNames(*m_card.drug, Clock::today());
    const QString line = StockFigures::batchLine(m_card) + QStringLiteral("\n") +
                         StockFigures::agreementText(stockAgreement(m_card));
    ExportFlows::pdfTable(this, m_indicator, ReportExports::ready(StockFigures::stockCardPdf(m_card)),
                          {names.pdfTitle, line, names.jobName, {2, 3, 4}, true});
}
