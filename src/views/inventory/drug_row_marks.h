#pragma once

#include "database/records.h"

#include <QColor>
#include <QDateTime>

// How the inventory table marks one drug: low at or below the drug's own reorder level (the rule
// of every low-stock list and count), and expiring by the whole days left until its expiry (the
// expiring list has a bound fixed when it is made, so the two need not agree to the hour).
struct DrugRowMarks {
    static constexpr qint64 expiringWithinDays = 30;

    bool low = false;      // quantity at or under the drug's own reorder level
    qint64 daysLeft = 0;   // whole days until expiry, truncated toward zero (-1 after 36 hours past)
    bool expiring = false; // daysLeft <= 30, expired drugs included
    bool expired = false;  // the expiry moment has passed

    static DrugRowMarks of(const Drug& drug, const QDateTime& now);
    // The same from plain numbers (milliseconds since the epoch), which tables of 100,000 rows use.
    static DrugRowMarks of(qint64 quantity, qint64 reorderLevel, qint64 expiryMsecs, qint64 nowMsecs);

    // The row's background: a faint orange when low, else a faint red when expiring, else white.
    QColor rowColor() const;
    // Under the expiry date: "12 days", "1 day", "Expires today", or for a batch past its date
    // "Expired 110 days ago", "Expired 1 day ago", "Expired today".
    QString expiryText() const;
};
