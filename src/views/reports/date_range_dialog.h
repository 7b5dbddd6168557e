#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QLabel;
class QPushButton;

// The custom range picker: one calendar on which the first click chooses the first day and the
// second the last (in either order), the chosen days highlighted. Days before `first` or after
// `last` cannot be chosen. Open it with open(); accepted() means range() holds the choice.
class DateRangeDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DateRangeDialog)
public:
    DateRangeDialog(const QDate& firstSelectable, const QDate& lastSelectable, const QDate& start,
                    const QDate& end, QWidget* parent = nullptr);

    QDate startDay() const { return m_start; }
    QDate endDay() const { return m_end; }
    // The range as the calendar would take it (clamped to the selectable days, in order).
    void setRange(const QDate& start, const QDate& end);
    QCalendarWidget* calendar() const { return m_calendar; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void dayClicked(const QDate& day);
    void refresh();

    QDate m_first;
    QDate m_last;
    QDate m_start;
    QDate m_end;
    bool m_awaitingEnd = false;
    QCalendarWidget* m_calendar = nullptr;
    QLabel* m_startText = nullptr;
    QLabel* m_endText = nullptr;
    QLabel* m_hint = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};
