#pragma once

#include "logic/report_period.h"

#include <QObject>
#include <QPointer>

class DateRangeDialog;
class PeriodChip;
class QWidget;

// What the period chip does: a preset applies at once, "Custom Range" opens the range picker
// (one at a time) preset to the current period, and its result applies when accepted. Shared by
// the reports screen and the sales history.
class PeriodSelector final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PeriodSelector)
public:
    // The picker opens over `pickerParent`.
    PeriodSelector(PeriodChip* chip, const ReportPeriod& period, QWidget* pickerParent);

    const ReportPeriod& period() const { return m_period; }
    // Shows the period on the chip without announcing it.
    void setPeriod(const ReportPeriod& period);
    // The open custom range picker, if any.
    DateRangeDialog* rangePicker() const;

Q_SIGNALS:
    void periodChosen(const ReportPeriod& period);

private:
    // Applies a period choice by its menu value; anything unknown changes nothing.
    void select(const QString& value);
    void showPicker();
    void apply(const ReportPeriod& period);

    PeriodChip* m_chip;
    QWidget* m_pickerParent;
    ReportPeriod m_period;
    QPointer<DateRangeDialog> m_picker;
};
