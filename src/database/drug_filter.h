#pragma once

#include "database/records.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>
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
// into one UTF-8 text: "barcode\nbatch\nname\ngeneric". The inventory searches all four (a pack
// scanned into it finds its batches); the sales screen the barcode, the batch number and the name. Each
// is one contiguous part of the text, and a search text without a line break cannot match across
// two fields, so a keystroke costs one substring search per drug. The texts of many keys share
// blocks, written one after the other in the order the drugs are read: a search over 100,000
// drugs walks memory in order, and a key costs its bytes only.
struct DrugSearchKey {
    std::shared_ptr<const char[]> block; // keeps the text alive
    const char* text = "";               // NUL-terminated, inside the block
    int nameEnd = 0;                     // the sales screen's part is [0, nameEnd)

    // Written into the calling thread's current block.
    static DrugSearchKey of(const Drug& drug);
    // The needle is searchNeedle() of the search text (lowered once for all rows), NUL-terminated.
    bool inventoryContains(QByteArrayView needle) const;
    bool salesContains(QByteArrayView needle) const;
};

// The first occurrence of the needle (searchNeedle()) in the NUL-terminated text, or null.
const char* findIn(const char* haystack, QByteArrayView needle);

// The search text as the keys hold it: lower-cased UTF-8.
QByteArray searchNeedle(const QString& search);

// True when the drug stays in the inventory rows under the filter. `needle` is searchNeedle(filter.search).
bool drugMatches(const Drug& drug, const DrugSearchKey& key, const DrugFilter& filter,
                 const QByteArray& needle);
bool drugMatches(const Drug& drug, const DrugFilter& filter);
