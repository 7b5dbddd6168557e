#pragma once

#include "logic/screen_routes.h"

#include <QDate>
#include <QWidget>
#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;
class ElidedLabel;
class LiveSubscription;
class QuickActionButton;
class SalesOverviewChart;
class ScreenScaffold;
class StatCard;
class StatCardGrid;
class WelcomeBanner;

// The landing screen after sign-in: the greeting, four live summary tiles, the week's sales chart,
// quick actions to the main screens and the application's only sign-out button.
//
// Unlike the other main screens it stays underneath the screens it opens (sidebar entries and
// quick actions are pushed on top of it), and its live queries keep running meanwhile, so the
// tiles are up to date when the user comes back.
class DashboardScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashboardScreen)
public:
    // Tile ratios (visible width to height): one row of four on a wide window, two by two otherwise.
    static constexpr double wideTileRatio = 1.5;
    static constexpr double narrowTileRatio = 1.2;
    // Content narrower than this (a small window beside the sidebar) is laid out as on a narrow
    // window: tiles two by two, no quick actions card, the sign-out button as an icon.
    static constexpr int compactContentWidth = 600;

    explicit DashboardScreen(QWidget* parent = nullptr);
    ~DashboardScreen() override;

    // What the screen shows (tests).
    ScreenScaffold* scaffold() const { return m_scaffold; }
    StatCard* todaysSalesCard() const { return m_todaysSales; }
    StatCard* totalDrugsCard() const { return m_totalDrugs; }
    StatCard* lowStockCard() const { return m_lowStock; }
    StatCard* expiringCard() const { return m_expiring; }
    StatCardGrid* tileGrid() const { return m_tiles; }
    SalesOverviewChart* salesChart() const { return m_chart; }
    QFrame* quickActionsCard() const { return m_quickActions; }
    // The labels of the quick-action rows the signed-in user is offered, in order.
    QStringList quickActionLabels() const;
    QuickActionButton* quickAction(const QString& label) const;
    WelcomeBanner* banner() const { return m_banner; }
    QPushButton* signOutButton() const { return m_signOut; }
    // The administrator's notice of a failed automatic backup, or an empty text when none shows.
    QString backupNotice() const;
    QString headerUserName() const;
    QString headerUserRole() const;
    // The route highlighted in the sidebar.
    QString highlightedRoute() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHeaderUserBox();
    QWidget* buildContent();
    void refreshBackupNotice();
    QFrame* buildQuickActionsCard();
    QuickActionButton* buildQuickAction(const QString& label, const QString& iconName, const QColor& color,
                                        const std::function<void()>& action);

    void listenToFigures();
    void followTheDay();
    void refreshUser();
    void applyWidth();
    bool m_compact = false;
    bool m_compactKnown = false;
    void navigate(const QString& route);
    void openOnTop(const QString& route);
    void signOut();

    ScreenScaffold* m_scaffold = nullptr;
    QWidget* m_userBox = nullptr;
    ElidedLabel* m_userName = nullptr;
    QLabel* m_userRole = nullptr;
    QPushButton* m_signOut = nullptr;
    QScrollArea* m_scroll = nullptr;
    WelcomeBanner* m_banner = nullptr;
    QLabel* m_backupNotice = nullptr;
    StatCardGrid* m_tiles = nullptr;
    StatCard* m_todaysSales = nullptr;
    StatCard* m_totalDrugs = nullptr;
    StatCard* m_lowStock = nullptr;
    StatCard* m_expiring = nullptr;
    SalesOverviewChart* m_chart = nullptr;
    QFrame* m_quickActions = nullptr;
    QList<QuickActionButton*> m_actionRows;
    QList<Routes::Route> m_actionRoutes; // per row: the route it opens

    // The figures are read for one calendar day; a new day starts new queries.
    QDate m_day;
    QTimer* m_dayTimer = nullptr;
    LiveSubscription* m_salesSubscription = nullptr;
    LiveSubscription* m_countsSubscription = nullptr;
    bool m_signingOut = false;
};
