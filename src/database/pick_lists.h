#pragma once

#include "database/connection.h"
#include "database/schema.h"

#include <QHash>
#include <QList>
#include <QString>

// The rows that a record's Pick fields pick from, by the table each field names
// (ColumnInfo::pickedTable()): the drug's tax category from tax_categories, say. The drug's own
// category is left out: its list is the catalogue's categories, which an import may add to.
struct PickRow {
    qint64 id = 0;
    QString name;

    bool operator==(const PickRow&) const = default;
};
using PickLists = QHash<QString, QList<PickRow>>;

inline const QString drugCategoriesTable = QStringLiteral("drug_categories");

namespace Ops {
// The rows (id, name, in id order) of every table the record's Pick fields name, but the categories.
PickLists pickLists(Connection& c, const TableInfo& table);
} // namespace Ops

// The id of the row of that name, without regard to case or surrounding blanks.
std::optional<qint64> pickedId(const QList<PickRow>& rows, const QString& name);
QString pickedName(const QList<PickRow>& rows, qint64 id);
