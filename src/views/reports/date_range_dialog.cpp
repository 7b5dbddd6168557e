#include "views/reports/date_range_dialog.h"

#include "config/app_theme.h"
#include "util/formatting.h"
#include "widgets/calendar_controls.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

// The calendar of the picker: draws the chosen days as one band, its two ends in solid green.
// (Formats set with setDateTextFormat lose their background to the application's style sheet.)
class RangeCalendar final : public QCalendarWidget {
public:
    using QCalendarWidget::QCalendarWidget;

    void setRange(const QDate& start, const QDate& end)
    {
        m_start = start;
        m_end = end;
        updateCells();
    }

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override
    {
        // Days that cannot be chosen (after today) are greyed, weekends included, whose own text
        // format would otherwise paint them like any other day.
        if (date < minimumDate() || date > maximumDate()) {
            painter->save();
            painter->setPen(QColor::fromRgb(AppTheme::textHint));
            painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
            painter->restore();
            return;
        }
        if (!m_start.isValid() || date < m_start || date > m_end) {
            QCalendarWidget::paintCell(painter, rect, date);
            return;
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillRect(rect.adjusted(0, 3, 0, -3), AppTheme::tint(AppTheme::primary, 0.14));
        const bool edge = date == m_start || date == m_end;
        if (edge) {
            const int side = qMin(rect.width(), rect.height()) - 4;
            const QRect disc(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor::fromRgb(AppTheme::primary));
            painter->drawEllipse(disc);
        }
        QFont font = painter->font();
        font.setWeight(edge ? QFont::DemiBold : QFont::Normal);
        painter->setFont(font);
        painter->setPen(edge ? QColor(Qt::white) : QColor::fromRgb(AppTheme::primaryDark));
        painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
        painter->restore();
    }

private:
    QDate m_start;
    QDate m_end;
};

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

DateRangeDialog::DateRangeDialog(const QDate& firstSelectable, const QDate& lastSelectable,
                                 const QDate& start, const QDate& end, QWidget* parent)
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
    arrow->setPixmap(
        AppTheme::pixmap(QStringLiteral("arrow_forward"), QColor::fromRgb(AppTheme::textHint), 20));
    fields->addWidget(arrow);
    fields->addWidget(dayField(QStringLiteral("End date"), m_endText, this));
    fields->addStretch(1);
    column->addLayout(fields);

    m_calendar = new RangeCalendar(this);
    m_calendar->setObjectName(QStringLiteral("rangeCalendar"));
    m_calendar->setAccessibleName(QStringLiteral("Calendar"));
    m_calendar->setMinimumDate(m_first);
    m_calendar->setMaximumDate(m_last);
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    // The band drawn by the calendar shows the choice; the view's own selection square would
    // cover one of its ends.
    m_calendar->setStyleSheet(QStringLiteral("QAbstractItemView { selection-background-color: transparent; "
                                             "selection-color: %1; }")
                                  .arg(QColor::fromRgb(AppTheme::primaryDark).name()));
    m_calendar->setMinimumSize(420, 300);
    CalendarControls::makeAccessible(m_calendar);
    // Weekends in the plain text colour: red would read as "not available".
    QTextCharFormat weekend;
    weekend.setForeground(QColor::fromRgb(AppTheme::textPrimary));
    m_calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    m_calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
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
    static_cast<RangeCalendar*>(m_calendar)->setRange(m_start, m_end);

    m_startText->setText(Fmt::date(m_start, Fmt::Pattern::DayMonthYear));
    m_endText->setText(Fmt::date(m_end, Fmt::Pattern::DayMonthYear));
    m_hint->setText(m_awaitingEnd ? QStringLiteral("Now choose the last day of the range.")
                                  : QStringLiteral("Choose the first day, then the last day."));
}
