#include "views/reports/stock_movements_view.h"

#include "config/app_theme.h"
#include "database/app_database.h"
#include "database/stock_rules.h"
#include "logic/stock_figures.h"
#include "services/app_context.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "views/reports/report_export_flows.h"
#include "views/reports/report_section.h"
#include "views/reports/report_table_view.h"
#include "views/reports/summary_card.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QComboBox* filterBox(const QString& name, const QString& label, const QString& all, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setAccessibleName(label);
    box->setToolTip(label);
    box->addItem(all);
    box->setMinimumWidth(160);
    return box;
}

// Keeps the chosen entry (by its data) when the list is filled again.
void refill(QComboBox* box, const QList<QPair<QString, qint64>>& entries)
{
    const QVariant keep = box->currentData();
    const QSignalBlocker blocker(box);
    while (box->count() > 1)
        box->removeItem(1);
    for (const auto& [text, id] : entries)
        box->addItem(text, id);
    box->setCurrentIndex(qMax(0, box->findData(keep)));
}

} // namespace

StockMovementsView::StockMovementsView(QWidget* parent) : ReportView(parent)
{
    setObjectName(QStringLiteral("stockMovementsView"));
    column()->addWidget(buildFilterRow());

    m_cards = new SummaryCardRow;
    m_in = new SummaryCard(QStringLiteral("Units in"), QStringLiteral("local_shipping"),
                           QColor::fromRgb(AppTheme::primary));
    m_out = new SummaryCard(QStringLiteral("Units out"), QStringLiteral("point_of_sale"),
                            QColor::fromRgb(AppTheme::secondary));
    m_adjusted = new SummaryCard(QStringLiteral("Units adjusted"), QStringLiteral("sync"),
                                 QColor::fromRgb(AppTheme::warning));
    for (SummaryCard* card : {m_in, m_out, m_adjusted})
        m_cards->addCard(card);
    column()->addWidget(m_cards);

    m_section = new ReportSection(QStringLiteral("Stock Movements"), ReportSection::Exports::PdfAndExcel);
    m_section->setObjectName(QStringLiteral("stockMovementsSection"));
    m_note = new QLabel;
    m_note->setObjectName(QStringLiteral("stockMovementsNote"));
    AppTheme::setStyleProperty(m_note, "textStyle", QStringLiteral("caption"));
    m_section->body()->addWidget(m_note);
    auto* model = new ReportTableModel(StockFigures::movementsHeader());
    for (int c : {4, 5, 6})
        model->setColumnAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    m_table = new ReportTableView(model);
    m_table->setObjectName(QStringLiteral("stockMovementsTable"));
    m_table->setStretchColumn(7);
    m_table->setAccessibleName(QStringLiteral("Stock Movements"));
    m_section->body()->addWidget(m_table);
    column()->addWidget(m_section);
    column()->addStretch(1);
    connect(m_section, &ReportSection::excelRequested, this, &StockMovementsView::exportExcel);
    connect(m_section, &ReportSection::pdfRequested, this, &StockMovementsView::exportPdf);

    AppDatabase& database = AppContext::instance().database();
    database.watchAllCategories().listen(this, [this](const QList<DrugCategory>& categories) {
        QList<QPair<QString, qint64>> entries;
        for (const DrugCategory& category : categories)
            entries.append({category.name, category.id});
        refill(m_category, entries);
    });
    database.watchAllUsers().listen(this, [this](const QList<User>& users) {
        QList<QPair<QString, qint64>> entries;
        for (const User& user : users)
            entries.append({user.fullName, user.id});
        refill(m_user, entries);
    });
}

QWidget* StockMovementsView::buildFilterRow()
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("stockMovementsFilters"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_type = filterBox(QStringLiteral("movementTypeFilter"), QStringLiteral("Type"),
                       QStringLiteral("All Types"), row);
    for (const QString& type :
         {StockRules::MovementType::in, StockRules::MovementType::out, StockRules::MovementType::adjustment})
        m_type->addItem(type, type);
    m_category = filterBox(QStringLiteral("movementCategoryFilter"), QStringLiteral("Category"),
                           QStringLiteral("All Categories"), row);
    m_user = filterBox(QStringLiteral("movementUserFilter"), QStringLiteral("User"),
                       QStringLiteral("All Users"), row);
    layout->addWidget(m_type);
    layout->addWidget(m_category);
    layout->addWidget(m_user);
    layout->addStretch(1);
    for (QComboBox* box : {m_type, m_category, m_user})
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (hasStarted())
                subscribe();
        });
    return row;
}

MovementFilter StockMovementsView::filter() const
{
    MovementFilter filter;
    if (m_type->currentIndex() > 0)
        filter.type = m_type->currentData().toString();
    if (m_category->currentIndex() > 0)
        filter.categoryId = m_category->currentData().toLongLong();
    if (m_user->currentIndex() > 0)
        filter.userId = m_user->currentData().toLongLong();
    return filter;
}

QList<SummaryCard*> StockMovementsView::cards() const
{
    return {m_in, m_out, m_adjusted};
}

QString StockMovementsView::tableNote() const
{
    return m_note->text();
}

void StockMovementsView::subscribe()
{
    delete m_subscription;
    m_subscription = StockQueries(AppContext::instance().database())
                         .watchMovementsReport(period().start, period().end, filter(), shownMovements)
                         .listen(
                             this, [this](const QList<MovementsReport>& rows) { present(rows.value(0)); },
                             [this](const QString&) { showFailed(); });
}

void StockMovementsView::present(const MovementsReport& report)
{
    m_report = report;
    m_shownPeriod = period();
    const StockFigures::MovementCards cards = StockFigures::movementCards(report.totals);
    m_in->setValue(cards.valueIn);
    m_in->setCaption(cards.unitsIn);
    m_out->setValue(cards.valueOut);
    m_out->setCaption(cards.unitsOut);
    m_adjusted->setValue(cards.valueAdjusted);
    m_adjusted->setCaption(cards.unitsAdjusted);
    const qint64 total = report.totals.movements;
    m_note->setText(
        total == 0 ? QStringLiteral("No movements in this period")
        : total > report.latest.size()
            ? QStringLiteral("The latest %1 of %2 movements, newest first; the exports hold all of them")
                  .arg(report.latest.size())
                  .arg(Fmt::grouped(double(total)))
            : QStringLiteral("%1 movements, newest first").arg(total));
    QList<QStringList> rows;
    rows.reserve(report.latest.size());
    for (const MovementLine& line : report.latest)
        rows.append(StockFigures::movementCells(line));
    m_table->reportModel()->setTextRows(rows);
    showDelivered();
}

void StockMovementsView::exportExcel()
{
    QFuture<QList<MovementLine>> lines = StockQueries(AppContext::instance().database())
                                             .getMovementsBetween(period().start, period().end, filter());
    ExportFlows::workbook(this, m_section->exportIndicator(), ReportExports::later([lines] {
                              return StockFigures::movementsWorkbook(lines.result());
                          }),
                          StockFigures::movementsNames(Clock::today()));
}

void StockMovementsView::exportPdf()
{
    const ExportNames names = StockFigures::movementsNames(Clock::today());
    QFuture<QList<MovementLine>> lines = StockQueries(AppContext::instance().database())
                                             .getMovementsBetween(period().start, period().end, filter());
    ExportFlows::pdfTable(this, m_section->exportIndicator(), ReportExports::later([lines] {
                              return StockFigures::movementsPdf(lines.result());
                          }),
                          {names.pdfTitle, period().pdfLine(), names.jobName, {4, 5, 6, 9}, true});
}
