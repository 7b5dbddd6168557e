#pragma once

#include "database/operations_import.h"
#include "documents/spreadsheet_reader.h"
#include "services/catalogue_row_check.h"

#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

class AppDatabase;
struct TaskProgress;

// Importing a drug catalogue from a CSV file or a workbook sheet, in three steps that a screen
// drives: read the head of the file (for the column choice and the preview), check every row
// (off the interface thread, with progress and cancel), then store the accepted rows in one
// transaction (importCatalogue in database/operations_import.h).
namespace CatalogueImport {

// The header row (the first row that holds anything) and the first data rows below it.
struct FileHead {
    SpreadsheetInfo info;
    SheetRow header;
    QList<SheetRow> rows;
};
FileHead readHead(const QString& path, const SpreadsheetOptions& options = {}, int rowCount = 20);

// What the import compares the file with: the categories and the batches already there.
struct Catalogue {
    QList<DrugCategory> categories;
    QSet<BatchKey> batches;
    PickLists picks; // the rows of the drug's other Pick fields
};

struct AcceptedRow {
    qint64 rowNumber = 0;
    CatalogueImportRow row;
    // Its name and batch number match a batch in the catalogue or an earlier accepted row.
    bool matchesBatch = false;
    QStringList cells; // the file's cells, kept only for rows of a new category
};

struct RejectedRow {
    qint64 rowNumber = 0;
    QStringList cells; // the file's cells as read
    QString reason;
};

struct Review {
    SpreadsheetInfo info;
    QStringList header;
    QList<AcceptedRow> accepted;
    QList<RejectedRow> rejected;
    qint64 emptyRows = 0;
    // Categories the catalogue lacks, spelt as their first row spells them, in order of appearance.
    QStringList newCategories;

    // Accepted rows that match a batch already there (or earlier in the file).
    qint64 matchingRows() const;
    // Accepted rows of the new categories.
    qint64 newCategoryRows() const;
    // The rows that will not be stored: the refused ones, and those of the new categories when
    // the categories are not to be created, in the file's order.
    QList<RejectedRow> rejectedRows(bool createCategories) const;
    // The rows to store.
    CatalogueImportPlan plan(bool createCategories, bool addToExistingBatches) const;
};

// The reason given to a row whose category is not created.
QString unknownCategoryReason(const QString& name);

// Reads the file's rows below the header and checks each. The options' csv and date1904 flags
// are taken from the file. `progress` counts bytes of the file (or of the sheet, unpacked); a
// cancel throws TaskCancelled. A broken file throws ImportError.
Review checkFile(const QString& path, const SpreadsheetOptions& spreadsheet, CatalogueRowOptions options,
                 const Catalogue& catalogue, TaskProgress* progress = nullptr);

// The same on a pool thread.
QFuture<FileHead> readHeadAsync(const QString& path, const SpreadsheetOptions& options);
QFuture<Review> checkFileAsync(const QString& path, const SpreadsheetOptions& spreadsheet,
                               const CatalogueRowOptions& options, const Catalogue& catalogue,
                               std::shared_ptr<TaskProgress> progress);
// The categories and batch keys, read on the database worker.
QFuture<Catalogue> loadCatalogue(AppDatabase& database);

// The refused rows as a CSV file to fix and import again: "Row", the file's own columns, and
// "Reason". Texts are guarded against formulas.
QByteArray rejectedRowsCsv(const QStringList& header, const QList<RejectedRow>& rows);

} // namespace CatalogueImport
