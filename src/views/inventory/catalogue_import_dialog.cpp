#include "views/inventory/catalogue_import_dialog.h"

#include "config/app_theme.h"
#include "database/app_database.h"
#include "documents/csv_writer.h"
#include "documents/report_export.h"
#include "platform/file_dialogs.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "services/catalogue_import.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "util/futures.h"
#include "util/memory.h"
#include "util/task_progress.h"
#include "views/inventory/import_columns_page.h"
#include "views/inventory/import_review_page.h"
#include "widgets/message_bar.h"
#include "widgets/progress_ring.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QPushButton* button(const QString& text, const char* name, const QString& kind, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    if (!kind.isEmpty())
        b->setProperty("kind", kind);
    b->setAccessibleName(text);
    b->setAutoDefault(false);
    return b;
}

} // namespace

CatalogueImportDialog::CatalogueImportDialog(const QString& path, QWidget* parent)
    : QDialog(parent), m_path(path)
{
    setObjectName(QStringLiteral("catalogueImportDialog"));
    setWindowTitle(QStringLiteral("Import Drugs"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 20, 0, 16);
    layout->setSpacing(12);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(24, 0, 24, 0);
    auto* title = new QLabel(QStringLiteral("Import Drugs"), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    AppTheme::setStyleProperty(title, "textStyle", QStringLiteral("title"));
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    m_stepLabel = new QLabel(this);
    m_stepLabel->setObjectName(QStringLiteral("importStep"));
    AppTheme::setStyleProperty(m_stepLabel, "textStyle", QStringLiteral("secondary"));
    titleRow->addWidget(m_stepLabel);
    layout->addLayout(titleRow);

    m_pages = new QStackedWidget(this);
    m_loadingPage = new QWidget(m_pages);
    auto* loading = new QVBoxLayout(m_loadingPage);
    loading->addStretch(1);
    auto* ring = new ProgressRing(QColor::fromRgb(AppTheme::primary), 36, m_loadingPage);
    loading->addWidget(ring, 0, Qt::AlignHCenter);
    m_loadingText = new QLabel(m_loadingPage);
    m_loadingText->setObjectName(QStringLiteral("importLoadingText"));
    m_loadingText->setAlignment(Qt::AlignCenter);
    m_loadingText->setTextFormat(Qt::PlainText);
    loading->addWidget(m_loadingText);
    loading->addStretch(1);
    m_columns = new ImportColumnsPage(m_pages);
    m_review = new ImportReviewPage(m_pages);
    m_pages->addWidget(m_loadingPage);
    m_pages->addWidget(m_columns);
    m_pages->addWidget(m_review);
    layout->addWidget(m_pages, 1);

    m_progressRow = new QWidget(this);
    auto* progress = new QVBoxLayout(m_progressRow);
    progress->setContentsMargins(24, 0, 24, 0);
    progress->setSpacing(4);
    m_bar = new QProgressBar(m_progressRow);
    m_bar->setObjectName(QStringLiteral("importProgress"));
    m_bar->setAccessibleName(QStringLiteral("Progress"));
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(8);
    m_bar->setRange(0, 1000);
    m_progressText = new QLabel(m_progressRow);
    m_progressText->setObjectName(QStringLiteral("importProgressText"));
    AppTheme::setStyleProperty(m_progressText, "textStyle", QStringLiteral("secondary"));
    progress->addWidget(m_bar);
    progress->addWidget(m_progressText);
    m_progressRow->hide();
    layout->addWidget(m_progressRow);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 0, 24, 0);
    m_back = button(QStringLiteral("Back"), "importBack", QStringLiteral("text"), this);
    buttons->addWidget(m_back);
    buttons->addStretch(1);
    m_cancel = button(QStringLiteral("Cancel"), "cancelButton", QStringLiteral("text"), this);
    m_primary = button(QStringLiteral("Check All Rows"), "importPrimary", QString(), this);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_primary);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &CatalogueImportDialog::reject);
    connect(m_back, &QPushButton::clicked, this, [this] { showStep(Step::Columns); });
    connect(m_primary, &QPushButton::clicked, this, &CatalogueImportDialog::onPrimary);

    connect(m_columns, &ImportColumnsPage::sheetChosen, this, [this](const QString& sheet) {
        SpreadsheetOptions options = m_options;
        options.sheet = sheet;
        readFile(options);
    });
    connect(m_columns, &ImportColumnsPage::delimiterChosen, this, [this](char delimiter) {
        SpreadsheetOptions options = m_options;
        options.delimiter = delimiter;
        readFile(options);
    });
    connect(m_review, &ImportReviewPage::choicesChanged, this, &CatalogueImportDialog::updateButtons);
    connect(m_review, &ImportReviewPage::exportRejectedRequested, this,
            &CatalogueImportDialog::exportRejected);

    m_poll = new QTimer(this);
    m_poll->setInterval(100);
    connect(m_poll, &QTimer::timeout, this, &CatalogueImportDialog::pollProgress);

    // The dialog takes most of the window: the preview and the rejected rows are wide.
    const QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
    const QSize available =
        host ? host->size() - QSize(48, 48)
             : (screen() ? screen()->availableGeometry().size() - QSize(80, 80) : QSize(1100, 760));
    resize(qBound(560, available.width(), 1100), qBound(420, available.height(), 760));

    // Reading starts once the dialog is open, so that a file failing at once can still close it.
    QTimer::singleShot(0, this, &CatalogueImportDialog::start);
}

