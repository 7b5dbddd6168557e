#pragma once

#include "database/drug_filter.h"
#include "database/live_query.h"
#include "database/records.h"

// One drug as the inventory table holds it: the record plus what filtering and marking need,
// made on the database worker so that a delivery of 100,000 drugs costs the window nothing but
// a model reset. (Converting 100,000 local date-times or lower-casing 300,000 texts on the
// interface thread would freeze it for a noticeable moment after every sale.)
struct DrugListRow {
    Drug drug;
    DrugSearchKey key;
    qint64 expiryMsecs = 0; // expiry as milliseconds since the epoch

    static DrugListRow of(const Drug& drug);
};

// The same live list as `source` (same select, same arguments, same tables: for the expiring list
// that includes its bound fixed when it was made), delivered as DrugListRows.
LiveQuery<DrugListRow> drugListRows(const LiveQuery<Drug>& source);
