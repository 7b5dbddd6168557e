#include "views/inventory/drug_row_marks.h"

#include "config/app_theme.h"

DrugRowMarks DrugRowMarks::of(const Drug& drug, const QDateTime& now)
{
    DrugRowMarks marks;
    marks.low = drug.quantity <= drug.reorderLevel;
    // Integer division truncates toward zero, which is the rule: 36 hours past is -1, 47 hours
    // ahead is 1.
    constexpr qint64 msPerDay = 24LL * 3600 * 1000;
    marks.daysLeft = now.msecsTo(drug.expiryDate) / msPerDay;
    marks.expiring = marks.daysLeft <= expiringWithinDays;
    return marks;
}

QColor DrugRowMarks::rowColor() const
{
    if (low)
        return AppTheme::tint(AppTheme::warning, 0.05);
    if (expiring)
        return AppTheme::tint(AppTheme::error, 0.05);
    return QColor(Qt::white);
}
