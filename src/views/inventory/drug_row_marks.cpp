#include "views/inventory/drug_row_marks.h"

#include "config/app_theme.h"

DrugRowMarks DrugRowMarks::of(const Drug& drug, const QDateTime& now)
{
    return of(drug.quantity, drug.reorderLevel, drug.expiryDate.toMSecsSinceEpoch(), now.toMSecsSinceEpoch());
}

DrugRowMarks DrugRowMarks::of(qint64 quantity, qint64 reorderLevel, qint64 expiryMsecs, qint64 nowMsecs)
{
    DrugRowMarks marks;
    marks.low = quantity <= reorderLevel;
    // Integer division truncates toward zero, which is the rule: 36 hours past is -1, 47 hours
    // ahead is 1.
    constexpr qint64 msPerDay = 24LL * 3600 * 1000;
    marks.daysLeft = (expiryMsecs - nowMsecs) / msPerDay;
    marks.expiring = marks.daysLeft <= expiringWithinDays;
    return marks;
}

QColor DrugRowMarks::rowColor() const
{
    if (low)
        return AppTheme::tint(AppTheme::warning, 0.05);
    if (expiring)
        return AppTheme::tint(AppTheme::error, 0.05);
    return QColor::fromRgb(AppTheme::surface);
}
