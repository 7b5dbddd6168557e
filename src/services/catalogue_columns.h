#pragma once

#include "database/records.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <type_traits>

// The fields a catalogue file holds: the fields of the record's description that have a heading,
// in reading order (their `place`), with the headings the export writes and the names an import
// recognises for each. A field is named by its column in the record's table.
namespace CatalogueColumns {

QList<int> fields(const TableInfo& table = Drug::table());
// The export's headings: "Name", "Generic Name", "Category", "Batch No.", "Quantity", "Unit",
// "Reorder Level", "Buying Price", "Selling Price", "Expiry Date", "Supplier", "Supplier Contact",
// "Barcode".
QStringList headers(const TableInfo& table = Drug::table());

// Which file column feeds each field; -1 where none does.
class Mapping {
public:
    int column(int field) const { return m_columns.value(field, -1); }
    void set(int field, int fileColumn);
    bool isMapped(int field) const { return column(field) >= 0; }
    template <class E>
    requires std::is_enum_v<E>
    int column(E field) const { return column(int(field)); }
    template <class E>
    requires std::is_enum_v<E>
    void set(E field, int fileColumn) { set(int(field), fileColumn); }
    template <class E>
    requires std::is_enum_v<E>
    bool isMapped(E field) const { return isMapped(int(field)); }
    bool operator==(const Mapping&) const = default;

private:
    QHash<int, int> m_columns;
};

// The field a header names, matched without case, spaces, punctuation or a parenthesised note
// ("Buying Price (UGX)", "expiry_date", "Qty", "Cost", "Batch No."); -1 when it names none.
int guessField(const QString& header, const TableInfo& table = Drug::table());
// Each field gets the first column whose header names it; a column feeds one field at most.
Mapping guessMapping(const QStringList& headers, const TableInfo& table = Drug::table());

} // namespace CatalogueColumns
