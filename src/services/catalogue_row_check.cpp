#include "services/catalogue_row_check.h"

#include "database/validation.h"
#include "documents/csv_writer.h"
#include "documents/spreadsheet_dates.h"

using CatalogueColumns::DrugField;

namespace {

QString categoryKey(const QString& name)
{
    return name.trimmed().toLower();
}

// The value as the reason quotes it: short enough for a list, whatever the cell held.
QString quoted(const QString& value)
{
    constexpr qsizetype limit = 40;
    const QString shown = value.size() > limit ? value.left(limit) + QStringLiteral("…") : value;
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

QString cannotRead(const char* what, const QString& value, const char* expected)
{
    return QStringLiteral("Cannot read %1 %2 (%3)")
        .arg(QLatin1String(what), quoted(value), QLatin1String(expected));
}

} // namespace

CatalogueRowCheck::CatalogueRowCheck(const QList<DrugCategory>& categories, CatalogueRowOptions options)
    : m_options(std::move(options))
{
    for (const DrugCategory& category : categories) {
        const QString key = categoryKey(category.name);
        // An exact spelling wins over another that differs only in case.
        if (!m_categoryIds.contains(key) || category.name.trimmed() == category.name)
            m_categoryIds.insert(key, category.id);
    }
}

std::optional<qint64> CatalogueRowCheck::categoryId(const QString& name) const
{
    const auto it = m_categoryIds.constFind(categoryKey(name));
    return it == m_categoryIds.cend() ? std::nullopt : std::optional(*it);
}

qint64 CatalogueRowCheck::placeholderId(const QString& categoryName)
{
    const QString key = categoryKey(categoryName);
    auto it = m_placeholders.find(key);
    if (it == m_placeholders.end())
        it = m_placeholders.insert(key, -1 - m_placeholders.size());
    return *it;
}

QString CatalogueRowCheck::text(const SheetRow& row, DrugField field) const
{
    const int column = m_options.mapping.column(field);
    if (column < 0)
        return {};
    const QString& value = row.cell(column).text;
    return m_options.csv ? CsvFile::unguard(value) : value;
}

std::optional<QDateTime> CatalogueRowCheck::expiry(const SheetRow& row, QStringList& problems) const
{
    const int column = m_options.mapping.column(DrugField::ExpiryDate);
    if (column < 0)
        return std::nullopt;
    const SheetCell& cell = row.cell(column);
    if (cell.number) {
        if (auto moment = SheetDates::fromSerial(*cell.number, m_options.date1904))
            return moment;
        problems << cannotRead("expiry date", cell.text, "a date such as 31/12/2026");
        return std::nullopt;
    }
    const QString value = text(row, DrugField::ExpiryDate);
    if (value.trimmed().isEmpty())
        return std::nullopt;
    if (auto moment = SheetDates::parse(value))
        return moment;
    problems << cannotRead("expiry date", value, "a date such as 31/12/2026");
    return std::nullopt;
}

CheckedRow CatalogueRowCheck::check(const SheetRow& row)
{
    CheckedRow out;
    out.rowNumber = row.number;
    DrugForm& form = out.entries;
    form.name = text(row, DrugField::Name);
    form.genericName = text(row, DrugField::GenericName);
    form.batchNumber = text(row, DrugField::BatchNumber);
    form.supplier = text(row, DrugField::Supplier);
    form.supplierContact = text(row, DrugField::SupplierContact);
    form.barcode = text(row, DrugField::Barcode);
    const QString unit = text(row, DrugField::Unit);
    form.unit = unit.isEmpty() ? DrugForm::defaultUnit : unit; // as the editor's cleared choice
    // Number entries are what the editor's fields would hold: no blanks around them.
    form.quantity = text(row, DrugField::Quantity).trimmed();
    form.reorderLevel = text(row, DrugField::ReorderLevel).trimmed();
    form.buyingPrice = text(row, DrugField::BuyingPrice).trimmed();
    form.sellingPrice = text(row, DrugField::SellingPrice).trimmed();

    QStringList problems;
    // Bytes of a UTF-8 file that form no character read as U+FFFD: such a row is refused rather
    // than stored with a letter lost.
    for (const SheetCell& cell : row.cells) {
        if (cell.text.contains(QChar::ReplacementCharacter)) {
            problems << QStringLiteral(
                "The row holds bytes that are no text (the file is not valid UTF-8 here)");
            break;
        }
    }
    auto wholeNumber = [&](const QString& entry, const char* what) {
        if (!entry.isEmpty() && (!DrugForm::isWholeNumberEntry(entry) || !DrugForm::readInteger(entry)))
            problems << cannotRead(what, entry, "a whole number of 0 or more");
    };
    auto price = [&](const QString& entry, const char* what) {
        if (entry.isEmpty())
            return;
        if (const auto value = DrugForm::readDecimal(entry); !value)
            problems << cannotRead(what, entry, "a plain number such as 1500 or 12.5");
        else if (*value < 0)
            problems << cannotRead(what, entry, "a price of 0 or more");
    };
    wholeNumber(form.quantity, "quantity");
    wholeNumber(form.reorderLevel, "reorder level");
    price(form.buyingPrice, "buying price");
    price(form.sellingPrice, "selling price");

    out.categoryName = text(row, DrugField::Category).trimmed();
    if (out.categoryName.isEmpty())
        out.categoryName = m_options.fallbackCategory.trimmed();
    if (!out.categoryName.isEmpty()) {
        if (const auto id = categoryId(out.categoryName)) {
            form.categoryId = *id;
        } else {
            out.newCategory = true;
            form.categoryId = placeholderId(out.categoryName);
            const DrugCategoriesCompanion category{.name = out.categoryName};
            for (const QString& failure : Validation::failures(category, true))
                problems << QStringLiteral("New category ") + quoted(out.categoryName) +
                                QStringLiteral(": ") + failure;
        }
    }

    const bool expiryGiven = !text(row, DrugField::ExpiryDate).trimmed().isEmpty() ||
                             row.cell(m_options.mapping.column(DrugField::ExpiryDate)).number.has_value();
    form.expiryDate = expiry(row, problems);

    for (const DrugForm::FieldMessage& message : form.fieldMessages())
        out.reasons << message.text;
    if (!expiryGiven)
        out.reasons << QStringLiteral("Please select expiry date");
    out.reasons << problems;
    if (!out.reasons.isEmpty())
        return out;

    const DrugForm::Outcome outcome = form.check();
    if (const auto* companion = std::get_if<DrugsCompanion>(&outcome)) {
        out.drug = *companion;
        out.reasons << Validation::failures(out.drug, true);
    } else {
        out.reasons << QStringLiteral("Cannot read the row's numbers");
    }
    return out;
}
