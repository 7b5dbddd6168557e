#pragma once

#include "database/records.h"
#include "documents/xlsx_report.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

class AppDatabase;

// The drug catalogue as a file: one row per batch with the columns of catalogueColumns (the
// category by name), in CSV or as a workbook, so that a file exported and imported again gives
// the same catalogue.
namespace CatalogueExport {

// The workbook: a single sheet "Catalogue", numbers as numbers, expiry dates as date cells.
// Build it with toBytes() off the interface thread for a large catalogue.
XlsxReport workbook(const QList<Drug>& drugs, const QList<DrugCategory>& categories);
// The CSV file: expiry dates "dd/MM/yyyy" (with " HH:mm:ss" when not midnight), texts guarded
// against formulas.
QByteArray csv(const QList<Drug>& drugs, const QList<DrugCategory>& categories);

// "Catalogue_yyyyMMdd.xlsx" / "Catalogue_yyyyMMdd.csv".
QString fileName(const QDate& day, const QString& suffix);
QString sheetName();

} // namespace CatalogueExport
