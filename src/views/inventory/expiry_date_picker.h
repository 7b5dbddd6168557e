#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QPushButton;

// The expiry date picker of the drug editor: any day from today to 3,650 days ahead. Confirming
// reports the day; dismissing reports nothing.
class ExpiryDatePicker final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpiryDatePicker)
public:
    static constexpr int defaultDaysAhead = 365;
    static constexpr int latestDaysAhead = 3650;

    // Opens on `initial` (a day before today shows today, the earliest it offers).
    explicit ExpiryDatePicker(const QDate& initial, QWidget* parent = nullptr);

    QCalendarWidget* calendar() const { return m_calendar; }
    QPushButton* okButton() const { return m_ok; }

Q_SIGNALS:
    void dateChosen(const QDate& day);

private:
    QCalendarWidget* m_calendar = nullptr;
    QPushButton* m_ok = nullptr;
};
