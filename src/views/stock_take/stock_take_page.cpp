#include "views/stock_take/stock_take_page.h"

#include "config/app_theme.h"
#include "database/app_database.h"
#include "database/operations_stock.h"
#include "database/stock_queries.h"
#include "logic/pack_lookup.h"
#include "logic/stock_figures.h"
#include "services/app_context.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "util/futures.h"
#include "views/reports/report_export_flows.h"
#include "views/reports/report_section.h"
#include "views/routes.h"
#include "views/stock_take/stock_take_model.h"
#include "views/stock_take/stock_take_post_dialog.h"
#include "views/stock_take/stock_take_table.h"
#include "widgets/elastic_column.h"
#include "widgets/message_bar.h"
#include "widgets/screen_scaffold.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

StockTakePage::StockTakePage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("stockTakePage"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new ScreenScaffold(Routes::stockTake, &AppContext::instance().auth(), this);
    root->addWidget(m_scaffold);

    m_clear = new QPushButton(QStringLiteral("Clear Counts"));
    m_clear->setObjectName(QStringLiteral("clearCountsButton"));
    m_clear->setAccessibleName(QStringLiteral("Clear Counts"));
    m_clear->setProperty("kind", QStringLiteral("text"));
    m_post = new QPushButton(AppTheme::icon(QStringLiteral("check"), Qt::white, 18),
                             QStringLiteral("Post Counts"));
    m_post->setObjectName(QStringLiteral("postCountsButton"));
    m_post->setAccessibleName(QStringLiteral("Post Counts"));
    m_scaffold->addHeaderWidget(m_clear);
    m_scaffold->addHeaderWidget(m_post);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(ScreenScaffold::contentPadding, 0, ScreenScaffold::contentPadding,
                               ScreenScaffold::contentPadding);
    column->setSpacing(0);
    column->addWidget(buildFilterRow());

    auto* card = new QFrame(content);
    card->setObjectName(QStringLiteral("stockTakeCard"));
    card->setStyleSheet(
        QStringLiteral(
            "#stockTakeCard { background: palette(base); border: 1px solid %1; border-radius: 16px; }")
            .arg(QColor::fromRgb(AppTheme::border).name()));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(1, 8, 1, 8);
    m_model = new StockTakeModel(this);
    m_table = new StockTakeTable(card);
    m_table->setObjectName(QStringLiteral("stockTakeTable"));
    m_table->setModel(m_model);
    m_table->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    const int widths[] = {0, 105, 115, 85, 90, 95, 130};
    for (int c = StockTakeModel::Batch; c < StockTakeModel::ColumnCount; ++c)
        m_table->setColumnWidth(c, widths[c]);
    ElasticColumn::apply(m_table, StockTakeModel::Name, 200);
    cardLayout->addWidget(m_table);
    column->addWidget(card, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(4, 12, 4, 0);
    m_progress = new QLabel(content);
    m_progress->setObjectName(QStringLiteral("stockTakeProgress"));
    m_progress->setFont(AppTheme::font(14, 500));
    footer->addWidget(m_progress, 1);
    m_indicator = new ExportIndicator(content);
    footer->addWidget(m_indicator);
    m_pdf = new QPushButton(
        AppTheme::icon(QStringLiteral("picture_as_pdf"), QColor::fromRgb(AppTheme::error), 18),
        QStringLiteral("Export PDF"), content);
    m_pdf->setObjectName(QStringLiteral("exportPdfButton"));
    m_pdf->setAccessibleName(QStringLiteral("Export PDF"));
    m_pdf->setToolTip(QStringLiteral("The variance sheet of the counts so far"));
    m_pdf->setProperty("kind", QStringLiteral("outlined"));
    m_excel =
        new QPushButton(AppTheme::icon(QStringLiteral("table_chart"), QColor::fromRgb(AppTheme::primary), 18),
                        QStringLiteral("Export Excel"), content);
    m_excel->setObjectName(QStringLiteral("exportExcelButton"));
    m_excel->setAccessibleName(QStringLiteral("Export Excel"));
    m_excel->setToolTip(QStringLiteral("The variance sheet of the counts so far"));
    m_excel->setProperty("kind", QStringLiteral("outlined"));
    m_countSheet =
        new QPushButton(AppTheme::icon(QStringLiteral("print"), QColor::fromRgb(AppTheme::primary), 18),
                        QStringLiteral("Print Count Sheet"), content);
    m_countSheet->setObjectName(QStringLiteral("countSheetButton"));
    m_countSheet->setAccessibleName(QStringLiteral("Print Count Sheet"));
    m_countSheet->setToolTip(QStringLiteral("The batches listed, with room to write the counts"));
    m_countSheet->setProperty("kind", QStringLiteral("outlined"));
    footer->addWidget(m_countSheet);
    footer->addWidget(m_pdf);
    footer->addWidget(m_excel);
    column->addLayout(footer);
    m_scaffold->setContent(content);

    AppDatabase& database = AppContext::instance().database();
    drugListRows(database.watchAllDrugs()).listen(this, [this](const QList<DrugListRow>& rows) {
        const QModelIndex current = m_table->currentIndex();
        const qint64 currentId = current.isValid() ? m_model->drugAt(current.row()).id : 0;
        m_model->setDrugs(rows);
        const int row = currentId ? m_model->rowOf(currentId) : 0;
        if (m_model->rowCount() > 0)
            m_table->setCurrentIndex(m_model->index(qMax(0, row), StockTakeModel::Counted));
    });
    StockQueries(database).watchStockTakeCounts().listen(this, [this](const QList<StockCount>& counts) {
        // Counts typed here and not yet stored would flicker away: wait for their own delivery.
        if (m_pendingSaves == 0)
            m_model->setCounts(counts);
    });
    database.watchAllCategories().listen(this,
                                         [this](const QList<DrugCategory>& list) { fillCategories(list); });

    connect(m_model, &StockTakeModel::countEdited, this, &StockTakePage::store);
    connect(m_model, &StockTakeModel::countRefused, this,
            [this](const QString& message) { MessageBar::show(this, message, MessageBar::Kind::Warning); });
    connect(m_model, &StockTakeModel::totalsChanged, this, &StockTakePage::updateProgress);
    connect(m_post, &QPushButton::clicked, this, &StockTakePage::showPost);
    connect(m_clear, &QPushButton::clicked, this, &StockTakePage::confirmClear);
    connect(m_excel, &QPushButton::clicked, this, &StockTakePage::exportExcel);
    connect(m_pdf, &QPushButton::clicked, this, &StockTakePage::exportPdf);
    connect(m_countSheet, &QPushButton::clicked, this, &StockTakePage::printCountSheet);
    updateProgress();
    m_table->setFocus();
}

QWidget* StockTakePage::buildFilterRow()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 16, 0, 16);
    layout->setSpacing(12);
    const QString hint = QStringLiteral("Search drugs by name, batch number...");
    m_search = new QLineEdit(row);
    m_search->setObjectName(QStringLiteral("stockTakeSearch"));
    m_search->setPlaceholderText(hint);
    m_search->setAccessibleName(hint);
    m_search->setClearButtonEnabled(true);
    m_search->addAction(AppTheme::icon(QStringLiteral("search"), QColor::fromRgb(AppTheme::textHint), 20),
                        QLineEdit::LeadingPosition);
    m_category = new QComboBox(row);
    m_category->setObjectName(QStringLiteral("stockTakeCategory"));
    m_category->setAccessibleName(QStringLiteral("Category"));
    m_category->setToolTip(QStringLiteral("Category"));
    m_category->addItem(QStringLiteral("All"));
    m_blind = new QCheckBox(QStringLiteral("Blind Count"), row);
    m_blind->setObjectName(QStringLiteral("blindCountField"));
    m_blind->setAccessibleName(m_blind->text());
    m_blind->setToolTip(QStringLiteral("Hide the stock the system expects while counting"));
    connect(m_blind, &QCheckBox::toggled, this, &StockTakePage::applyBlind);
    layout->addWidget(m_search, 2);
    layout->addWidget(m_category, 1);
    layout->addWidget(m_blind);
    connect(m_search, &QLineEdit::textChanged, this, &StockTakePage::applyFilter);
    connect(m_category, &QComboBox::currentIndexChanged, this, &StockTakePage::applyFilter);
    // Enter goes to the first count; a scanned pack's batch first.
    connect(m_search, &QLineEdit::returnPressed, this, &StockTakePage::findScannedPack);
    return row;
}

