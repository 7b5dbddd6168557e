#pragma once

#include "database/pick_lists.h"
#include "database/records.h"
#include "documents/xlsx_report.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

// The drug catalogue as a file: one row per batch with the columns of CatalogueColumns (the
// category by name), in CSV or as a workbook, so that a file exported and imported again gives
// the same catalogue. Every cell follows its field's description: numbers as numbers, amounts
// plain, days as dates, the picked category by name.
namespace CatalogueExport {

// How the fields of a catalogue's records become cells.
class CatalogueFile final {
public:
    // `picks`: the rows of the other Pick fields (the tax category), written by name too.
    CatalogueFile(const TableInfo& table, const QList<DrugCategory>& categories, PickLists picks = {});

    const QList<int>& fields() const { return m_fields; }
    XlsxCell cell(int field, const QVariant& value) const;
    // A cell as CSV text: numbers plain (1500, 12.5), dates "dd/MM/yyyy" (with " HH:mm:ss" when
    // not midnight), texts guarded against formulas.
    QString csvText(int field, const QVariant& value) const;

    XlsxReport workbook(QList<XlsxRow> rows) const;
    QByteArray csv(const QList<QStringList>& rows) const;

private:
    const TableInfo& m_table;
    QList<int> m_fields;
    QHash<qint64, QString> m_categoryNames;
    PickLists m_picks;
};

// The workbook: a single sheet "Catalogue", numbers as numbers, expiry dates as date cells.
// Build it with toBytes() off the interface thread for a large catalogue.
template <class Record>
XlsxReport workbook(const QList<Record>& records, const QList<DrugCategory>& categories,
                    const PickLists& picks = {})
{
    const CatalogueFile file(Record::table(), categories, picks);
    QList<XlsxRow> rows;
    rows.reserve(records.size());
    for (const Record& record : records) {
        XlsxRow row;
        row.reserve(file.fields().size());
        for (int field : file.fields())
            row.append(file.cell(field, record.fieldValue(field)));
        rows.append(std::move(row));
    }
    return file.workbook(std::move(rows));
}

// The CSV file.
template <class Record>
QByteArray csv(const QList<Record>& records, const QList<DrugCategory>& categories,
               const PickLists& picks = {})
{
    const CatalogueFile file(Record::table(), categories, picks);
    QList<QStringList> rows;
    rows.reserve(records.size());
    for (const Record& record : records) {
        QStringList row;
        row.reserve(file.fields().size());
        for (int field : file.fields())
            row << file.csvText(field, record.fieldValue(field));
        rows.append(std::move(row));
    }
    return file.csv(rows);
}

// "Catalogue_yyyyMMdd.xlsx" / "Catalogue_yyyyMMdd.csv".
QString fileName(const QDate& day, const QString& suffix);
QString sheetName();

} // namespace CatalogueExport
