#pragma once

#include "database/schema.h"

#include <QList>
#include <QStringList>

// The tables and columns that VAT and fiscal receipts add to the file format (one migration step):
// the tax categories and their rates by date, each sale line's category, rate, discount share and
// VAT as at the sale, each drug's category, the input VAT of deliveries, and the fiscal queue with
// the goods already registered with the fiscal service.
namespace TaxSchema {

const TableInfo& taxCategories();
const TableInfo& taxRates();
// One row per fiscal document: a sale's receipt or a void's credit note, from the moment the sale
// is stored until the service has issued it. `reference` is the till's own (the receipt number, or
// it with "-CN"), by which the service is asked before anything is sent a second time.
const TableInfo& fiscalDocuments();
// The drugs registered with the fiscal service, and how far their stock has been reported.
const TableInfo& fiscalGoods();
// The VAT a supplier's invoice carries, entered when its delivery is received.
const TableInfo& inputVat();
// In order of creation.
QList<const TableInfo*> tables();

// The states of a fiscal document.
namespace Status {
inline const QString pending = QStringLiteral("pending");
inline const QString sent = QStringLiteral("sent");
inline const QString failed = QStringLiteral("failed");
} // namespace Status
namespace DocumentKind {
inline const QString sale = QStringLiteral("sale");
inline const QString creditNote = QStringLiteral("credit_note");
} // namespace DocumentKind

} // namespace TaxSchema
