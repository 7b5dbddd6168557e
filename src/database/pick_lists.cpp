/*
 * Loads the id and name rows of each table a record picks from, then translates between id and
 * name by linear search.
 */
#include "database/pick_lists.h"

namespace Ops {

PickLists pickLists(Connection& c, const TableInfo& table)
{
    PickLists lists;
    for (const ColumnInfo& column : table.columns) {
        const QString picked = column.pickedTable();
        if (column.editor != EditorRule::Pick || picked.isEmpty() || picked == drugCategoriesTable ||
            lists.contains(picked))
            continue;
        // Creates the entry before the query, so a table without rows still gets an empty list.
        QList<PickRow>& rows = lists[picked];
        // The table's name is the description's own, never a user's text.
        c.forEachRow(QStringLiteral("SELECT id, name FROM \"%1\" ORDER BY id").arg(picked), {}, nullptr,
                     [&](const Row& row) {
                         rows.append({row.value(0).toLongLong(), row.value(1).toString()});
                     });
    }
    return lists;
}

} // namespace Ops

std::optional<qint64> pickedId(const QList<PickRow>& rows, const QString& name)
{
    const QString key = name.trimmed().toLower();
    // The first match wins: among names differing only in case, a list from pickLists gives the
    // lowest id.
    for (const PickRow& row : rows)
        if (row.name.trimmed().toLower() == key)
            return row.id;
    return std::nullopt;
}

QString pickedName(const QList<PickRow>& rows, qint64 id)
{
    for (const PickRow& row : rows)
        if (row.id == id)
            return row.name;
    // An unknown id reads the same as a row whose name is empty.
    return {};
}
