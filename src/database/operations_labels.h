#pragma once

#include "database/connection.h"
#include "database/records.h"

#include <QFuture>
#include <QList>

class AppDatabase;

struct ShelfCodeAssignment {
    QList<Drug> drugs;     // every chosen drug as stored afterwards, in the order asked for
    QList<qint64> changed; // the ids that received an internal code
};

namespace Ops {

// Gives each chosen drug whose barcode is blank its internal code (ShelfCodes::codeFor) and
// writes one "Assign Shelf Codes" activity row naming them; drugs that hold a barcode keep it.
// Only the barcode field changes. A drug deleted meanwhile, or a code already held by another
// drug (typed by hand into its barcode), refuses the whole step: meant to run as one transaction.
ShelfCodeAssignment assignShelfCodes(Connection& c, const QList<qint64>& drugIds, qint64 userId);

} // namespace Ops

QFuture<ShelfCodeAssignment> assignShelfCodes(AppDatabase& database, const QList<qint64>& drugIds,
                                              qint64 userId);