void StockTakePage::fillCategories(const QList<DrugCategory>& categories)
{
    m_categories = categories;
    const QString keep = m_category->currentText();
    {
        const QSignalBlocker blocker(m_category);
        m_category->clear();
        m_category->addItem(QStringLiteral("All"));
        for (const DrugCategory& category : categories)
            m_category->addItem(category.name, category.id);
        m_category->setCurrentIndex(qMax(0, m_category->findText(keep, Qt::MatchExactly)));
    }
    applyFilter();
}

void StockTakePage::applyFilter()
{
    DrugFilter filter;
    filter.search = m_search->text();
    if (m_category->currentIndex() > 0)
        filter.categoryId = m_category->currentData().toLongLong();
    m_model->setFilter(filter);
    if (m_model->rowCount() > 0)
        m_table->setCurrentIndex(m_model->index(0, StockTakeModel::Counted));
}

void StockTakePage::findScannedPack()
{
    const PackLookup::Found found = PackLookup::lookUp(
        m_search->text(),
        [this](const std::function<bool(const Drug&)>& test) { return m_model->batchesWhere(test); },
        Clock::today());
    using Kind = PackLookup::Found::Kind;
    const bool unknownCode = found.kind == Kind::NotACode && m_model->rowCount() == 0 &&
                             m_model->hasDrugs() && PackLookup::looksLikeCode(m_search->text());
    if (found.kind == Kind::Refused || unknownCode) {
        // Named, and left selected: the next scan replaces it.
        MessageBar::show(this,
                         unknownCode ? PackLookup::notInCatalogue(m_search->text().trimmed()) : found.message,
                         MessageBar::Kind::Error);
        m_search->selectAll();
        return;
    }
    if (found.kind == Kind::Batches)
        m_search->setText(found.barcode); // the drug's batches, listed by its barcode
    if (m_model->rowCount() == 0)
        return;
    int row = 0;
    for (int r = 0; r < m_model->rowCount() && !found.batch.isEmpty(); ++r)
        if (m_model->drugAt(r).batchNumber == found.batch)
            row = r;
    m_table->setCurrentIndex(m_model->index(row, StockTakeModel::Counted));
    m_table->setFocus();
}

