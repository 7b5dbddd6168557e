#include "views/inventory/expiry_date_picker.h"

#include "config/app_theme.h"
#include "util/clock.h"
#include "widgets/calendar_controls.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ExpiryDatePicker::ExpiryDatePicker(const QDate& initial, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("expiryDatePicker"));
    setWindowTitle(QStringLiteral("Select expiry date"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Select expiry date"), this);
    AppTheme::setStyleProperty(title, "textStyle", QStringLiteral("title"));
    layout->addWidget(title);

    const QDate today = Clock::today();
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("expiryCalendar"));
    m_calendar->setAccessibleName(QStringLiteral("Expiry Date"));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(false);
    m_calendar->setFirstDayOfWeek(Qt::Sunday);
    m_calendar->setMinimumDate(today);
    m_calendar->setMaximumDate(today.addDays(latestDaysAhead));
    m_calendar->setSelectedDate(initial); // clamped into the range by the calendar
    m_calendar->setMinimumSize(340, 260);
    CalendarControls::makeAccessible(m_calendar);
    layout->addWidget(m_calendar);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("kind", QStringLiteral("text"));
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setAccessibleName(QStringLiteral("OK"));
    m_ok->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        Q_EMIT dateChosen(m_calendar->selectedDate());
        accept();
    });
    connect(m_calendar, &QCalendarWidget::activated, m_ok, &QPushButton::click);
}
