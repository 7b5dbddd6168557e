#pragma once

#include "database/records.h"

#include <QDateTime>
#include <QList>

// First expiry, first out: the order in which the batches of one drug leave the shelf. Batches not
// yet expired come first, the earliest expiry first; expired batches come last (they may still be
// sold, with a warning). Batches without an expiry count as expiring last; equal expiries keep
// the order of their ids.
namespace Fefo {

bool isExpired(const Drug& batch, const QDateTime& now);
// Not expired, and expiring within StockRules::expiringSoonDays of now.
bool expiresSoon(const Drug& batch, const QDateTime& now);
// Whether `a` leaves the shelf before `b`.
bool before(const Drug& a, const Drug& b, const QDateTime& now);
void sort(QList<Drug>& batches, const QDateTime& now);

} // namespace Fefo
