/*
 * Turns the field values of catalogue records into typed workbook cells or CSV text, and wraps the
 * finished rows as a workbook or a CSV file. The workbook() and csv() templates in the header
 * build one CatalogueFile per call, walk its fields() for each record and hand the rows back to
 * it, so cells and headings share one column order. csvText() goes through cell() for everything
 * but dates that have a value.
 */
#include "services/catalogue_export.h"

#include "documents/csv_writer.h"
#include "documents/spreadsheet_dates.h"
#include "services/catalogue_columns.h"
#include "util/formatting.h"

#include <cmath>

namespace CatalogueExport {

// Only a reference to the table is kept, so the description must outlive this object.
CatalogueFile::CatalogueFile(const TableInfo& table, const QList<DrugCategory>& categories, PickLists picks)
    : m_table(table), m_fields(CatalogueColumns::fields(table)), m_picks(std::move(picks))
{
    for (const DrugCategory& category : categories)
        m_categoryNames.insert(category.id, category.name);
}

XlsxCell CatalogueFile::cell(int field, const QVariant& value) const
{
    const ColumnInfo& column = m_table.columns[field];
    if (column.editor == EditorRule::Pick && column.pickedTable() != drugCategoriesTable)
        return value.isNull() ? QString()
                              : pickedName(m_picks.value(column.pickedTable()), value.toLongLong());
    if (column.editor == EditorRule::Pick)
        return m_categoryNames.value(value.toLongLong());
    // Tested ahead of the null check below, so a flag without a value is written "No" instead of
    // an empty cell.
    if (column.editor == EditorRule::Check)
        return value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    if (value.isNull())
        return QString();
    switch (column.kind) {
    case ValueKind::Integer:
    case ValueKind::Flag:
        return value.toLongLong();
    case ValueKind::Money:
        return value.toDouble();
    case ValueKind::DateTime:
        return SheetDates::toSerial(value.toDateTime());
    case ValueKind::Text:
        break;
    }
    return value.toString();
}

QString CatalogueFile::csvText(int field, const QVariant& value) const
{
    // Dates are caught before cell(), which would turn them into serial numbers. A null date goes
    // on to cell() and comes out as empty text.
    if (m_table.columns[field].kind == ValueKind::DateTime && !value.isNull()) {
        const QDateTime moment = value.toDateTime();
        return moment.time() == QTime(0, 0) ? Fmt::date(moment, Fmt::Pattern::Date)
                                            : moment.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    const XlsxCell cellValue = cell(field, value);
    if (const auto* text = std::get_if<QString>(&cellValue))
        return CsvFile::guard(*text);
    if (const auto* count = std::get_if<qint64>(&cellValue))
        return QString::number(*count);
    const double number = std::get<double>(cellValue);
    // Whole amounts are written without a decimal point: 1500.0 gives "1500", while 12.5 goes to
    // shortestDouble(). The finite and 1e15 tests keep the conversion to qint64 within its range.
    if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15)
        return QString::number(qint64(number));
    return Fmt::shortestDouble(number);
}

XlsxReport CatalogueFile::workbook(QList<XlsxRow> rows) const
{
    QStringList headings;
    // A position within the sheet's row, not a field number. The first date field wins, and it
    // stays -1 when the table has none.
    int dateColumn = -1;
    for (int i = 0; i < m_fields.size(); ++i) {
        const ColumnInfo& column = m_table.columns[m_fields[i]];
        headings << column.heading;
        if (column.kind == ValueKind::DateTime && dateColumn < 0)
            dateColumn = i;
    }
    XlsxReport report(sheetName(), headings, std::move(rows));
    report.setLayout(XlsxReport::Layout::SingleSheet);
    report.setDateColumn(dateColumn);
    return report;
}

QByteArray CatalogueFile::csv(const QList<QStringList>& rows) const
{
    return CsvFile::bytes(CatalogueColumns::headers(m_table), rows);
}

QString sheetName()
{
    return QStringLiteral("Catalogue");
}

QString fileName(const QDate& day, const QString& suffix)
{
    return QStringLiteral("Catalogue_") + Fmt::date(day, Fmt::Pattern::FileDate) + QLatin1Char('.') + suffix;
}

} // namespace CatalogueExport
