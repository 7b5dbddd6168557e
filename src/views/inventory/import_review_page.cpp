#include "views/inventory/import_review_page.h"

#include "config/app_theme.h"
#include "util/formatting.h"
#include "views/inventory/rejected_rows_model.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QString count(qint64 n, const char* one, const char* many)
{
    return Fmt::grouped(double(n)) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

} // namespace

ImportReviewPage::ImportReviewPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("importReviewPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 0, 24, 0);
    layout->setSpacing(12);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("importSummary"));
    m_summary->setWordWrap(true);
    m_summary->setFont(AppTheme::font(14, 600));
    layout->addWidget(m_summary);

    m_createCategories = new QCheckBox(this);
    m_createCategories->setObjectName(QStringLiteral("importCreateCategories"));
    m_createCategories->setChecked(true);
    connect(m_createCategories, &QCheckBox::toggled, this, &ImportReviewPage::refresh);
    layout->addWidget(m_createCategories);

    m_batchChoice = new QWidget(this);
    auto* batchLayout = new QVBoxLayout(m_batchChoice);
    batchLayout->setContentsMargins(0, 0, 0, 0);
    batchLayout->setSpacing(4);
    m_batchQuestion = new QLabel(m_batchChoice);
    m_batchQuestion->setWordWrap(true);
    batchLayout->addWidget(m_batchQuestion);
    m_addToStock = new QRadioButton(QStringLiteral("Add their quantity to the batch's stock"), m_batchChoice);
    m_addToStock->setObjectName(QStringLiteral("importAddToStock"));
    m_addToStock->setAccessibleName(m_addToStock->text());
    m_addToStock->setChecked(true);
    m_skip = new QRadioButton(QStringLiteral("Skip them"), m_batchChoice);
    m_skip->setObjectName(QStringLiteral("importSkipExisting"));
    m_skip->setAccessibleName(m_skip->text());
    auto* group = new QButtonGroup(m_batchChoice);
    group->addButton(m_addToStock);
    group->addButton(m_skip);
    connect(m_addToStock, &QRadioButton::toggled, this, &ImportReviewPage::refresh);
    batchLayout->addWidget(m_addToStock);
    batchLayout->addWidget(m_skip);
    layout->addWidget(m_batchChoice);

    auto* rejectedHeader = new QHBoxLayout;
    m_rejectedTitle = new QLabel(this);
    m_rejectedTitle->setFont(AppTheme::font(14, 600));
    rejectedHeader->addWidget(m_rejectedTitle, 1);
    m_exportRejected =
        new QPushButton(AppTheme::icon(QStringLiteral("download"), QColor::fromRgb(AppTheme::primary), 18),
                        QStringLiteral("Export Rejected Rows"), this);
    m_exportRejected->setObjectName(QStringLiteral("importExportRejected"));
    m_exportRejected->setProperty("kind", QStringLiteral("outlined"));
    m_exportRejected->setAccessibleName(m_exportRejected->text());
    connect(m_exportRejected, &QPushButton::clicked, this, &ImportReviewPage::exportRejectedRequested);
    rejectedHeader->addWidget(m_exportRejected);
    layout->addLayout(rejectedHeader);

    m_rejected = new RejectedRowsModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("importRejected"));
    m_table->setAccessibleName(QStringLiteral("Rejected rows"));
    AppTheme::setupTable(m_table);
    m_table->setModel(m_rejected);
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(RejectedRowsModel::RowColumn, 70);
    m_table->setColumnWidth(RejectedRowsModel::ReasonColumn, 420);
    layout->addWidget(m_table, 1);
}

void ImportReviewPage::setReview(const CatalogueImport::Review& review)
{
    m_review = review;
    m_createCategories->setChecked(true);
    m_addToStock->setChecked(true);
    refresh();
}

bool ImportReviewPage::createCategories() const
{
    return m_createCategories->isChecked();
}

bool ImportReviewPage::addToExistingBatches() const
{
    return m_addToStock->isChecked();
}

QList<CatalogueImport::RejectedRow> ImportReviewPage::rejectedRows() const
{
    return m_review.rejectedRows(createCategories());
}

qint64 ImportReviewPage::rowsToImport() const
{
    return m_review.accepted.size() - (createCategories() ? 0 : m_review.newCategoryRows());
}

void ImportReviewPage::refresh()
{
    const QList<CatalogueImport::RejectedRow> rejected = rejectedRows();
    QString summary = count(rowsToImport(), "row is ready to import", "rows are ready to import") +
                      QStringLiteral(", ") + count(rejected.size(), "row is rejected", "rows are rejected");
    if (m_review.emptyRows > 0)
        summary += QStringLiteral(", ") +
                   count(m_review.emptyRows, "empty row is skipped", "empty rows are skipped");
    m_summary->setText(summary + QLatin1Char('.'));

    const qsizetype newCategories = m_review.newCategories.size();
    m_createCategories->setVisible(newCategories > 0);
    QString names = m_review.newCategories.mid(0, 5).join(QStringLiteral(", "));
    if (newCategories > 5)
        names += QStringLiteral(", …");
    m_createCategories->setText((newCategories == 1
                                     ? QStringLiteral("Create the new category: ")
                                     : QStringLiteral("Create the %1 new categories: ").arg(newCategories)) +
                                names);
    m_createCategories->setAccessibleName(m_createCategories->text());

    // Rows of a batch already there, among those that will be imported.
    qint64 matching = 0;
    for (const CatalogueImport::AcceptedRow& row : m_review.accepted)
        matching += row.matchesBatch && (createCategories() || !row.row.newCategory);
    m_batchChoice->setVisible(matching > 0);
    m_batchQuestion->setText(count(matching,
                                   "row matches a batch already listed (same name and batch number):",
                                   "rows match a batch already listed (same name and batch number):"));

    m_rejected->setRows(rejected);
    m_rejectedTitle->setText(rejected.isEmpty() ? QStringLiteral("No rejected rows")
                                                : QStringLiteral("Rejected rows"));
    m_exportRejected->setEnabled(!rejected.isEmpty());
    m_table->setVisible(!rejected.isEmpty());
    Q_EMIT choicesChanged();
}
