#pragma once

#include "logic/report_period.h"

#include <QWidget>

class QProgressBar;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// The frame of one tab of the reports screen. A view shows a progress indicator until its data
// first arrives, then its content in a vertically scrolling column. Its live reads start when the
// tab is first shown, so a visit to the screen queries only the tabs that are looked at.
//
// After a change of period the old figures stay until the new ones arrive, under a thin running
// bar; a read that fails puts the view back on the progress indicator until the next delivery.
class ReportView : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportView)
public:
    explicit ReportView(QWidget* parent = nullptr);

    // The period the sales-based views read; the others ignore it.
    void setPeriod(const ReportPeriod& period);
    const ReportPeriod& period() const { return m_period; }

    bool isLoading() const;    // the progress indicator is showing
    bool isRefreshing() const; // old figures under the running bar
    bool hasStarted() const { return m_started; }

Q_SIGNALS:
    // Each time the view has drawn a delivery (tests and screenshots wait for it).
    void delivered();

protected:
    // Subscribes the view's live reads for period(); an earlier subscription must end here.
    virtual void subscribe() = 0;
    // Whether the view reads the period at all.
    virtual bool followsPeriod() const { return true; }

    // The scrolling column the view fills once, in its constructor.
    QVBoxLayout* column() const { return m_column; }
    // Call when a delivery was drawn / a read failed.
    void showDelivered();
    void showFailed();

    void showEvent(QShowEvent* event) override;

private:
    void start();

    ReportPeriod m_period;
    bool m_started = false;
    bool m_hasContent = false;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_loadingPage = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_column = nullptr;
    QProgressBar* m_refreshBar = nullptr;
};
