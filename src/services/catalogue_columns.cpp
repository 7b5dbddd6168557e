/*
 * Ties each drug field to its export header, its required flag and the header names an import
 * accepts, in one table. The column order comes from allFields() and headers(), which both follow
 * that table. On import, guessMapping() walks the file's headers from left to right, guessField()
 * reduces each to bare letters and digits and looks for an exact match, and the first column found
 * for a field keeps it.
 */
#include "services/catalogue_columns.h"

#include <QRegularExpression>

namespace CatalogueColumns {
namespace {

// The entries of specs stand in the order of DrugField, because spec() uses the enum value as the
// index. A field added or moved in one place has to be added or moved in the other, and fieldCount
// has to follow.
struct FieldSpec {
    DrugField field;
    const char* header;
    bool required;
    // Header names, already normalised: lower case letters and digits only.
    std::initializer_list<const char*> names;
};

// clang-format off
const FieldSpec specs[fieldCount] = {
    {DrugField::Name, "Name", true, {"name", "drugname", "drug", "product", "productname", "item", "itemname",
                                 "brandname", "brand", "medicine", "medicinename"}},
    {DrugField::GenericName, "Generic Name", false, {"genericname", "generic", "inn", "activeingredient"}},
    {DrugField::Category, "Category", true, {"category", "categoryname", "drugcategory", "class", "group"}},
    {DrugField::BatchNumber, "Batch No.", true, {"batchno", "batch", "batchnumber", "batchnr", "lot", "lotno",
                                             "lotnumber"}},
    {DrugField::Quantity, "Quantity", true, {"quantity", "qty", "stock", "instock", "onhand", "qtyonhand",
                                         "quantityonhand", "stockqty", "stockquantity", "units"}},
    {DrugField::Unit, "Unit", false, {"unit", "uom", "unitofmeasure", "unitofmeasurement", "packunit"}},
    {DrugField::ReorderLevel, "Reorder Level", false, {"reorderlevel", "reorder", "reorderpoint", "reorderqty",
                                                   "minstock", "minimumstock", "minqty", "minlevel"}},
    {DrugField::BuyingPrice, "Buying Price", true, {"buyingprice", "cost", "costprice", "unitcost", "purchaseprice",
                                                "buyprice", "buying"}},
    {DrugField::SellingPrice, "Selling Price", true, {"sellingprice", "price", "saleprice", "retailprice",
                                                  "sellprice", "unitprice", "selling"}},
    {DrugField::ExpiryDate, "Expiry Date", true, {"expirydate", "expiry", "expires", "expiration", "expirationdate",
                                              "exp", "expdate", "bestbefore", "useby"}},
    {DrugField::Supplier, "Supplier", true, {"supplier", "suppliername", "vendor", "vendorname", "distributor"}},
    {DrugField::SupplierContact, "Supplier Contact", false, {"suppliercontact", "supplierphone", "suppliertel",
                                                         "suppliertelephone", "supplieremail", "contact",
                                                         "vendorcontact"}},
    {DrugField::Barcode, "Barcode", false, {"barcode", "ean", "ean13", "upc", "gtin", "barcodenumber"}},
};
// clang-format on

const FieldSpec& spec(DrugField field)
{
    return specs[size_t(field)];
}

// Notes in round or square brackets go first, then everything that is not a letter or number:
// "Buying Price (UGX)" becomes "buyingprice" and "expiry_date" becomes "expirydate".
QString normalised(const QString& header)
{
    static const QRegularExpression note(QStringLiteral(R"(\([^)]*\)|\[[^\]]*\])"));
    QString text = header;
    text.remove(note);
    QString out;
    for (const QChar ch : text.toLower()) {
        if (ch.isLetterOrNumber())
            out += ch;
    }
    return out;
}

} // namespace

const std::array<DrugField, fieldCount>& allFields()
{
    static const std::array<DrugField, fieldCount> fields = [] {
        std::array<DrugField, fieldCount> out{};
        for (int i = 0; i < fieldCount; ++i)
            out[size_t(i)] = specs[i].field;
        return out;
    }();
    return fields;
}

QString header(DrugField field)
{
    return QString::fromLatin1(spec(field).header);
}

QStringList headers()
{
    QStringList out;
    for (DrugField field : allFields())
        out << header(field);
    return out;
}

bool isRequired(DrugField field)
{
    return spec(field).required;
}

bool guessField(const QString& text, DrugField* field)
{
    const QString key = normalised(text);
    // A header such as "(UGX)" is only a note and leaves nothing to match.
    if (key.isEmpty())
        return false;
    for (const FieldSpec& s : specs) {
        for (const char* name : s.names) {
            // The whole key has to match, not a part of it: "Unit Price" gives SellingPrice and
            // "Unit Cost" BuyingPrice, although both begin with a name of Unit.
            if (key == QLatin1String(name)) {
                *field = s.field;
                return true;
            }
        }
    }
    return false;
}

Mapping guessMapping(const QStringList& headerTexts)
{
    Mapping mapping;
    for (int column = 0; column < headerTexts.size(); ++column) {
        DrugField field;
        // guessField() has to be asked first, as `field` holds no value until it returns true.
        // With the headers "Qty", "Stock", "Price", Quantity gets column 0, "Stock" is passed over
        // and SellingPrice gets column 2.
        if (guessField(headerTexts[column], &field) && !mapping.isMapped(field))
            mapping.set(field, column);
    }
    return mapping;
}

} // namespace CatalogueColumns
