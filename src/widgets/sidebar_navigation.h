#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class AuthService;
class QLabel;
class QVBoxLayout;
class ElidedLabel;
class SidebarEntry;

// The left-hand navigation of every main screen: a header with the logo, the entries of the route
// table (logic/screen_routes.h) that the signed-in role may open (rebuilt whenever the session
// changes), and the user box. 260 logical pixels wide, or, compact, 76: the logo, the entries'
// icons (each named by its label, shown as its tooltip) and the user's badge.
//
// The sidebar never navigates by itself: choosing an entry (the selected one included) calls
// onNavigate with the entry's route and emits navigateRequested. Main screens normally do not
// create it themselves: ScreenScaffold hosts it (inline or in the drawer) and forwards the choice.
class SidebarNavigation final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SidebarNavigation)
public:
    using NavigateHandler = std::function<void(const QString& route)>;

    static constexpr int fixedWidth = 260;
    static constexpr int compactWidth = 76;

    // Follows the session: its role decides the entries; null shows only what everyone may open.
    SidebarNavigation(const QString& currentRoute, AuthService* session, NavigateHandler onNavigate = {},
                      QWidget* parent = nullptr);

    // The route whose entry is shown as selected (exact match; none when no entry has it).
    QString currentRoute() const { return m_currentRoute; }
    void setCurrentRoute(const QString& route);

    // What is shown, top to bottom (tests and accessibility checks).
    QStringList entryRoutes() const;
    QStringList entryLabels() const;
    QString selectedRoute() const;
    bool hasDividerBefore(const QString& route) const;
    QString userName() const;          // the full name (or "User"), before any eliding
    QString userNameDisplayed() const; // as drawn, possibly cut with an ellipsis
    QString userRole() const;

    // Chooses an entry as a click would.
    void choose(const QString& route);

    bool isCompact() const { return m_compact; }
    void setCompact(bool compact);

Q_SIGNALS:
    void navigateRequested(const QString& route);

private:
    void rebuild();
    QWidget* buildHeader();
    QWidget* buildUserBox();
    SidebarEntry* buildNavigationItem(const QString& iconName, bool selected, const QString& label,
                                      const QString& route);
    void refreshUserTip();

    QString m_currentRoute;
    AuthService* m_session = nullptr;
    NavigateHandler m_onNavigate;
    QVBoxLayout* m_entriesLayout = nullptr;
    QList<SidebarEntry*> m_entries;
    QList<QWidget*> m_dividers;
    QStringList m_dividerBefore;
    ElidedLabel* m_userName = nullptr;
    QLabel* m_userRole = nullptr;
    QWidget* m_headerTexts = nullptr;
    QWidget* m_userTexts = nullptr;
    QWidget* m_userBox = nullptr;
    bool m_compact = false;
};
