#include "views/inventory/import_columns_page.h"

#include "config/app_theme.h"
#include "services/app_context.h"
#include "services/settings_service.h"
#include "views/inventory/import_preview_model.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString notInFile = QStringLiteral("(not in the file)");
const QString noFallback = QStringLiteral("(none: such rows are rejected)");

// A label above its drop-down, named for screen readers by the label.
QWidget* labelled(const QString& text, QComboBox* box, QLabel** label = nullptr)
{
    auto* group = new QWidget;
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = new QLabel(text, group);
    caption->setFont(AppTheme::font(12, 600));
    caption->setBuddy(box);
    box->setAccessibleName(text);
    column->addWidget(caption);
    column->addWidget(box);
    if (label)
        *label = caption;
    return group;
}

QString fieldLabel(int field)
{
    const ColumnInfo& column = Drug::table().columns[field];
    return column.heading + (column.required ? QStringLiteral(" *") : QString());
}

} // namespace

ImportColumnsPage::ImportColumnsPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("importColumnsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 0, 24, 0);
    layout->setSpacing(12);

    auto* source = new QHBoxLayout;
    source->setSpacing(16);
    m_file = new QLabel(this);
    m_file->setObjectName(QStringLiteral("importFileName"));
    m_file->setTextFormat(Qt::PlainText);
    m_file->setWordWrap(true);
    source->addWidget(m_file, 1);
    m_sheet = new QComboBox(this);
    m_sheet->setObjectName(QStringLiteral("importSheet"));
    source->addWidget(labelled(QStringLiteral("Sheet"), m_sheet, &m_sheetLabel));
    m_delimiter = new QComboBox(this);
    m_delimiter->setObjectName(QStringLiteral("importDelimiter"));
    m_delimiter->addItem(QStringLiteral("Comma"), int(','));
    m_delimiter->addItem(QStringLiteral("Semicolon"), int(';'));
    m_delimiter->addItem(QStringLiteral("Tab"), int('\t'));
    source->addWidget(labelled(QStringLiteral("Delimiter"), m_delimiter, &m_delimiterLabel));
    layout->addLayout(source);
    connect(m_sheet, &QComboBox::activated, this,
            [this](int index) { Q_EMIT sheetChosen(m_sheet->itemText(index)); });
    connect(m_delimiter, &QComboBox::activated, this,
            [this](int index) { Q_EMIT delimiterChosen(char(m_delimiter->itemData(index).toInt())); });

    auto* hint =
        new QLabel(QStringLiteral("Choose the column of the file that holds each field. Fields marked * "
                                  "are required, as in the drug editor."),
                   this);
    hint->setWordWrap(true);
    AppTheme::setStyleProperty(hint, "textStyle", QStringLiteral("secondary"));
    layout->addWidget(hint);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    constexpr int perRow = 5;
    int i = 0;
    for (int field : CatalogueColumns::fields()) {
        auto* box = new QComboBox(this);
        box->setObjectName(QStringLiteral("importField_") + Drug::table().columns[field].field);
        box->setMinimumContentsLength(10);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        connect(box, &QComboBox::currentIndexChanged, this, &ImportColumnsPage::refreshPreview);
        m_fields.insert(field, box);
        grid->addWidget(labelled(fieldLabel(field), box), i / perRow, i % perRow);
        ++i;
    }
    m_fallback = new QComboBox(this);
    m_fallback->setObjectName(QStringLiteral("importFallbackCategory"));
    m_fallback->addItem(noFallback);
    connect(m_fallback, &QComboBox::currentIndexChanged, this, &ImportColumnsPage::refreshPreview);
    grid->addWidget(labelled(QStringLiteral("Category for rows without one"), m_fallback), i / perRow,
                    i % perRow, 1, perRow - i % perRow);
    layout->addLayout(grid);

    auto* previewTitle = new QLabel(QStringLiteral("Preview of the first rows as they will be stored"), this);
    previewTitle->setFont(AppTheme::font(14, 600));
    layout->addWidget(previewTitle);
    m_preview = new ImportPreviewModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("importPreview"));
    m_table->setAccessibleName(QStringLiteral("Preview of the first rows as they will be stored"));
    AppTheme::setupTable(m_table);
    m_table->setModel(m_preview);
    m_table->setWordWrap(false);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_table, 1);
}

