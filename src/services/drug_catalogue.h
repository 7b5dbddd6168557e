#pragma once

#include "database/records.h"
#include "util/random.h"

#include <QString>
#include <optional>

// Realistic drug rows for the demo pharmacy and the benchmarks' data sets: names made of a brand or
// generic name, a strength and a dosage form, as a pharmacy's catalogue reads, with batches,
// suppliers, prices, stock and expiry.
struct GeneratedDrug {
    Drug drug;             // every field but the id, the category and the time stamps
    int categoryIndex = 0; // position among the ten default categories
};

namespace Catalogue {

// One drug row. `now` is the data set's "today" in epoch seconds: about 4 % of the rows are
// expired, 6 % expire within 30 days, 5 % are out of stock and 10 % hold 10 units or fewer.
GeneratedDrug makeDrug(Random& random, qint64 now);

// Names of people, for accounts and customers.
QString firstName(Random& random);
QString lastName(Random& random);
QString phoneNumber(Random& random);

} // namespace Catalogue