StockTakePostDialog* StockTakePage::postDialog() const
{
    return m_postDialog.data();
}

QString StockTakePage::progressText() const
{
    return m_progress->text();
}

void StockTakePage::updateProgress()
{
    const qint64 counted = m_model->countedBatches();
    QString progress = QStringLiteral("%1 of %2 batches counted")
                           .arg(Fmt::grouped(double(counted)), Fmt::grouped(double(m_model->totalBatches())));
    if (!m_blind->isChecked())
        progress += QStringLiteral(" · %1 differ").arg(m_model->differingBatches());
    m_progress->setText(progress);
    m_post->setEnabled(counted > 0);
    m_clear->setEnabled(!m_model->counts().isEmpty());
    m_excel->setEnabled(counted > 0);
    m_pdf->setEnabled(counted > 0);
}

void StockTakePage::store(qint64 drugId, std::optional<StockCount> count)
{
    AppDatabase& database = AppContext::instance().database();
    ++m_pendingSaves;
    QFuture<void> saved =
        count ? saveStockTakeCount(database, *count) : removeStockTakeCount(database, drugId);
    Futures::observe(
        saved, this, [this] { --m_pendingSaves; },
        [this](const QString& error) {
            --m_pendingSaves;
            MessageBar::show(this, QStringLiteral("Error saving the count: ") + error,
                             MessageBar::Kind::Error);
        });
}

