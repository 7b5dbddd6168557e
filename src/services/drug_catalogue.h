#pragma once

#include "util/random.h"

#include <QString>
#include <optional>

// Realistic drug rows for the demo pharmacy and the benchmarks' data sets: names made of a brand or
// generic name, a strength and a dosage form, as a pharmacy's catalogue reads, with batches,
// suppliers, prices, stock and expiry.
struct GeneratedDrug {
    QString name;
    std::optional<QString> genericName;
    int categoryIndex = 0; // position among the ten default categories
    QString batchNumber;
    double buyingPrice = 0;
    double sellingPrice = 0;
    qint64 quantity = 0;
    qint64 reorderLevel = 10;
    qint64 expiryDate = 0; // epoch seconds
    QString supplier;
    std::optional<QString> supplierContact;
    QString unit;
    std::optional<QString> barcode;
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
