#pragma once

#include "database/records.h"

#include <QString>
#include <optional>

// What narrows the rows of the inventory tabs: the search text and the chosen category.
struct DrugFilter {
    // Kept as typed: blanks count, case does not.
    QString search;
    // The chosen category's id; none for "All".
    std::optional<qint64> categoryId;

    bool isEmpty() const { return search.isEmpty() && !categoryId; }
    bool operator==(const DrugFilter&) const = default;
};

// The texts a search looks into, lower-cased once per delivery so that filtering on every
// keystroke only scans. The barcode and the supplier are deliberately not searched.
struct DrugSearchKey {
    QString name;
    QString batchNumber;
    QString genericName; // empty when the drug has none

    static DrugSearchKey of(const Drug& drug);
};

// True when the drug stays in the rows under the filter. `loweredSearch` is filter.search lower-cased
// (callers lower it once for all rows).
bool drugMatches(const Drug& drug, const DrugSearchKey& key, const DrugFilter& filter, const QString& loweredSearch);
bool drugMatches(const Drug& drug, const DrugFilter& filter);
