#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// The drug fields a catalogue file holds, in the order the export writes them, with the export's
// header texts and the header names an import recognises for each.
namespace CatalogueColumns {

enum class DrugField {
    Name,
    GenericName,
    Category,
    BatchNumber,
    Quantity,
    Unit,
    ReorderLevel,
    BuyingPrice,
    SellingPrice,
    ExpiryDate,
    Supplier,
    SupplierContact,
    Barcode,
};
inline constexpr int fieldCount = 13;
const std::array<DrugField, fieldCount>& allFields();

// The export's header text: "Name", "Generic Name", "Category", "Batch No.", "Quantity", "Unit",
// "Reorder Level", "Buying Price", "Selling Price", "Expiry Date", "Supplier", "Supplier Contact",
// "Barcode".
QString header(DrugField field);
QStringList headers();
// Whether a row needs a value for the field (the editor's starred fields).
bool isRequired(DrugField field);

// Which file column feeds each field; -1 where none does.
struct Mapping {
    std::array<int, fieldCount> columns;

    Mapping() { columns.fill(-1); }
    int column(DrugField field) const { return columns[size_t(field)]; }
    void set(DrugField field, int column) { columns[size_t(field)] = column; }
    bool isMapped(DrugField field) const { return column(field) >= 0; }
    bool operator==(const Mapping&) const = default;
};

// The field a header names, matched without case, spaces, punctuation or a parenthesised note
// ("Buying Price (UGX)", "expiry_date", "Qty", "Cost", "Batch No."); false when it names none.
bool guessField(const QString& header, DrugField* field);
// Each field gets the first column whose header names it; a column feeds one field at most.
Mapping guessMapping(const QStringList& headers);

} // namespace CatalogueColumns
