#include "views/reports/period_selector.h"

#include "util/clock.h"
#include "views/reports/date_range_dialog.h"
#include "views/reports/period_chip.h"

PeriodSelector::PeriodSelector(PeriodChip* chip, const ReportPeriod& period, QWidget* pickerParent)
    : QObject(chip), m_chip(chip), m_pickerParent(pickerParent), m_period(period)
{
    m_chip->setLabel(m_period.label());
    connect(m_chip, &PeriodChip::chosen, this, &PeriodSelector::select);
}

void PeriodSelector::setPeriod(const ReportPeriod& period)
{
    m_period = period;
    m_chip->setLabel(m_period.label());
}

DateRangeDialog* PeriodSelector::rangePicker() const
{
    return m_picker;
}

void PeriodSelector::select(const QString& value)
{
    if (value == ReportPeriods::customValue) {
        showPicker();
        return;
    }
    if (const std::optional<ReportPeriod> chosen = ReportPeriods::forPreset(value, Clock::now()))
        apply(*chosen);
}

void PeriodSelector::showPicker()
{
    if (m_picker) {
        m_picker->raise();
        return;
    }
    const QPair<QDate, QDate> days = ReportPeriods::pickerDays(m_period);
    m_picker = new DateRangeDialog(ReportPeriods::firstSelectableDay(), Clock::today(), days.first,
                                   days.second, m_pickerParent);
    m_picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_picker, &QDialog::accepted, this,
            [this, picker = m_picker] { apply(ReportPeriod::custom(picker->startDay(), picker->endDay())); });
    m_picker->open();
}

void PeriodSelector::apply(const ReportPeriod& period)
{
    setPeriod(period);
    Q_EMIT periodChosen(m_period);
}
