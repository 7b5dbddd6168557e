#include "database/drug_list_row.h"

#include "database/connection.h"

DrugListRow DrugListRow::of(const Drug& drug)
{
    return {drug, DrugSearchKey::of(drug), drug.expiryDate.toMSecsSinceEpoch()};
}

LiveQuery<DrugListRow> drugListRows(const LiveQuery<Drug>& source)
{
    auto runner = [sql = source.sql(), args = source.args()](Connection& c) {
        // The stored seconds are read as they are: no local-time conversion per row.
        static const int expiryField = int(Drug::table().columnNames().indexOf(QStringLiteral("expiry_date")));
        QList<DrugListRow> rows;
        c.forEachRow(sql, args, &Drug::table(), [&](const Row& row) {
            DrugListRow item{Drug::fromRow(row), {}, row.integer(expiryField) * 1000};
            item.key = DrugSearchKey::of(item.drug);
            rows.append(std::move(item));
        });
        return rows;
    };
    return LiveQuery<DrugListRow>(source.hub(), source.sql(), source.args(), source.tables(), std::move(runner));
}