void StockTakePage::showPost()
{
    if (m_postDialog)
        return;
    Futures::observe(
        StockQueries(AppContext::instance().database()).getStockTakeVariance(), this,
        [this](const QList<VarianceLine>& lines) {
            if (m_postDialog)
                return;
            m_postDialog = new StockTakePostDialog(lines, m_scaffold);
            m_postDialog->setAttribute(Qt::WA_DeleteOnClose);
            m_postDialog->open();
        },
        [this](const QString& error) {
            MessageBar::show(this, QStringLiteral("Error reading the counts: ") + error,
                             MessageBar::Kind::Error);
        });
}

void StockTakePage::confirmClear()
{
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Clear Counts"),
                                QStringLiteral("Clear all %1 counts of this stock take? Nothing is adjusted.")
                                    .arg(m_model->counts().size()),
                                QMessageBox::Cancel, m_scaffold);
    box->setObjectName(QStringLiteral("clearCountsDialog"));
    QPushButton* clear = box->addButton(QStringLiteral("Clear Counts"), QMessageBox::DestructiveRole);
    clear->setObjectName(QStringLiteral("confirmClearButton"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(clear, &QPushButton::clicked, this, [this] {
        Futures::observe(
            clearStockTakeCounts(AppContext::instance().database()), this,
            [this] { MessageBar::show(this, QStringLiteral("Counts cleared"), MessageBar::Kind::Success); },
            [this](const QString& error) {
                MessageBar::show(this, QStringLiteral("Error clearing counts: ") + error,
                                 MessageBar::Kind::Error);
            });
    });
    box->open();
}

void StockTakePage::exportExcel()
{
    QFuture<QList<VarianceLine>> lines =
        StockQueries(AppContext::instance().database()).getStockTakeVariance();
    ExportFlows::workbook(this, m_indicator, ReportExports::later([lines] {
                              return StockFigures::varianceWorkbook(lines.result());
                          }),
                          StockFigures::stockTakeNames(Clock::today()));
}

void StockTakePage::applyBlind()
{
    const bool blind = m_blind->isChecked();
    for (int column : {StockTakeModel::InStock, StockTakeModel::Variance, StockTakeModel::VarianceValue})
        m_table->setColumnHidden(column, blind);
    updateProgress();
}

void StockTakePage::printCountSheet()
{
    QList<Drug> batches;
    for (int row = 0; row < m_model->rowCount(); ++row)
        batches.append(m_model->drugAt(row));
    const bool blind = m_blind->isChecked();
    const ExportNames names = StockFigures::countSheetNames(Clock::today());
    ExportFlows::pdfTable(this, m_indicator, ReportExports::later([batches, blind] {
                              return StockFigures::countSheet(batches, blind);
                          }),
                          {names.pdfTitle, StockFigures::countSheetLine(Clock::today()), names.jobName,
                           blind ? QList<int>{} : QList<int>{3}});
}

void StockTakePage::exportPdf()
{
    const ExportNames names = StockFigures::stockTakeNames(Clock::today());
    QFuture<QList<VarianceLine>> lines =
        StockQueries(AppContext::instance().database()).getStockTakeVariance();
    ExportFlows::pdfTable(
        this, m_indicator,
        ReportExports::later([lines] { return StockFigures::variancePdf(lines.result()); }),
        {names.pdfTitle, StockFigures::varianceLine(Clock::now(), false), names.jobName, {2, 3, 4, 5, 6}});
}
