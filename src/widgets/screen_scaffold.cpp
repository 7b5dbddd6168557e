#include "widgets/screen_scaffold.h"

#include "config/app_theme.h"
#include "logic/screen_routes.h"
#include "widgets/elided_label.h"
#include "widgets/navigation_drawer.h"
#include "widgets/navigation_request.h"
#include "widgets/sidebar_navigation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

ScreenScaffold::ScreenScaffold(const QString& currentRoute, AuthService* session, QWidget* parent)
    : QWidget(parent)
{
    if (const Routes::Route* entry = Routes::find(currentRoute))
        m_title = entry->title;
    setObjectName(QStringLiteral("screenScaffold"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#screenScaffold { background: %1; }")
                      .arg(QColor::fromRgb(AppTheme::background).name()));

    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_sidebar = new SidebarNavigation(currentRoute, session,
                                      [this](const QString& route) { onSidebarChosen(route); });
    m_sidebarSlot = new QWidget(this);
    m_sidebarSlot->setObjectName(QStringLiteral("sidebarSlot"));
    auto* slotLayout = new QVBoxLayout(m_sidebarSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    slotLayout->addWidget(m_sidebar);
    root->addWidget(m_sidebarSlot);

    auto* column = new QWidget(this);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    root->addWidget(column, 1);

    m_header = new QWidget(column);
    m_header->setObjectName(QStringLiteral("headerBar"));
    m_header->setAttribute(Qt::WA_StyledBackground, true);
    m_header->setStyleSheet(
        QStringLiteral("#headerBar { background: palette(base); border-bottom: 1px solid %1; }")
            .arg(QColor::fromRgb(AppTheme::border).name()));
    m_header->setFixedHeight(headerHeight);
    auto* headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(24, 0, 24, 1);
    headerRow->setSpacing(12);

    m_menuButton = new QToolButton(m_header);
    m_menuButton->setObjectName(QStringLiteral("menuButton"));
    m_menuButton->setIcon(AppTheme::icon(QStringLiteral("menu"), QColor::fromRgb(AppTheme::textPrimary)));
    m_menuButton->setIconSize(QSize(24, 24));
    m_menuButton->setFixedSize(40, 40);
    m_menuButton->setToolTip(QStringLiteral("Open navigation menu"));
    m_menuButton->setAccessibleName(QStringLiteral("Open navigation menu"));
    m_menuButton->setCursor(Qt::PointingHandCursor);
    connect(m_menuButton, &QToolButton::clicked, this, &ScreenScaffold::openDrawer);
    headerRow->addWidget(m_menuButton);

    auto* titleLabel = new ElidedLabel(m_title, m_header);
    titleLabel->setObjectName(QStringLiteral("headerTitle"));
    titleLabel->setFont(AppTheme::font(20, 600));
    titleLabel->setStyleSheet(
        QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textPrimary).name()));
    titleLabel->setAccessibleName(m_title);
    m_titleLabel = titleLabel;
    headerRow->addWidget(titleLabel, 1);

    m_headerActions = new QHBoxLayout;
    m_headerActions->setSpacing(12);
    headerRow->addLayout(m_headerActions);
    columnLayout->addWidget(m_header);

    auto* contentArea = new QWidget(column);
    contentArea->setObjectName(QStringLiteral("screenContent"));
    m_contentLayout = new QVBoxLayout(contentArea);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);
    columnLayout->addWidget(contentArea, 1);

    m_drawer = new NavigationDrawer(this);

    updateLayoutMode();
}

ScreenScaffold::~ScreenScaffold() = default;

void ScreenScaffold::setContent(QWidget* content)
{
    if (m_content == content)
        return;
    delete m_content;
    m_content = content;
    if (content)
        m_contentLayout->addWidget(content);
}

void ScreenScaffold::addHeaderWidget(QWidget* widget)
{
    m_headerActions->addWidget(widget);
}

QString ScreenScaffold::title() const
{
    return m_title;
}

void ScreenScaffold::setTitle(const QString& title)
{
    m_title = title;
    m_titleLabel->setFullText(title);
}

QString ScreenScaffold::currentRoute() const
{
    return m_sidebar->currentRoute();
}

void ScreenScaffold::setCurrentRoute(const QString& route)
{
    m_sidebar->setCurrentRoute(route);
}

bool ScreenScaffold::isSidebarInline() const
{
    return !m_narrow;
}

bool ScreenScaffold::isDrawerOpen() const
{
    return m_drawer->isOpen();
}

void ScreenScaffold::openDrawer()
{
    if (m_narrow)
        m_drawer->open();
}

void ScreenScaffold::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateLayoutMode();
}

void ScreenScaffold::updateLayoutMode()
{
    const bool narrow = width() <= narrowWidth;
    // Inline below 1280 the sidebar shows its icons alone; in the drawer it is whole.
    m_sidebar->setCompact(!narrow && width() < fullSidebarWidth);
    if (m_layoutKnown && narrow == m_narrow)
        return;
    m_layoutKnown = true;
    m_narrow = narrow;
    if (narrow) {
        m_sidebarSlot->hide();
        m_drawer->setPanelWidget(m_sidebar);
    } else {
        m_drawer->close(false);
        m_sidebar->setParent(m_sidebarSlot);
        m_sidebarSlot->layout()->addWidget(m_sidebar);
        m_sidebar->show();
        m_sidebarSlot->show();
    }
    m_menuButton->setVisible(narrow);
    if (auto* row = qobject_cast<QHBoxLayout*>(m_header->layout()))
        row->setContentsMargins(narrow ? 12 : 24, 0, narrow ? 16 : 24, 1);
    Q_EMIT narrowChanged(narrow);
}

void ScreenScaffold::onSidebarChosen(const QString& route)
{
    // The drawer goes first, so that whatever the handler opens is not covered by it.
    if (m_drawer->isOpen())
        m_drawer->close();
    if (m_onNavigate) {
        const NavigateHandler handler = m_onNavigate;
        handler(route);
        return;
    }
    if (route == currentRoute())
        return;
    NavigationRequest::raise(this, route);
}
