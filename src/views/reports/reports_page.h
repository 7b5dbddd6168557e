#pragma once

#include "logic/report_period.h"

#include <QList>
#include <QWidget>

class DateRangeDialog;
class PeriodChip;
class PeriodSelector;
class QTabWidget;
class ReportView;
class ScreenScaffold;

// The analytics of a chosen period in tabs (six for administrators, five for everybody else,
// "Profit & Loss" being theirs alone), under a header with the period chip. A period choice
// passes the new bounds to every view, which reads again, and is announced to the screen.
class ReportsPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportsPage)
public:
    // Opens on the given period and tab; the signed-in user's permissions decide the tab list.
    ReportsPage(const ReportPeriod& period, int tabIndex, QWidget* parent = nullptr);

    const ReportPeriod& period() const { return m_period; }
    QTabWidget* tabs() const { return m_tabs; }
    PeriodChip* periodChip() const { return m_chip; }
    const QList<ReportView*>& views() const { return m_views; }
    ScreenScaffold* scaffold() const { return m_scaffold; }
    // The open custom range picker, if any.
    DateRangeDialog* rangePicker() const;

Q_SIGNALS:
    void periodChanged(const ReportPeriod& period);

private:
    void applyPeriod(const ReportPeriod& period);

    ReportPeriod m_period;
    ScreenScaffold* m_scaffold = nullptr;
    QTabWidget* m_tabs = nullptr;
    PeriodChip* m_chip = nullptr;
    PeriodSelector* m_selector = nullptr;
    QList<ReportView*> m_views;
};
