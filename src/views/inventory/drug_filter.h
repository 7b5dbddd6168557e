#pragma once

#include "database/records.h"

#include <QByteArray>
#include <QByteArrayView>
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

// The texts the drug searches look into, lower-cased once per delivery (on the database worker)
// into one UTF-8 buffer: "barcode\nbatch\nname\ngeneric". The inventory searches the batch number,
// the name and the generic name; the sales screen the barcode, the batch number and the name. Each
// is one contiguous part of the buffer, and a search text without a line break cannot match across
// two fields, so a keystroke costs one substring search per drug.
struct DrugSearchKey {
    QByteArray text;
    int batchStart = 0; // the inventory's part is [batchStart, end)
    int nameEnd = 0;    // the sales screen's part is [0, nameEnd)

    static DrugSearchKey of(const Drug& drug);
    // The needle is the search text lower-cased, in UTF-8 (lowered once for all rows).
    bool inventoryContains(QByteArrayView needle) const;
    bool salesContains(QByteArrayView needle) const;
};

// The search text as the keys hold it: lower-cased UTF-8.
QByteArray searchNeedle(const QString& search);

// True when the drug stays in the inventory rows under the filter. `needle` is searchNeedle(filter.search).
bool drugMatches(const Drug& drug, const DrugSearchKey& key, const DrugFilter& filter, const QByteArray& needle);
bool drugMatches(const Drug& drug, const DrugFilter& filter);