void CatalogueImportDialog::start()
{
    Futures::observe(
        CatalogueImport::loadCatalogue(AppContext::instance().database()), this,
        [this](const CatalogueImport::Catalogue& catalogue) {
            m_columns->setCatalogue(catalogue);
            m_catalogueLoaded = true;
            if (m_headLoaded)
                showStep(Step::Columns);
        },
        [this](const QString& error) {
            MessageBar::show(this, QStringLiteral("Error reading the catalogue: ") + error,
                             MessageBar::Kind::Error);
            QDialog::reject();
        });
    readFile({});
}

CatalogueImportDialog::~CatalogueImportDialog()
{
    // A check still running on the pool stops at its next row; its result goes nowhere.
    if (m_progress)
        m_progress->requestCancel();
    // The checked rows (about a kilobyte each) are freed with the dialog: their memory goes back.
    releaseFreedMemoryLater();
}

CatalogueImportDialog::Step CatalogueImportDialog::step() const
{
    if (m_pages->currentWidget() == m_columns)
        return Step::Columns;
    if (m_pages->currentWidget() == m_review)
        return Step::Review;
    return Step::Loading;
}

void CatalogueImportDialog::readFile(const SpreadsheetOptions& options)
{
    const bool first = !m_headLoaded;
    m_loadingText->setText(QStringLiteral("Reading ") + QFileInfo(m_path).fileName() + QStringLiteral("…"));
    showStep(Step::Loading);
    Futures::observe(
        CatalogueImport::readHeadAsync(m_path, options), this,
        [this, options](const CatalogueImport::FileHead& head) {
            m_options = options;
            m_columns->setHead(QFileInfo(m_path).fileName(), head);
            m_headLoaded = true;
            if (m_catalogueLoaded)
                showStep(Step::Columns);
        },
        [this, first](const QString& error) {
            MessageBar::show(this, QStringLiteral("Error reading file: ") + error, MessageBar::Kind::Error);
            if (first)
                QDialog::reject(); // nothing to show: the file cannot be read at all
            else
                showStep(Step::Columns); // the previous sheet or delimiter stays
        });
}

void CatalogueImportDialog::showStep(Step step)
{
    m_pages->setCurrentWidget(step == Step::Columns  ? static_cast<QWidget*>(m_columns)
                              : step == Step::Review ? static_cast<QWidget*>(m_review)
                                                     : m_loadingPage);
    m_stepLabel->setText(step == Step::Columns  ? QStringLiteral("Step 1 of 2: Columns")
                         : step == Step::Review ? QStringLiteral("Step 2 of 2: Review")
                                                : QString());
    updateButtons();
}

void CatalogueImportDialog::updateButtons()
{
    const Step now = step();
    const bool busy = isBusy();
    m_back->setVisible(now == Step::Review);
    m_back->setEnabled(!busy);
    m_primary->setVisible(now != Step::Loading);
    m_columns->setEnabled(!busy);
    m_review->setEnabled(!busy);
    if (now == Step::Review) {
        const qint64 rows = m_review->rowsToImport();
        m_primary->setText(rows == 1 ? QStringLiteral("Import 1 Row")
                                     : QStringLiteral("Import %1 Rows").arg(Fmt::grouped(double(rows))));
        m_primary->setEnabled(!busy && rows > 0);
    } else {
        m_primary->setText(QStringLiteral("Check All Rows"));
        m_primary->setEnabled(!busy);
    }
    m_primary->setAccessibleName(m_primary->text());
    m_cancel->setText(busy ? QStringLiteral("Stop") : QStringLiteral("Cancel"));
    m_cancel->setAccessibleName(m_cancel->text());
}

void CatalogueImportDialog::onPrimary()
{
    if (step() == Step::Columns)
        checkRows();
    else if (step() == Step::Review)
        importRows();
}

