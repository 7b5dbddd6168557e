/*
 * Decides whether a drug stays in view under a search text and a chosen category. A drug's texts
 * are joined into one lower-cased buffer, the needle is lowered the same way, and the test is a
 * byte search over the slice that belongs to the asking screen. A needle holding a line break
 * could match across the separators, so the inventory test checks the drug's own fields instead.
 */
#include "views/inventory/drug_filter.h"

namespace {

bool spansFields(QByteArrayView needle) { return needle.contains('\n'); }

// The plain field-by-field test, for the rare search text that holds a line break.
bool anyContains(std::initializer_list<const QString*> fields, const QString& search)
{
    const QString lowered = search.toLower();
    for (const QString* field : fields)
        if (field && field->toLower().contains(lowered))
            return true;
    return false;
}

} // namespace

DrugSearchKey DrugSearchKey::of(const Drug& drug)
{
    const QByteArray barcode = drug.barcode ? drug.barcode->toLower().toUtf8() : QByteArray();
    const QByteArray batch = drug.batchNumber.toLower().toUtf8();
    const QByteArray name = drug.name.toLower().toUtf8();
    const QByteArray generic = drug.genericName ? drug.genericName->toLower().toUtf8() : QByteArray();
    DrugSearchKey key;
    // The 3 is for the separators. Barcode "12", batch "B7", name "Zinc" and no generic name give
    // "12\nb7\nzinc\n", with batchStart 3 and nameEnd 10.
    key.text.reserve(barcode.size() + batch.size() + name.size() + generic.size() + 3);
    key.text += barcode;
    key.text += '\n';
    key.batchStart = int(key.text.size());
    key.text += batch;
    key.text += '\n';
    key.text += name;
    key.nameEnd = int(key.text.size());
    key.text += '\n';
    key.text += generic;
    return key;
}

bool DrugSearchKey::inventoryContains(QByteArrayView needle) const
{
    return QByteArrayView(text).sliced(batchStart).contains(needle);
}

bool DrugSearchKey::salesContains(QByteArrayView needle) const
{
    return QByteArrayView(text).first(nameEnd).contains(needle);
}

QByteArray searchNeedle(const QString& search) { return search.toLower().toUtf8(); }

bool drugMatches(const Drug& drug, const DrugSearchKey& key, const DrugFilter& filter, const QByteArray& needle)
{
    // The category is tested before the empty needle returns true, so a chosen category narrows
    // the rows even without a search text.
    if (filter.categoryId && drug.categoryId != *filter.categoryId)
        return false;
    if (needle.isEmpty())
        return true;
    if (spansFields(needle))
        return anyContains({&drug.name, &drug.batchNumber, drug.genericName ? &*drug.genericName : nullptr},
                           filter.search);
    return key.inventoryContains(needle);
}

bool drugMatches(const Drug& drug, const DrugFilter& filter)
{
    return drugMatches(drug, DrugSearchKey::of(drug), filter, searchNeedle(filter.search));
}