QString ImportColumnsPage::columnTitle(int column) const
{
    const QString header = m_head.header.cell(column).text.simplified();
    // Spreadsheet letters for columns without a heading: A ... Z, AA ...
    QString letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return header.isEmpty() ? QStringLiteral("Column ") + letters : header.left(60);
}

void ImportColumnsPage::setHead(const QString& fileName, const CatalogueImport::FileHead& head)
{
    m_head = head;
    const bool workbook = head.info.format == SpreadsheetInfo::Format::Xlsx;
    m_file->setText(QStringLiteral("File: ") + fileName +
                    (workbook ? QString() : QStringLiteral(" (%1)").arg(head.info.encoding)));
    m_sheet->setVisible(workbook);
    m_sheetLabel->setVisible(workbook);
    m_delimiter->setVisible(!workbook);
    m_delimiterLabel->setVisible(!workbook);
    {
        const QSignalBlocker blockSheet(m_sheet);
        const QSignalBlocker blockDelimiter(m_delimiter);
        m_sheet->clear();
        m_sheet->addItems(head.info.sheets);
        m_sheet->setCurrentText(head.info.sheet);
        m_delimiter->setCurrentIndex(m_delimiter->findData(int(head.info.delimiter)));
    }

    const CatalogueColumns::Mapping guess = CatalogueColumns::guessMapping(head.header.texts());
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        const int field = it.key();
        QComboBox* box = it.value();
        const QSignalBlocker blocker(box);
        box->clear();
        box->addItem(notInFile, -1);
        for (int c = 0; c < head.header.cells.size(); ++c)
            box->addItem(columnTitle(c), c);
        box->setCurrentIndex(qMax(0, box->findData(guess.column(field))));
    }
    refreshPreview();
}

void ImportColumnsPage::setCatalogue(const CatalogueImport::Catalogue& catalogue)
{
    m_catalogue = catalogue;
    const QSignalBlocker blocker(m_fallback);
    const QString keep = m_fallback->currentText();
    m_fallback->clear();
    m_fallback->addItem(noFallback);
    for (const DrugCategory& category : catalogue.categories)
        m_fallback->addItem(category.name);
    m_fallback->setCurrentIndex(qMax(0, m_fallback->findText(keep)));
    refreshPreview();
}

CatalogueRowOptions ImportColumnsPage::rowOptions() const
{
    CatalogueRowOptions options;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        options.mapping.set(it.key(),
                            it.value()->currentData().isValid() ? it.value()->currentData().toInt() : -1);
    if (m_fallback->currentIndex() > 0)
        options.fallbackCategory = m_fallback->currentText();
    options.csv = m_head.info.format == SpreadsheetInfo::Format::Csv;
    options.priceRoundingStep = AppContext::instance().settings().system().priceRoundingStep;
    options.date1904 = m_head.info.date1904;
    return options;
}

QStringList ImportColumnsPage::missingRequired() const
{
    const CatalogueRowOptions options = rowOptions();
    QStringList missing;
    for (int field : CatalogueColumns::fields()) {
        const ColumnInfo& column = Drug::table().columns[field];
        const bool covered = options.mapping.isMapped(field) ||
                             (column.editor == EditorRule::Pick && !options.fallbackCategory.isEmpty());
        if (column.required && !covered)
            missing << column.heading;
    }
    return missing;
}

void ImportColumnsPage::refreshPreview()
{
    CatalogueRowCheck check(m_catalogue.categories, rowOptions(), Drug::table(), m_catalogue.picks);
    QList<CheckedRow> rows;
    rows.reserve(m_head.rows.size());
    for (const SheetRow& row : std::as_const(m_head.rows))
        rows.append(check.check(row));
    m_preview->setRows(rows, m_catalogue.batches);
    m_table->resizeColumnsToContents();
    for (int c = 0; c < m_preview->columnCount() - 1; ++c)
        m_table->setColumnWidth(
            c, qMin(m_table->columnWidth(c), c == ImportPreviewModel::StatusColumn ? 320 : 220));
}
