#pragma once

#include "database/drug_filter.h"
#include "database/live_query.h"
#include "database/records.h"

// One drug as the drug lists of the screens hold it: the record plus what searching and marking
// need, made on the database worker so that a delivery of 100,000 drugs costs the window nothing
// but a model reset. (Converting 100,000 local date-times or lower-casing 300,000 texts on the
// interface thread would freeze it for a noticeable moment.) The inventory's three tabs and the
// sales screen's search share one such list.
struct DrugListRow {
    Drug drug;
    DrugSearchKey key;
    qint64 expiryMsecs = 0; // expiry as milliseconds since the epoch

    static DrugListRow of(const Drug& drug);
    // From a row of `drugs`; texts that many drugs share (units, suppliers, generic names) are
    // kept once.
    static DrugListRow fromRow(const Row& row);
    static const TableInfo& table() { return Drug::table(); }
};
Q_DECLARE_TYPEINFO(DrugListRow, Q_RELOCATABLE_TYPE);

inline qint64 liveRowId(const DrugListRow& row)
{
    return row.drug.id;
}

// The same live list as `source` (same table, condition and arguments: for the expiring list that
// includes its bound fixed when it was made), delivered as DrugListRows.
LiveQuery<DrugListRow> drugListRows(const LiveQuery<Drug>& source);
