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
    marks.expired = expiryMsecs <= nowMsecs;
    return marks;
}

QString DrugRowMarks::expiryText() const
{
    if (expired) {
        const qint64 ago = -daysLeft;
        return ago == 0   ? QStringLiteral("Expired today")
               : ago == 1 ? QStringLiteral("Expired 1 day ago")
                          : QStringLiteral("Expired %1 days ago").arg(ago);
    }
    return daysLeft == 0   ? QStringLiteral("Expires today")
           : daysLeft == 1 ? QStringLiteral("1 day")
                           : QStringLiteral("%1 days").arg(daysLeft);
}

QColor DrugRowMarks::rowColor() const
{
    if (low)
        return AppTheme::tint(AppTheme::warning, 0.05);
    if (expiring)
        return AppTheme::tint(AppTheme::error, 0.05);
    return QColor::fromRgb(AppTheme::surface);
}
