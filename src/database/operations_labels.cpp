#include "database/operations_labels.h"

#include "database/app_database.h"
#include "database/database_error.h"
#include "database/operations.h"
#include "database/shelf_codes.h"

namespace Ops {

ShelfCodeAssignment assignShelfCodes(Connection& c, const QList<qint64>& drugIds, qint64 userId)
{
    ShelfCodeAssignment result;
    QStringList assigned;
    for (qint64 id : drugIds) {
        std::optional<Drug> drug = getDrugById(c, id);
        if (!drug)
            throw DatabaseError(QStringLiteral("A chosen drug was deleted meanwhile"));
        if (ShelfCodes::isBlank(drug->barcode) && !result.changed.contains(id)) {
            const QString code = ShelfCodes::codeFor(id);
            const QVariant holder =
                c.scalar(QStringLiteral("SELECT name FROM drugs WHERE barcode = ? AND id <> ?"), {code, id});
            if (holder.isValid() && !holder.isNull())
                throw DatabaseError(QStringLiteral("The code %1 for %2 is already the barcode of %3")
                                        .arg(code, drug->name, holder.toString()));
            c.execute(QStringLiteral("UPDATE drugs SET barcode = ? WHERE id = ?"), {code, id});
            drug->barcode = code;
            result.changed.append(id);
            assigned.append(QStringLiteral("%1 (%2)").arg(drug->name, code));
        }
        result.drugs.append(*drug);
    }
    if (!assigned.isEmpty()) {
        logActivity(
            c, ActivityLogsCompanion{.userId = userId,
                                     .action = QStringLiteral("Assign Shelf Codes"),
                                     .module = QStringLiteral("Inventory"),
                                     .details = std::optional<QString>(assigned.join(QStringLiteral(", ")))});
    }
    return result;
}

} // namespace Ops

QFuture<ShelfCodeAssignment> assignShelfCodes(AppDatabase& database, const QList<qint64>& drugIds,
                                              qint64 userId)
{
    return database.transaction([=](Connection& c) { return Ops::assignShelfCodes(c, drugIds, userId); });
}
