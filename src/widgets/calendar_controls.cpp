#include "widgets/calendar_controls.h"

#include "widgets/item_view_accessible.h"

#include <QCalendarWidget>
#include <QTableView>
#include <QToolButton>

namespace CalendarControls {

void makeAccessible(QCalendarWidget* calendar)
{
    // Qt's own object names of the calendar's parts.
    const std::pair<const char*, QString> arrows[] = {
        {"qt_calendar_prevmonth", QStringLiteral("Previous month")},
        {"qt_calendar_nextmonth", QStringLiteral("Next month")},
    };
    for (const auto& [objectName, name] : arrows) {
        if (auto* arrow = calendar->findChild<QToolButton*>(QLatin1StringView(objectName))) {
            arrow->setToolTip(name);
            arrow->setAccessibleName(name);
        }
    }
    if (auto* days = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview")))
        ItemViewAccessible::attach(days);
}

} // namespace CalendarControls
