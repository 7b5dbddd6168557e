#include "views/reports/activity_logs_view.h"

#include "config/app_theme.h"
#include "database/report_queries.h"
#include "logic/report_figures.h"
#include "services/app_context.h"
#include "views/reports/report_section.h"
#include "views/reports/report_table_view.h"

#include <QLabel>
#include <QVBoxLayout>

ActivityLogsView::ActivityLogsView(bool forAdministrator, QWidget* parent)
    : ReportView(parent), m_forAdministrator(forAdministrator)
{
    setObjectName(QStringLiteral("activityLogsView"));
    if (!forAdministrator) {
        auto* notice = new QWidget;
        notice->setObjectName(QStringLiteral("restrictedNotice"));
        auto* layout = new QVBoxLayout(notice);
        layout->setSpacing(12);
        auto* icon = new QLabel(notice);
        icon->setPixmap(AppTheme::pixmap(QStringLiteral("lock"), QColor::fromRgb(AppTheme::textHint), 72));
        icon->setAlignment(Qt::AlignCenter);
        auto* heading = new QLabel(QStringLiteral("Activity Logs"), notice);
        heading->setObjectName(QStringLiteral("restrictedHeading"));
        heading->setFont(AppTheme::font(20, 600));
        heading->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textHint).name()));
        heading->setAlignment(Qt::AlignCenter);
        auto* line = new QLabel(QStringLiteral("This section is restricted to administrators only"), notice);
        line->setObjectName(QStringLiteral("restrictedLine"));
        line->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textHint).name()));
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        layout->addStretch(1);
        layout->addWidget(icon);
        layout->addWidget(heading);
        layout->addWidget(line);
        layout->addStretch(2);
        column()->addWidget(notice, 1);
        return;
    }

    auto* section = new ReportSection(QStringLiteral("System Activity Logs"), ReportSection::Exports::None);
    section->setObjectName(QStringLiteral("activityLogsSection"));
    m_table = new ReportTableView(new ReportTableModel(Figures::activityHeader()));
    m_table->setObjectName(QStringLiteral("activityLogsTable"));
    m_table->setAccessibleName(QStringLiteral("System Activity Logs"));
    section->body()->addWidget(m_table);
    column()->addWidget(section);
    column()->addStretch(1);
}

void ActivityLogsView::subscribe()
{
    if (!m_forAdministrator) {
        showDelivered(); // nothing to read: the notice is all there is
        return;
    }
    delete m_subscription;
    const ReportQueries queries(AppContext::instance().database());
    m_subscription = queries.watchRecentActivity(Figures::activityRowsLimit)
                         .listen(
                             this, [this](const QList<ActivityRow>& rows) { present(rows); },
                             [this](const QString&) { showFailed(); });
}

void ActivityLogsView::present(const QList<ActivityRow>& rows)
{
    m_rows = rows;
    QList<QList<ReportTableCell>> cells;
    for (const ActivityRow& row : rows) {
        QList<ReportTableCell> line;
        for (const QString& text : Figures::activityCells(row))
            line.append({text, ReportTableCell::Badge::None, {}});
        line[3].badge = ReportTableCell::Badge::Pill;
        line[3].color = Figures::moduleColor(row.log.module);
        cells.append(line);
    }
    m_table->reportModel()->setRows(cells);
    showDelivered();
}