void CatalogueImportDialog::checkRows()
{
    if (const QStringList missing = m_columns->missingRequired(); !missing.isEmpty()) {
        MessageBar::show(this, QStringLiteral("Choose a column for: ") + missing.join(QStringLiteral(", ")),
                         MessageBar::Kind::Warning);
        return;
    }
    startBusy(QStringLiteral("Checking rows"));
    const auto progress = m_progress;
    Futures::observe(
        CatalogueImport::checkFileAsync(m_path, m_options, m_columns->rowOptions(), m_columns->catalogue(),
                                        progress),
        this,
        [this](const CatalogueImport::Review& review) {
            endBusy();
            m_review->setReview(review);
            showStep(Step::Review);
        },
        [this, progress](const QString& error) {
            endBusy();
            if (!progress->cancelRequested())
                MessageBar::show(this, QStringLiteral("Error reading file: ") + error,
                                 MessageBar::Kind::Error);
        });
}

void CatalogueImportDialog::importRows()
{
    const auto& auth = AppContext::instance().auth();
    const qint64 userId = auth.currentUser() ? auth.currentUser()->id : 0;
    const CatalogueImportPlan plan =
        m_review->review().plan(m_review->createCategories(), m_review->addToExistingBatches());
    startBusy(QStringLiteral("Importing"));
    const auto progress = m_progress;
    Futures::observe(
        importCatalogue(AppContext::instance().database(), plan, userId, progress), this,
        [this](const CatalogueImportSummary& summary) {
            endBusy();
            QString text =
                QStringLiteral("Imported %1 new %2")
                    .arg(Fmt::grouped(double(summary.batchesCreated)))
                    .arg(summary.batchesCreated == 1 ? QStringLiteral("batch") : QStringLiteral("batches"));
            if (summary.batchesTopped > 0)
                text +=
                    QStringLiteral(", added stock to %1").arg(Fmt::grouped(double(summary.batchesTopped)));
            if (summary.rowsSkipped > 0)
                text += QStringLiteral(", skipped %1").arg(Fmt::grouped(double(summary.rowsSkipped)));
            MessageBar::show(this, text, MessageBar::Kind::Success);
            accept();
        },
        [this, progress](const QString& error) {
            endBusy();
            if (progress->cancelRequested())
                MessageBar::show(this, QStringLiteral("Import cancelled: nothing was stored"),
                                 MessageBar::Kind::Warning);
            else
                MessageBar::show(this, QStringLiteral("Error importing drugs: ") + error,
                                 MessageBar::Kind::Error);
        });
}

void CatalogueImportDialog::exportRejected()
{
    const QString proposed = QFileInfo(m_path).completeBaseName() + QStringLiteral("_rejected.csv");
    const auto path = AppContext::instance().fileDialogs().saveFile(
        QStringLiteral("Export Rejected Rows"), proposed, QStringLiteral("CSV File (*.csv)"));
    if (!path)
        return;
    // Tens of thousands of rejected rows are written off the interface thread.
    Futures::observe(
        Futures::onPool(
            [target = *path, header = m_review->review().header, rows = m_review->rejectedRows()] {
                ReportExport::writeFile(target, CatalogueImport::rejectedRowsCsv(header, rows));
                return target;
            }),
        this,
        [this](const QString& saved) {
            MessageBar::show(this, QStringLiteral("Rejected rows saved to ") + saved,
                             MessageBar::Kind::Success);
        },
        [this](const QString& error) {
            MessageBar::show(this, QStringLiteral("Error saving rejected rows: ") + error,
                             MessageBar::Kind::Error);
        });
}

void CatalogueImportDialog::reject()
{
    // While a step runs, Cancel (and Escape, and closing) stops it; the dialog stays.
    if (m_progress) {
        m_progress->requestCancel();
        m_progressText->setText(QStringLiteral("Stopping…"));
        return;
    }
    QDialog::reject();
}

void CatalogueImportDialog::startBusy(const QString& action)
{
    m_action = action;
    m_progress = std::make_shared<TaskProgress>();
    m_progressRow->show();
    pollProgress();
    m_poll->start();
    updateButtons();
}

void CatalogueImportDialog::endBusy()
{
    m_poll->stop();
    m_progress.reset();
    m_progressRow->hide();
    updateButtons();
}

void CatalogueImportDialog::pollProgress()
{
    if (!m_progress)
        return;
    const double fraction = m_progress->fraction();
    if (fraction < 0) {
        m_bar->setRange(0, 0); // not known yet: the bar runs to and fro
        m_progressText->setText(m_action + QStringLiteral("…"));
    } else {
        m_bar->setRange(0, 1000);
        m_bar->setValue(qRound(fraction * 1000));
        m_progressText->setText(QStringLiteral("%1… %2%").arg(m_action).arg(qRound(fraction * 100)));
    }
}
