/*
 * Orders batches by expiry state, then expiry date, then id; sort() hands one fixed `now` to
 * before(), so a batch cannot expire halfway through the sort.
 */
#include "services/batch_order.h"

#include "database/stock_rules.h"

#include <algorithm>

namespace Fefo {

bool isExpired(const Drug& batch, const QDateTime& now)
{
    // Strictly earlier: a batch whose expiry equals now is not expired yet.
    return batch.expiryDate.isValid() && batch.expiryDate < now;
}

bool expiresSoon(const Drug& batch, const QDateTime& now)
{
    return batch.expiryDate.isValid() && !isExpired(batch, now) &&
           batch.expiryDate <= now.addDays(StockRules::expiringSoonDays);
}

bool before(const Drug& a, const Drug& b, const QDateTime& now)
{
    const bool aExpired = isExpired(a, now);
    const bool bExpired = isExpired(b, now);
    if (aExpired != bExpired)
        return !aExpired;
    // Only unexpired batches can differ here, since an expired one has a valid date.
    if (a.expiryDate.isValid() != b.expiryDate.isValid())
        return a.expiryDate.isValid();
    if (a.expiryDate != b.expiryDate)
        return a.expiryDate < b.expiryDate;
    return a.id < b.id;
}

void sort(QList<Drug>& batches, const QDateTime& now)
{
    std::stable_sort(batches.begin(), batches.end(),
                     [&now](const Drug& a, const Drug& b) { return before(a, b, now); });
}

} // namespace Fefo
