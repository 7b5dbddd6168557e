#pragma once

#include "database/connection.h"
#include "database/records.h"

#include <QFuture>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

class AppDatabase;
struct TaskProgress;

// One checked row of an imported catalogue file.
struct CatalogueImportRow {
    DrugsCompanion drug;      // everything but the id and the time stamps
    QString categoryName;     // the category as the file names it
    bool newCategory = false; // the catalogue has no such category: drug.categoryId is a placeholder
};

// What an import stores, decided by the user after checking the file.
struct CatalogueImportPlan {
    QList<CatalogueImportRow> rows;
    // Categories to create first, as the file spells them. Rows of a new category find it by name,
    // without regard to case.
    QStringList newCategories;
    // A row whose name and batch number match a batch already there (in the catalogue or earlier
    // in the file) adds its quantity to that batch's stock; otherwise it is skipped.
    bool addToExistingBatches = true;
};

struct CatalogueImportSummary {
    qint64 batchesCreated = 0;
    qint64 batchesTopped = 0; // rows whose units went to an existing batch
    qint64 rowsSkipped = 0;   // rows of an existing batch, left out
    qint64 categoriesCreated = 0;
    bool operator==(const CatalogueImportSummary&) const = default;
};

// How the import tells batches apart: the exact name and batch number.
using BatchKey = QPair<QString, QString>;

namespace Ops {

// The keys of every batch in the catalogue.
QSet<BatchKey> getBatchKeys(Connection& c);

// Stores the plan: the new categories, then each row in order: a new batch with an "IN" movement
// "Opening stock" for its quantity, or units added to a matching batch with an "IN" movement
// "Added by import", or nothing for a skipped row. Movements are recorded under userId. Looks at
// progress after every row and throws TaskCancelled when a cancel was asked for. Runs inside the
// caller's transaction; on its own it is not atomic.
CatalogueImportSummary importCatalogue(Connection& c, const CatalogueImportPlan& plan, qint64 userId,
                                       TaskProgress* progress = nullptr);

} // namespace Ops

// The import as one transaction on the worker: every row or, on any error or a cancel, nothing.
// The live lists re-deliver once, after the commit.
QFuture<CatalogueImportSummary> importCatalogue(AppDatabase& database, const CatalogueImportPlan& plan,
                                                qint64 userId, std::shared_ptr<TaskProgress> progress = {});
