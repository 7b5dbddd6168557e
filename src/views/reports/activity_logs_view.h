#pragma once

#include "database/operations_reports.h"
#include "views/reports/report_view.h"

#include <QPointer>

class LiveSubscription;
class ReportTableView;

// The "Activity Logs" tab: for administrators the 50 newest rows of the activity log with their
// users' names; for everybody else a notice that the section is theirs only.
class ActivityLogsView final : public ReportView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ActivityLogsView)
public:
    // `forAdministrator`: asked of the session when the screen builds its tabs.
    explicit ActivityLogsView(bool forAdministrator, QWidget* parent = nullptr);

    bool isRestricted() const { return !m_forAdministrator; }
    const QList<ActivityRow>& rows() const { return m_rows; }

protected:
    void subscribe() override;
    bool followsPeriod() const override { return false; }

private:
    void present(const QList<ActivityRow>& rows);

    bool m_forAdministrator;
    QList<ActivityRow> m_rows;
    QPointer<LiveSubscription> m_subscription;
    ReportTableView* m_table = nullptr;
};
