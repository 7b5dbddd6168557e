#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class AuthService;
class QHBoxLayout;
class ElidedLabel;
class QToolButton;
class QVBoxLayout;
class NavigationDrawer;
class SidebarNavigation;

// The frame of every main screen (dashboard, inventory, sales, reports, users, settings):
//
//   +-----------+------------------------------------------------------+
//   |           | [menu] Title                      [header widgets]  |  header bar, 70 high, white
//   |  sidebar  +------------------------------------------------------+
//   | (260, 76) |                                                      |
//   |           |  content (your widget, on the light grey background) |
//   +-----------+------------------------------------------------------+
//
// Wider than 768 logical pixels the sidebar stands at the left: whole from 1280 up, as icons below
// (so a 1024 or 1366 till keeps its width for the screen). At 768 or narrower it lives in a drawer
// over the screen, opened by the menu button at the start of the header; choosing an entry
// there closes the drawer first and then calls the navigate handler.
//
// Typical use in a screen's constructor:
//
//     auto* scaffold = new ScreenScaffold(Routes::inventory, &AppContext::instance().auth(), this);
//     auto* add = new QPushButton(AppTheme::icon("add", Qt::white), QStringLiteral("Add Drug"));
//     scaffold->addHeaderWidget(add);
//     scaffold->setContent(myContent);
//     auto* layout = new QVBoxLayout(this);
//     layout->setContentsMargins({});
//     layout->addWidget(scaffold);
//
// Navigation: without a handler, choosing an entry whose route differs from currentRoute() raises
// a NavigationRequest for that route, which the navigator hosting the screen answers; choosing the
// current route does nothing (besides closing the drawer). The dashboard sets its own handler
// (it pushes screens on top of itself).
class ScreenScaffold final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScreenScaffold)
public:
    using NavigateHandler = std::function<void(const QString& route)>;

    static constexpr int headerHeight = 70;
    static constexpr int narrowWidth = 768;       // at this width or less the sidebar is in the drawer
    static constexpr int fullSidebarWidth = 1280; // narrower than this the sidebar shows its icons
    static constexpr int contentPadding = 24;     // suggested padding of a screen's content

    // The frame of the route's screen, titled as the route table (logic/screen_routes.h) says. The
    // sidebar shows what the session's role may open; without a session, only what everyone may.
    ScreenScaffold(const QString& currentRoute, AuthService* session, QWidget* parent = nullptr);
    ~ScreenScaffold() override;

    // The screen's content under the header; the scaffold takes ownership (replacing any earlier
    // content, which is deleted).
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    // Right-hand side of the header bar: widgets are added left to right, 12 px apart.
    void addHeaderWidget(QWidget* widget);

    QString title() const;
    void setTitle(const QString& title);

    // The route whose sidebar entry is selected.
    QString currentRoute() const;
    void setCurrentRoute(const QString& route);

    void setNavigateHandler(NavigateHandler handler) { m_onNavigate = std::move(handler); }

    // Layout state (tests and screens that adapt their own content to the width).
    bool isNarrow() const { return m_narrow; }
    bool isSidebarInline() const;
    bool isDrawerOpen() const;
    void openDrawer();
    SidebarNavigation* sidebar() const { return m_sidebar; }
    QToolButton* menuButton() const { return m_menuButton; }
    QWidget* headerBar() const { return m_header; }

Q_SIGNALS:
    // Emitted when the window crosses the 768 px line (and once when first laid out).
    void narrowChanged(bool narrow);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateLayoutMode();
    void onSidebarChosen(const QString& route);

    QString m_title;
    NavigateHandler m_onNavigate;
    bool m_narrow = false;
    bool m_layoutKnown = false;
    SidebarNavigation* m_sidebar = nullptr;
    QWidget* m_sidebarSlot = nullptr;
    NavigationDrawer* m_drawer = nullptr;
    QWidget* m_header = nullptr;
    QToolButton* m_menuButton = nullptr;
    ElidedLabel* m_titleLabel = nullptr;
    QHBoxLayout* m_headerActions = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QWidget* m_content = nullptr;
};
