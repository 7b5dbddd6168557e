#pragma once

#include "logic/report_period.h"

#include <QList>
#include <QWidget>

class AccessGate;
class DateRangeDialog;
class PeriodChip;
class QTabWidget;
class ReportView;
class ReportsPage;

// The "/reports" screen: the analytics of a chosen period (ReportsPage) for every role with the
// "view reports" permission; without it (nobody signed in) only the access-denied page.
//
// The screen follows the session: a change of the signed-in user builds the page afresh, keeping
// the period and the selected tab.
class ReportsScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportsScreen)
public:
    explicit ReportsScreen(QWidget* parent = nullptr);

    const ReportPeriod& period() const { return m_period; }
    bool isAccessDenied() const;
    // The page while access is granted, else null (an empty list for views()).
    ReportsPage* page() const;
    QTabWidget* tabs() const;
    PeriodChip* periodChip() const;
    const QList<ReportView*>& views() const;
    // The open custom range picker, if any.
    DateRangeDialog* rangePicker() const;

private:
    ReportPeriod m_period;
    int m_tabIndex = 0;
    AccessGate* m_gate = nullptr;
};
