#include "database/drug_filter.h"

DrugSearchKey DrugSearchKey::of(const Drug& drug)
{
    return {drug.name.toLower(), drug.batchNumber.toLower(), drug.genericName ? drug.genericName->toLower() : QString()};
}

bool drugMatches(const Drug& drug, const DrugSearchKey& key, const DrugFilter& filter, const QString& loweredSearch)
{
    if (filter.categoryId && drug.categoryId != *filter.categoryId)
        return false;
    if (loweredSearch.isEmpty())
        return true;
    return key.name.contains(loweredSearch) || key.batchNumber.contains(loweredSearch) ||
           (drug.genericName && key.genericName.contains(loweredSearch));
}

bool drugMatches(const Drug& drug, const DrugFilter& filter)
{
    return drugMatches(drug, DrugSearchKey::of(drug), filter, filter.search.toLower());
}
