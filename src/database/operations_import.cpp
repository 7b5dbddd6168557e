#include "database/operations_import.h"

#include "database/app_database.h"
#include "database/database_error.h"
#include "database/operations.h"
#include "database/operations_suppliers.h"
#include "database/stock_rules.h"
#include "util/clock.h"
#include "util/memory.h"
#include "util/task_progress.h"

#include <QHash>

namespace {

struct Batch {
    qint64 id = 0;
    qint64 quantity = 0;
};

QString categoryKey(const QString& name)
{
    return name.trimmed().toLower();
}

} // namespace

namespace Ops {

QSet<BatchKey> getBatchKeys(Connection& c)
{
    QSet<BatchKey> keys;
    c.forEachRow(QStringLiteral("SELECT name, batch_number FROM drugs"), {}, nullptr, [&](const Row& row) {
        keys.insert({row.text(0), row.text(1)});
    });
    return keys;
}

CatalogueImportSummary importCatalogue(Connection& c, const CatalogueImportPlan& plan, qint64 userId,
                                       TaskProgress* progress)
{
    CatalogueImportSummary summary;
    const qint64 total = plan.rows.size();
    if (progress)
        progress->set(0, total);

    QHash<QString, qint64> categories;
    for (const DrugCategory& category : getAllCategories(c))
        categories.insert(categoryKey(category.name), category.id);
    for (const QString& name : plan.newCategories) {
        const QString key = categoryKey(name);
        if (categories.contains(key))
            continue; // made by someone else since the file was checked
        categories.insert(key, insert(c, DrugCategoriesCompanion{.name = name.trimmed()}));
        ++summary.categoriesCreated;
    }

    QHash<BatchKey, Batch> batches;
    c.forEachRow(QStringLiteral("SELECT id, name, batch_number, quantity FROM drugs"), {}, nullptr,
                 [&](const Row& row) {
                     batches.insert({row.text(1), row.text(2)}, {row.integer(0), row.integer(3)});
                 });

    const QDateTime now = Clock::now();
    for (qint64 i = 0; i < total; ++i) {
        if (progress && progress->cancelRequested())
            throw TaskCancelled();
        const CatalogueImportRow& row = plan.rows[i];
        DrugsCompanion drug = row.drug;
        if (row.newCategory) {
            const auto category = categories.constFind(categoryKey(row.categoryName));
            if (category == categories.cend())
                throw DatabaseError(QStringLiteral("The category ") + row.categoryName +
                                    QStringLiteral(" is missing"));
            drug.categoryId = *category;
        }
        const qint64 quantity = drug.quantity.value_or(0);
        const BatchKey key{drug.name.value_or(QString()), drug.batchNumber.value_or(QString())};
        const auto existing = batches.find(key);
        if (existing == batches.end()) {
            const qint64 id = insert(c, drug);
            insert(c, StockMovementsCompanion{.drugId = id,
                                              .movementType = StockRules::MovementType::in,
                                              .quantity = quantity,
                                              .previousStock = 0,
                                              .newStock = quantity,
                                              .reason = std::optional(StockRules::Reason::openingStock),
                                              .userId = userId});
            batches.insert(key, {id, quantity});
            ++summary.batchesCreated;
        } else if (plan.addToExistingBatches) {
            if (quantity != 0) {
                const qint64 previous = existing->quantity;
                existing->quantity = previous + quantity;
                updateById(c, DrugsCompanion{.quantity = existing->quantity, .updatedAt = now}, existing->id);
                insert(c, StockMovementsCompanion{.drugId = existing->id,
                                                  .movementType = StockRules::MovementType::in,
                                                  .quantity = quantity,
                                                  .previousStock = previous,
                                                  .newStock = existing->quantity,
                                                  .reason = std::optional(StockRules::Reason::addedByImport),
                                                  .userId = userId});
            }
            ++summary.batchesTopped;
        } else {
            ++summary.rowsSkipped;
        }
        if (progress)
            progress->done.store(i + 1);
    }
    linkSuppliers(c); // the new batches' supplier texts name supplier records, new ones made
    return summary;
}

} // namespace Ops

QFuture<CatalogueImportSummary> importCatalogue(AppDatabase& database, const CatalogueImportPlan& plan,
                                                qint64 userId, std::shared_ptr<TaskProgress> progress)
{
    return database.transaction([plan, userId, progress](Connection& c) {
        const CatalogueImportSummary summary = Ops::importCatalogue(c, plan, userId, progress.get());
        // The import's statements and the lists it makes every screen read again leave tens of
        // megabytes freed behind: given back once they are.
        releaseFreedMemoryLater();
        return summary;
    });
}
