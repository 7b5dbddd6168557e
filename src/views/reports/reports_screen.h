#pragma once

#include "views/reports/report_period.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class DateRangeDialog;
class PeriodChip;
class QTabWidget;
class ReportView;
class ScreenScaffold;

// The "/reports" screen: the analytics of a chosen period in tabs (five for administrators, four
// for everybody else, "Profit & Loss" being theirs alone), under a header with the period chip.
// Without the "view_reports" permission (nobody signed in) it shows only the access-denied page.
//
// The screen follows the session: a change of the signed-in user rebuilds it, keeping the period
// and the selected tab. A period choice passes the new bounds to every view, which reads again.
class ReportsScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportsScreen)
public:
    explicit ReportsScreen(QWidget* parent = nullptr);

    const ReportPeriod& period() const { return m_period; }
    bool isShowingAccessDenied() const { return m_tabs == nullptr; }
    QTabWidget* tabs() const { return m_tabs; }
    PeriodChip* periodChip() const { return m_chip; }
    const QList<ReportView*>& views() const { return m_views; }
    // The open custom range picker, if any.
    DateRangeDialog* rangePicker() const;

private:
    void build();
    QWidget* buildAccessDenied();
    QWidget* buildReports();
    // Applies a period choice by its menu value; "Custom" opens the picker, anything else unknown
    // changes nothing.
    void selectDateRange(const QString& value);
    void showDateRangePicker();
    void applyPeriod(const ReportPeriod& period);

    ReportPeriod m_period;
    int m_tabIndex = 0;
    QWidget* m_root = nullptr;
    ScreenScaffold* m_scaffold = nullptr;
    QTabWidget* m_tabs = nullptr;
    PeriodChip* m_chip = nullptr;
    QList<ReportView*> m_views;
    QPointer<DateRangeDialog> m_picker;
};
