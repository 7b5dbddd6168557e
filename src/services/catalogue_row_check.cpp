/*
 * Converts one row of a catalogue file into the drug editor's form entries and then into the
 * values to store, collecting a reason for each problem on the way. check() fills a copy of a
 * blank form field by field through text() and day(), then asks the form for its own messages, and
 * only a row without reasons so far goes on to value conversion, validation and the pack rules.
 * The category lookup is built once in the constructor. Placeholder ids of new categories are
 * remembered between calls, so all rows of one file must go through the same object.
 */
#include "services/catalogue_row_check.h"

#include "database/pack_levels.h"
#include "database/validation.h"
#include "documents/csv_writer.h"
#include "documents/spreadsheet_dates.h"

namespace {

// The one form in which category names are compared; the lookup of known ids and the placeholders
// both depend on it.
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

QString cannotRead(const ColumnInfo& column, const QString& value, const char* expected)
{
    // The three texts go into one arg() call, which fills the places in a single pass. With
    // chained calls, a cell holding "%3" would itself be filled in.
    return QStringLiteral("Cannot read %1 %2 (%3)")
        .arg(column.heading.toLower(), quoted(value), QLatin1String(expected));
}

} // namespace

CatalogueRowCheck::CatalogueRowCheck(const QList<DrugCategory>& categories, CatalogueRowOptions options,
                                     const TableInfo& table, PickLists picks)
    : m_options(std::move(options)), m_blank(table), m_fields(CatalogueColumns::fields(table)),
      m_picks(std::move(picks))
{
    for (const DrugCategory& category : categories) {
        // When names share a key, one with blanks around it never displaces an earlier one, while
        // one without blanks does. "Syrups" with id 4 followed by " syrups " with id 9 leaves 4.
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
    // The first new name gets -1, the next -2, and a name seen before in any case gets its earlier
    // number again. Being below zero keeps them apart from the catalogue's ids.
    if (it == m_placeholders.end())
        it = m_placeholders.insert(key, -1 - m_placeholders.size());
    return *it;
}

QString CatalogueRowCheck::text(const SheetRow& row, int field) const
{
    const int column = m_options.mapping.column(field);
    if (column < 0)
        return {};
    const QString& value = row.cell(column).text;
    // Only csvText() adds the guard, so a workbook's text is taken as it is, including a leading
    // apostrophe that belongs to it.
    return m_options.csv ? CsvFile::unguard(value) : value;
}

std::optional<QDateTime> CatalogueRowCheck::day(const SheetRow& row, int field, bool* given,
                                                QStringList& problems) const
{
    const int column = m_options.mapping.column(field);
    *given = false;
    if (column < 0)
        return std::nullopt;
    const ColumnInfo& description = m_blank.table().columns[field];
    const SheetCell& cell = row.cell(column);
    // A cell with a number is read as a serial date, counted from the workbook's own starting
    // year; anything else is parsed as text.
    if (cell.number) {
        *given = true;
        if (auto moment = SheetDates::fromSerial(*cell.number, m_options.date1904))
            return moment;
        problems << cannotRead(description, cell.text, "a date such as 31/12/2026");
        return std::nullopt;
    }
    const QString value = text(row, field);
    if (value.trimmed().isEmpty())
        return std::nullopt;
    *given = true;
    if (auto moment = SheetDates::parse(value))
        return moment;
    problems << cannotRead(description, value, "a date such as 31/12/2026");
    return std::nullopt;
}

void CatalogueRowCheck::checkLegalClass(FormEntries& form, QStringList& problems) const
{
    const TableInfo& table = form.table();
    const ColumnInfo* legalClass = table.column(QStringLiteral("legal_class"));
    if (!legalClass || m_options.legalClasses.isEmpty())
        return;
    // column() returns a pointer into the table's own list, so the distance from its start is the
    // field number that the form expects.
    const int field = int(legalClass - table.columns.constData());
    const QString named = form.text(field).trimmed();
    if (named.isEmpty())
        return;
    for (const QString& known : m_options.legalClasses) {
        if (known.compare(named, Qt::CaseInsensitive) == 0) {
            form.setEntry(field, known); // as the pharmacy's list spells it
            return;
        }
    }
    problems << QStringLiteral("The legal class %1 is not one of the pharmacy's classes").arg(quoted(named));
}

CheckedRow CatalogueRowCheck::check(const SheetRow& row)
{
    CheckedRow out;
    out.rowNumber = row.number;
    // A new CheckedRow starts with entries for Drug::table(); this replaces them with the blank
    // form of the table given to the constructor, defaults included.
    out.entries = m_blank;
    FormEntries& form = out.entries;
    const TableInfo& table = form.table();

    QStringList problems;
    // Bytes of a UTF-8 file that form no character read as U+FFFD: such a row is refused rather
    // than stored with a letter lost.
    for (const SheetCell& cell : row.cells) {
        if (cell.text.contains(QChar::ReplacementCharacter)) {
            problems << QStringLiteral(
                "The row holds bytes that are no text (the file is not valid UTF-8 here)");
            // One such cell is enough to refuse the row, so the reason appears once however many
            // cells are affected.
            break;
        }
    }
    QStringList unpickedDays; // required days the row leaves empty
    for (int field : std::as_const(m_fields)) {
        const ColumnInfo& column = table.columns[field];
        switch (column.editor) {
        case EditorRule::Line:
        case EditorRule::Choice:
            // An empty cell of a field with a default is the editor's cleared choice.
            if (const QString value = text(row, field);
                !value.isEmpty() || column.byDefault != ColumnDefault::Initial)
                form.setEntry(field, value);
            break;
        case EditorRule::WholeNumber: {
            // Number entries are what the editor's fields would hold: no blanks around them.
            const QString entry = text(row, field).trimmed();
            form.setEntry(field, entry);
            // The entry must consist of digits alone and also convert to an integer, so "12.5" and
            // "-3" are refused. An empty cell is left for the form's own messages to judge.
            if (!entry.isEmpty() &&
                (!FormEntries::isWholeNumberEntry(entry) || !FormEntries::readInteger(entry)))
                problems << cannotRead(column, entry, "a whole number of 0 or more");
            break;
        }
        case EditorRule::Money: {
            const QString entry = text(row, field).trimmed();
            // Stored even when it turns out unreadable, so that the form does not see the field as
            // empty.
            form.setEntry(field, entry);
            if (entry.isEmpty())
                break;
            if (const auto value = FormEntries::readDecimal(entry); !value)
                problems << cannotRead(column, entry, "a plain number such as 1500 or 12.5");
            else if (*value < 0)
                problems << cannotRead(column, entry, "a price of 0 or more");
            break;
        }
        case EditorRule::Percent: {
            const QString entry = text(row, field).trimmed();
            form.setEntry(field, entry);
            // Unlike a price, a percentage may be negative, so there is no lower limit here.
            if (!entry.isEmpty() && !FormEntries::readDecimal(entry))
                problems << cannotRead(column, entry, "a percentage such as 10 or -5");
            break;
        }
        case EditorRule::Pick: {
            if (column.pickedTable() != drugCategoriesTable) {
                const QString name = text(row, field).trimmed();
                // Recorded before the lookup, so the name is there even when it is empty or
                // unknown.
                out.pickedNames.insert(field, name);
                if (name.isEmpty())
                    break;
                if (const auto id = pickedId(m_picks.value(column.pickedTable()), name))
                    form.setEntry(field, *id);
                else
                    problems << QStringLiteral("Unknown %1 %2").arg(column.label.toLower(), quoted(name));
                break;
            }
            out.categoryName = text(row, field).trimmed();
            // The fallback is treated just like a name from the file: it may match a known
            // category or count as a new one. With no fallback either, the field stays unset and
            // the form decides.
            if (out.categoryName.isEmpty())
                out.categoryName = m_options.fallbackCategory.trimmed();
            if (out.categoryName.isEmpty())
                break;
            if (const auto id = categoryId(out.categoryName)) {
                form.setEntry(field, *id);
                break;
            }
            out.newCategory = true;
            // The placeholder fills the field, so the form does not take the category for missing.
            form.setEntry(field, placeholderId(out.categoryName));
            const DrugCategoriesCompanion category{.name = out.categoryName};
            // Tests the name against the rules for a new category now. A name that fails refuses
            // its row, and since checkFile() lists new categories from accepted rows only, it
            // never reaches the import plan.
            for (const QString& failure : Validation::failures(category, true))
                problems << QStringLiteral("New category ") + quoted(out.categoryName) +
                                QStringLiteral(": ") + failure;
            break;
        }
        case EditorRule::Date: {
            bool given = false;
            if (const auto moment = day(row, field, &given, problems))
                form.setEntry(field, *moment);
            // Only an empty cell counts as missing; day() has already reported an unreadable one
            // in `problems`.
            if (!given && column.required)
                unpickedDays << column.missing;
            break;
        }
        case EditorRule::Check: {
            const QString entry = text(row, field).trimmed();
            if (entry.isEmpty())
                break; // the field's default
            if (const auto flag = FormEntries::readFlag(entry))
                form.setEntry(field, *flag);
            else
                problems << cannotRead(column, entry, "Yes or No");
            break;
        }
        case EditorRule::None:
            break;
        }
    }
    // Comes after the loop because it reads the entry stored there, and before fieldMessages() so
    // that the form sees the spelling from the pharmacy's list.
    checkLegalClass(form, problems);

    for (const FormEntries::Message& message : form.fieldMessages())
        out.reasons << message.text;
    out.reasons << unpickedDays << problems;
    // A row refused up to here returns with `values` still empty, so drug() is meaningful only for
    // rows that get past this point.
    if (!out.reasons.isEmpty())
        return out;

    const auto outcome = form.checkValues();
    if (const auto* values = std::get_if<FieldValues>(&outcome)) {
        out.values = *values;
        out.reasons << Validation::failures(table, out.values, true);
        // Compares addresses, not contents: the pack rules and prices apply to the drug table
        // itself, and a different description passed to the constructor skips them.
        if (&table == &Drug::table()) {
            DrugsCompanion drug = out.drug();
            for (const PackRules::Problem& problem : PackRules::problems(drug))
                out.reasons << table.columns[problem.column].heading + QStringLiteral(": ") + problem.text;
            PackPrices::follow(drug, m_options.priceRoundingStep);
            // `drug` is a separate copy, so the pack prices that follow() adjusts have to be
            // written back or they would be lost.
            out.values = drug.values();
        }
    } else {
        out.reasons << QStringLiteral("Cannot read the row's numbers");
    }
    return out;
}
