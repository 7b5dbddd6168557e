#include "services/catalogue_export.h"

#include "documents/csv_writer.h"
#include "documents/spreadsheet_dates.h"
#include "services/catalogue_columns.h"
#include "util/formatting.h"

#include <QHash>
#include <cmath>

namespace CatalogueExport {
namespace {

using CatalogueColumns::DrugField;

QHash<qint64, QString> categoryNames(const QList<DrugCategory>& categories)
{
    QHash<qint64, QString> names;
    for (const DrugCategory& category : categories)
        names.insert(category.id, category.name);
    return names;
}

XlsxCell cell(const Drug& drug, DrugField field, const QHash<qint64, QString>& categories)
{
    switch (field) {
    case DrugField::Name:
        return drug.name;
    case DrugField::GenericName:
        return drug.genericName.value_or(QString());
    case DrugField::Category:
        return categories.value(drug.categoryId);
    case DrugField::BatchNumber:
        return drug.batchNumber;
    case DrugField::Quantity:
        return drug.quantity;
    case DrugField::Unit:
        return drug.unit;
    case DrugField::ReorderLevel:
        return drug.reorderLevel;
    case DrugField::BuyingPrice:
        return drug.buyingPrice;
    case DrugField::SellingPrice:
        return drug.sellingPrice;
    case DrugField::ExpiryDate:
        return SheetDates::toSerial(drug.expiryDate);
    case DrugField::Supplier:
        return drug.supplier;
    case DrugField::SupplierContact:
        return drug.supplierContact.value_or(QString());
    case DrugField::Barcode:
        return drug.barcode.value_or(QString());
    }
    return QString();
}

// A cell as CSV text: numbers plain (1500, 12.5), dates in the application's pattern.
QString csvText(const Drug& drug, DrugField field, const QHash<qint64, QString>& categories)
{
    if (field == DrugField::ExpiryDate) {
        const QDateTime& moment = drug.expiryDate;
        return moment.time() == QTime(0, 0) ? Fmt::date(moment, Fmt::Pattern::Date)
                                            : moment.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    const XlsxCell value = cell(drug, field, categories);
    if (const auto* text = std::get_if<QString>(&value))
        return CsvFile::guard(*text);
    if (const auto* count = std::get_if<qint64>(&value))
        return QString::number(*count);
    const double number = std::get<double>(value);
    if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15)
        return QString::number(qint64(number));
    return Fmt::shortestDouble(number);
}

} // namespace

QString sheetName()
{
    return QStringLiteral("Catalogue");
}

QString fileName(const QDate& day, const QString& suffix)
{
    return QStringLiteral("Catalogue_") + Fmt::date(day, Fmt::Pattern::FileDate) + QLatin1Char('.') + suffix;
}

XlsxReport workbook(const QList<Drug>& drugs, const QList<DrugCategory>& categories)
{
    const auto names = categoryNames(categories);
    QList<XlsxRow> rows;
    rows.reserve(drugs.size());
    for (const Drug& drug : drugs) {
        XlsxRow row;
        row.reserve(CatalogueColumns::fieldCount);
        for (DrugField field : CatalogueColumns::allFields())
            row.append(cell(drug, field, names));
        rows.append(std::move(row));
    }
    XlsxReport report(sheetName(), CatalogueColumns::headers(), std::move(rows));
    report.setLayout(XlsxReport::Layout::SingleSheet);
    report.setDateColumn(int(DrugField::ExpiryDate));
    return report;
}

QByteArray csv(const QList<Drug>& drugs, const QList<DrugCategory>& categories)
{
    const auto names = categoryNames(categories);
    QList<QStringList> rows;
    rows.reserve(drugs.size());
    for (const Drug& drug : drugs) {
        QStringList row;
        row.reserve(CatalogueColumns::fieldCount);
        for (DrugField field : CatalogueColumns::allFields())
            row << csvText(drug, field, names);
        rows.append(std::move(row));
    }
    return CsvFile::bytes(CatalogueColumns::headers(), rows);
}

} // namespace CatalogueExport
