#pragma once

#include "database/records.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

// A code scanned into the back office's searches (inventory, stock take): which batches it
// names. A drug's barcode names its batches (an EAN/UPC also when stored at another GTIN length);
// a pack's GS1 code names those of its GTIN and, when it carries one, its own batch among them.
namespace PackLookup {

// What a scanner types: one word of at least six characters, at least six of them digits (an EAN,
// a UPC, the pharmacy's own "QP000042"), never a name typed by hand.
bool looksLikeCode(const QString& text);

struct Found {
    enum class Kind {
        NotACode, // a search text: leave it to the search
        Batches,  // barcode: the catalogue's barcode of the batches; batch: the pack's own, if named
        Refused,  // message says why (not in the catalogue, unreadable)
    };
    Kind kind = Kind::NotACode;
    QString barcode;
    QString batch;
    QString message;
};

// The batches of the catalogue that pass a test.
using BatchesWhere = std::function<QList<Drug>(const std::function<bool(const Drug&)>& test)>;

Found lookUp(const QString& text, const BatchesWhere& batchesWhere, const QDate& today);

// "Barcode 6001234500094 is not in the catalogue"
QString notInCatalogue(const QString& barcode);

} // namespace PackLookup
