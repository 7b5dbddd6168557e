#include "views/reports/date_range_dialog.h"

#include "config/app_theme.h"
#include "util/formatting.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace {

QWidget* dayField(const QString& caption, QLabel*& value, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* title = new QLabel(caption, box);
    AppTheme::setStyleProperty(title, "textStyle", QStringLiteral("caption"));
    value = new QLabel(box);
    value->setFont(AppTheme::font(18, 600));
    value->setAccessibleName(caption);
    title->setBuddy(value);
    column->addWidget(title);
    column->addWidget(value);
    return box;
}

} // namespace

DateRangeDialog::DateRangeDialog(const QDate& firstSelectable, const QDate& lastSelectable, const QDate& start,
                                 const QDate& end, QWidget* parent)
    : QDialog(parent), m_first(firstSelectable), m_last(lastSelectable)
{
    setObjectName(QStringLiteral("dateRangeDialog"));
    setWindowTitle(QStringLiteral("Select Date Range"));
    setModal(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);

    auto* heading = new QLabel(QStringLiteral("Select Date Range"), this);
    AppTheme::setStyleProperty(heading, "textStyle", QStringLiteral("title"));
    column->addWidget(heading);

    auto* fields = new QHBoxLayout;
    fields->setSpacing(24);
    fields->addWidget(dayField(QStringLiteral("Start date"), m_startText, this));
    auto* arrow = new QLabel(this);
    arrow->setPixmap(AppTheme::pixmap(QStringLiteral("arrow_forward"), QColor::fromRgb(AppTheme::textHint), 20));
    fields->addWidget(arrow);
    fields->addWidget(dayField(QStringLiteral("End date"), m_endText, this));
    fields->addStretch(1);
    column->addLayout(fields);

    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("rangeCalendar"));
    m_calendar->setAccessibleName(QStringLiteral("Calendar"));
    m_calendar->setMinimumDate(m_first);
    m_calendar->setMaximumDate(m_last);
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setMinimumSize(340, 280);
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateRangeDialog::dayClicked);
    column->addWidget(m_calendar, 1);

    m_hint = new QLabel(this);
    AppTheme::setStyleProperty(m_hint, "textStyle", QStringLiteral("caption"));
    column->addWidget(m_hint);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("rangeCancelButton"));
    m_cancel->setProperty("kind", QStringLiteral("text"));
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setObjectName(QStringLiteral("rangeSaveButton"));
    m_save->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &QDialog::accept);

    setRange(start, end);
    m_calendar->setSelectedDate(m_end);
}

void DateRangeDialog::setRange(const QDate& start, const QDate& end)
{
    const QDate a = std::clamp(start, m_first, m_last);
    const QDate b = std::clamp(end.isValid() ? end : start, m_first, m_last);
    m_start = std::min(a, b);
    m_end = std::max(a, b);
    m_awaitingEnd = false;
    refresh();
}

void DateRangeDialog::dayClicked(const QDate& day)
{
    if (day < m_first || day > m_last)
        return;
    if (!m_awaitingEnd) {
        // A new range starts with the day clicked; it is a one-day range until the second click.
        m_start = day;
        m_end = day;
        m_awaitingEnd = true;
    } else {
        m_start = std::min(m_start, day);
        m_end = std::max(m_end, day);
        m_awaitingEnd = false;
    }
    refresh();
}

void DateRangeDialog::refresh()
{
    // Clear the earlier highlight, then tint the chosen days.
    if (m_paintedFrom.isValid()) {
        for (QDate d = m_paintedFrom; d <= m_paintedTo; d = d.addDays(1))
            m_calendar->setDateTextFormat(d, QTextCharFormat());
    }
    QTextCharFormat inRange;
    inRange.setBackground(AppTheme::tint(AppTheme::primary, 0.15));
    inRange.setForeground(QColor::fromRgb(AppTheme::primaryDark));
    QTextCharFormat edge;
    edge.setBackground(QColor::fromRgb(AppTheme::primary));
    edge.setForeground(Qt::white);
    edge.setFontWeight(QFont::DemiBold);
    for (QDate d = m_start; d <= m_end; d = d.addDays(1))
        m_calendar->setDateTextFormat(d, d == m_start || d == m_end ? edge : inRange);
    m_paintedFrom = m_start;
    m_paintedTo = m_end;

    m_startText->setText(fmt::date(m_start, fmt::pattern::DayMonthYear));
    m_endText->setText(fmt::date(m_end, fmt::pattern::DayMonthYear));
    m_hint->setText(m_awaitingEnd ? QStringLiteral("Now choose the last day of the range.")
                                  : QStringLiteral("Choose the first day, then the last day."));
}
