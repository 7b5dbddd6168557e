/*
 * Reads a catalogue file row by row and sorts its rows into accepted and rejected ones, without
 * writing to the database. readHead() stops after a few rows for the preview; checkFile() passes
 * each filled row below the header to one CatalogueRowCheck and collects the outcome in a Review.
 * The Review is then asked for the plan to store and for the rows left out; both calls need the
 * same createCategories value, or a row could land in both lists or in neither. The async
 * functions run the same work elsewhere on copies of their arguments.
 */
#include "services/catalogue_import.h"

#include "database/app_database.h"
#include "database/operations.h"
#include "documents/csv_writer.h"
#include "documents/import_error.h"
#include "util/futures.h"
#include "util/task_progress.h"

#include <algorithm>

namespace CatalogueImport {
// A file without a single filled row gives an empty header here, whereas checkFile() throws for
// it.
FileHead readHead(const QString& path, const SpreadsheetOptions& options, int rowCount)
{
    const auto reader = SpreadsheetReader::open(path, options);
    FileHead head;
    head.info = reader->info();
    bool headerRead = false;
    SheetRow row;
    while (reader->next(row)) {
        if (row.isEmpty())
            continue;
        if (!headerRead) {
            head.header = row;
            headerRead = true;
            continue;
        }
        head.rows.append(row);
        if (head.rows.size() >= rowCount)
            break;
    }
    return head;
}

qint64 Review::matchingRows() const
{
    return std::count_if(accepted.cbegin(), accepted.cend(),
                         [](const AcceptedRow& r) { return r.matchesBatch; });
}

qint64 Review::newCategoryRows() const
{
    return std::count_if(accepted.cbegin(), accepted.cend(),
                         [](const AcceptedRow& r) { return r.row.newCategory; });
}

QString unknownCategoryReason(const QString& name)
{
    return QStringLiteral("Unknown category \"%1\"").arg(name);
}

QList<RejectedRow> Review::rejectedRows(bool createCategories) const
{
    QList<RejectedRow> out = rejected;
    if (!createCategories) {
        for (const AcceptedRow& a : accepted) {
            if (a.row.newCategory)
                out.append({a.rowNumber, a.cells, unknownCategoryReason(a.row.categoryName)});
        }
        // The rows of new categories were appended behind the refused ones, so the file's order
        // has to be restored: refused rows 3 and 9 and a new-category row 5 come out as 3, 5, 9.
        std::stable_sort(out.begin(), out.end(), [](const RejectedRow& x, const RejectedRow& y) {
            return x.rowNumber < y.rowNumber;
        });
    }
    return out;
}

CatalogueImportPlan Review::plan(bool createCategories, bool addToExistingBatches) const
{
    CatalogueImportPlan plan;
    plan.addToExistingBatches = addToExistingBatches;
    if (createCategories)
        plan.newCategories = newCategories;
    plan.rows.reserve(accepted.size());
    for (const AcceptedRow& a : accepted) {
        // A row of a new category carries a placeholder id below zero, so it may only go into the
        // plan together with the list of categories to create.
        if (createCategories || !a.row.newCategory)
            plan.rows.append(a.row);
    }
    return plan;
}

Review checkFile(const QString& path, const SpreadsheetOptions& spreadsheet, CatalogueRowOptions options,
                 const Catalogue& catalogue, TaskProgress* progress)
{
    const auto reader = SpreadsheetReader::open(path, spreadsheet);
    Review review;
    review.info = reader->info();
    // The options are taken by value because these two flags are overwritten from the file. This
    // has to happen before the row check is built, as it takes its own copy.
    options.csv = review.info.format == SpreadsheetInfo::Format::Csv;
    options.date1904 = review.info.date1904;
    CatalogueRowCheck check(catalogue.categories, options, Drug::table(), catalogue.picks);

    // Starts as a copy of the catalogue's keys and grows with each accepted row, so a repeat
    // within the file also counts as a match. Refused rows add nothing.
    QSet<BatchKey> seen = catalogue.batches;
    QSet<QString> newCategoryKeys;
    bool headerRead = false;
    SheetRow row;
    while (reader->next(row)) {
        // Done before the row is looked at, so a long run of empty rows still reports progress and
        // can be cancelled.
        if (progress) {
            if (progress->cancelRequested())
                throw TaskCancelled();
            progress->set(reader->position(), reader->size());
        }
        if (row.isEmpty()) {
            if (headerRead)
                ++review.emptyRows;
            continue;
        }
        if (!headerRead) {
            review.header = row.texts();
            headerRead = true;
            continue;
        }
        CheckedRow checked = check.check(row);
        if (!checked.isAccepted()) {
            review.rejected.append({row.number, row.texts(), checked.reasonText()});
            continue;
        }
        AcceptedRow accepted;
        accepted.rowNumber = row.number;
        accepted.row = {checked.drug(), checked.categoryName, checked.newCategory};
        // A missing name or batch number counts as empty text in the key.
        const BatchKey key{accepted.row.drug.name.value_or(QString()),
                           accepted.row.drug.batchNumber.value_or(QString())};
        // Looked up before the row's own key goes in, otherwise every row would match itself.
        accepted.matchesBatch = seen.contains(key);
        seen.insert(key);
        if (checked.newCategory) {
            // rejectedRows() needs the cells if the user decides against creating categories; for
            // other rows they are dropped to save memory.
            accepted.cells = row.texts();
            // Folded like the row check's own category key; the name is already trimmed. "Syrups"
            // followed by "SYRUPS" gives the single entry "Syrups".
            const QString categoryKey = checked.categoryName.toLower();
            if (!newCategoryKeys.contains(categoryKey)) {
                newCategoryKeys.insert(categoryKey);
                review.newCategories.append(checked.categoryName);
            }
        }
        review.accepted.append(std::move(accepted));
    }
    if (!headerRead)
        throw ImportError(QStringLiteral("The file holds no rows"));
    if (progress)
        progress->set(reader->size(), reader->size());
    return review;
}

QFuture<FileHead> readHeadAsync(const QString& path, const SpreadsheetOptions& options)
{
    return Futures::onPool([path, options] { return readHead(path, options); });
}

QFuture<Review> checkFileAsync(const QString& path, const SpreadsheetOptions& spreadsheet,
                               const CatalogueRowOptions& options, const Catalogue& catalogue,
                               std::shared_ptr<TaskProgress> progress)
{
    // Capturing by value copies the arguments and shares ownership of the progress object, so they
    // last as long as the task. An empty pointer means no progress and no cancelling.
    return Futures::onPool([=] { return checkFile(path, spreadsheet, options, catalogue, progress.get()); });
}

QFuture<Catalogue> loadCatalogue(AppDatabase& database)
{
    return database.run([](Connection& c) {
        // The values are given in the order of Catalogue's members, which has to stay in step with
        // the struct.
        return Catalogue{Ops::getAllCategories(c), Ops::getBatchKeys(c), Ops::pickLists(c, Drug::table())};
    });
}

QByteArray rejectedRowsCsv(const QStringList& header, const QList<RejectedRow>& rows)
{
    // Rows may be longer than the header. Header and rows are all padded to the widest, so that
    // "Reason" lines up: with 3 headings and a row of 5 cells, it is column 7 throughout.
    qsizetype width = header.size();
    for (const RejectedRow& r : rows)
        width = std::max(width, r.cells.size());
    auto guarded = [width](QStringList cells) {
        cells.resize(width);
        for (QString& cell : cells)
            cell = CsvFile::guard(cell);
        return cells;
    };
    QList<QStringList> lines;
    lines.reserve(rows.size());
    for (const RejectedRow& r : rows)
        lines.append(QStringList{QString::number(r.rowNumber)} + guarded(r.cells) +
                     QStringList{CsvFile::guard(r.reason)});
    return CsvFile::bytes(
        QStringList{QStringLiteral("Row")} + guarded(header) + QStringList{QStringLiteral("Reason")}, lines);
}

} // namespace CatalogueImport
