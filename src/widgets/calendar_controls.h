#pragma once

class QCalendarWidget;

namespace CalendarControls {

// Names the calendar's icon-only month arrows ("Previous month", "Next month") by tooltip and for
// screen readers, and lets assistive technology hear days outside the allowed range as disabled.
void makeAccessible(QCalendarWidget* calendar);

} // namespace CalendarControls
