#include "widgets/sidebar_navigation.h"

#include "config/app_theme.h"
#include "logic/screen_routes.h"
#include "services/auth_service.h"
#include "widgets/elided_label.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

// One navigation entry: drawn by hand so that the selected tint, the icon, the label weight and
// the selection bar at the right end follow the design exactly.
class SidebarEntry final : public QAbstractButton {
public:
    SidebarEntry(const QString& iconName, bool selected, const QString& label, const QString& route,
                 QWidget* parent)
        : QAbstractButton(parent), m_iconName(iconName), m_route(route), m_selected(selected)
    {
        setText(label);
        setAccessibleName(label);
        setObjectName(QStringLiteral("sidebarEntry"));
        setProperty("route", route);
        setCheckable(false);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setFixedHeight(48);
        setAttribute(Qt::WA_Hover);
    }

    QString route() const { return m_route; }
    bool isSelected() const { return m_selected; }
    // Only the icon, centred; the label becomes the tooltip.
    void setCompact(bool compact)
    {
        m_compact = compact;
        setToolTip(compact ? text() : QString());
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        return {(m_compact ? SidebarNavigation::compactWidth : SidebarNavigation::fixedWidth) - 24, 48};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor green = QColor::fromRgb(AppTheme::primary);
        painter.setPen(Qt::NoPen);
        if (m_selected) {
            painter.setBrush(AppTheme::tint(AppTheme::primary, 0.10));
            painter.drawRoundedRect(area, 12, 12);
        } else if (underMouse() || isDown()) {
            painter.setBrush(AppTheme::tint(AppTheme::shade, isDown() ? 0.07 : 0.04));
            painter.drawRoundedRect(area, 12, 12);
        }
        if (hasFocus()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(green, 2));
            painter.drawRoundedRect(area.adjusted(1, 1, -1, -1), 11, 11);
            painter.setPen(Qt::NoPen);
        }

        const int iconSize = 22;
        const QColor iconColor = m_selected ? green : QColor::fromRgb(AppTheme::textHint);
        const QPixmap icon = AppTheme::pixmap(m_iconName, iconColor, iconSize, devicePixelRatioF());
        const int left = m_compact ? (width() - iconSize) / 2 : 16;
        painter.drawPixmap(QPoint(left, (height() - iconSize) / 2), icon);

        if (!m_compact) {
            painter.setFont(AppTheme::font(14, m_selected ? 600 : 500));
            painter.setPen(m_selected ? green : QColor::fromRgb(AppTheme::textSecondary));
            const QRect textRect(left + iconSize + 14, 0, width() - (left + iconSize + 14) - 20, height());
            painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                             painter.fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
        }

        if (m_selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(green);
            painter.drawRoundedRect(QRectF(width() - 4, (height() - 20) / 2.0, 4, 20), 2, 2);
        }
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

private:
    QString m_iconName;
    QString m_route;
    bool m_selected;
    bool m_compact = false;
};

namespace {

// Lines up with the header bar of the screens beside the sidebar.
constexpr int headerHeight = 70;

// A 1-pixel divider centred in `height` pixels of room.
class DividerLine final : public QWidget {
public:
    DividerLine(int height, QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("sidebarDivider"));
        setFixedHeight(height);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, height() / 2, width(), 1), QColor::fromRgb(AppTheme::border));
    }
};

QWidget* dividerLine(QWidget* parent, int height = 1)
{
    return new DividerLine(height, parent);
}

} // namespace

SidebarNavigation::SidebarNavigation(const QString& currentRoute, AuthService* session,
                                     NavigateHandler onNavigate, QWidget* parent)
    : QWidget(parent), m_currentRoute(currentRoute), m_session(session), m_onNavigate(std::move(onNavigate))
{
    setObjectName(QStringLiteral("sidebar"));
    setAccessibleName(QStringLiteral("Navigation"));
    setFixedWidth(fixedWidth);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#sidebar { background: palette(base); border-right: 1px solid %1; }")
                      .arg(QColor::fromRgb(AppTheme::border).name()));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 1, 0);
    root->setSpacing(0);
    root->addWidget(buildHeader());

    auto* entries = new QWidget(this);
    m_entriesLayout = new QVBoxLayout(entries);
    m_entriesLayout->setContentsMargins(12, 16, 12, 16);
    m_entriesLayout->setSpacing(4);
    root->addWidget(entries);
    root->addStretch(1);
    root->addWidget(dividerLine(this));
    root->addWidget(buildUserBox());

    if (m_session)
        connect(m_session, &AuthService::changed, this, &SidebarNavigation::rebuild);
    rebuild();
}

QWidget* SidebarNavigation::buildHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("sidebarHeader"));
    header->setAttribute(Qt::WA_StyledBackground, true);
    header->setStyleSheet(QStringLiteral("#sidebarHeader { background: %1; border-bottom: 1px solid %2; }")
                              .arg(AppTheme::css(AppTheme::tint(AppTheme::primary, 0.05)),
                                   QColor::fromRgb(AppTheme::border).name()));
    header->setFixedHeight(headerHeight);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 0, 16, 0);
    row->setSpacing(12);

    auto* logo = new QLabel(header);
    logo->setFixedSize(42, 42);
    logo->setAlignment(Qt::AlignCenter);
    logo->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;")
                            .arg(QColor::fromRgb(AppTheme::primary).name()));
    logo->setPixmap(AppTheme::pixmap(QStringLiteral("local_pharmacy"), Qt::white, 26));
    row->addWidget(logo);

    m_headerTexts = new QWidget(header);
    auto* texts = new QVBoxLayout(m_headerTexts);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    auto* name = new QLabel(QStringLiteral("Quorvel"), m_headerTexts);
    name->setFont(AppTheme::font(18, 700));
    name->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textPrimary).name()));
    auto* tagline = new QLabel(QStringLiteral("Pharmacy System"), m_headerTexts);
    tagline->setFont(AppTheme::font(12));
    tagline->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textHint).name()));
    texts->addStretch();
    texts->addWidget(name);
    texts->addWidget(tagline);
    texts->addStretch();
    row->addWidget(m_headerTexts, 1);
    return header;
}

QWidget* SidebarNavigation::buildUserBox()
{
    auto* outer = new QWidget(this);
    auto* outerLayout = new QVBoxLayout(outer);
    outerLayout->setContentsMargins(12, 12, 12, 16);

    auto* box = new QFrame(outer);
    m_userBox = box;
    box->setObjectName(QStringLiteral("sidebarUserBox"));
    box->setStyleSheet(QStringLiteral("#sidebarUserBox { background: %1; border-radius: 12px; }")
                           .arg(QColor::fromRgb(AppTheme::background).name()));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);

    auto* badge = new QLabel(box);
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 20px;")
                             .arg(AppTheme::css(AppTheme::tint(AppTheme::primary, 0.12))));
    badge->setPixmap(AppTheme::pixmap(QStringLiteral("person"), QColor::fromRgb(AppTheme::primary), 22));
    row->addWidget(badge);

    m_userTexts = new QWidget(box);
    auto* texts = new QVBoxLayout(m_userTexts);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    m_userName = new ElidedLabel(QString(), m_userTexts);
    m_userName->setObjectName(QStringLiteral("sidebarUserName"));
    m_userName->setFont(AppTheme::font(14, 600));
    m_userName->setStyleSheet(
        QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textPrimary).name()));
    m_userRole = new QLabel(m_userTexts);
    m_userRole->setObjectName(QStringLiteral("sidebarUserRole"));
    m_userRole->setFont(AppTheme::font(12));
    m_userRole->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textHint).name()));
    texts->addWidget(m_userName);
    texts->addWidget(m_userRole);
    row->addWidget(m_userTexts, 1);

    outerLayout->addWidget(box);
    return outer;
}

SidebarEntry* SidebarNavigation::buildNavigationItem(const QString& iconName, bool selected,
                                                     const QString& label, const QString& route)
{
    auto* entry = new SidebarEntry(iconName, selected, label, route, this);
    entry->setCompact(m_compact);
    connect(entry, &QAbstractButton::clicked, this, [this, route] { choose(route); });
    return entry;
}

void SidebarNavigation::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    setFixedWidth(compact ? compactWidth : fixedWidth);
    m_headerTexts->setVisible(!compact);
    m_userTexts->setVisible(!compact);
    if (auto* row = qobject_cast<QHBoxLayout*>(m_headerTexts->parentWidget()->layout()))
        row->setContentsMargins(compact ? 17 : 20, 0, compact ? 17 : 16, 0);
    if (auto* row = qobject_cast<QHBoxLayout*>(m_userBox->layout()))
        row->setContentsMargins(compact ? 0 : 12, 12, compact ? 0 : 12, 12);
    m_entriesLayout->setContentsMargins(compact ? 10 : 12, 16, compact ? 10 : 12, 16);
    m_userBox->parentWidget()->layout()->setContentsMargins(compact ? 8 : 12, 12, compact ? 8 : 12, 16);
    for (SidebarEntry* entry : std::as_const(m_entries))
        entry->setCompact(compact);
    refreshUserTip();
}

void SidebarNavigation::refreshUserTip()
{
    // The badge alone says nothing: its tooltip (and name) is who is signed in.
    const QString who = m_userRole->text().isEmpty()
                            ? m_userName->fullText()
                            : QStringLiteral("%1 (%2)").arg(m_userName->fullText(), m_userRole->text());
    m_userBox->setToolTip(m_compact ? who : QString());
    m_userBox->setAccessibleName(who);
}

void SidebarNavigation::rebuild()
{
    for (SidebarEntry* entry : std::as_const(m_entries))
        delete entry;
    for (QWidget* divider : std::as_const(m_dividers))
        delete divider;
    m_entries.clear();
    m_dividers.clear();
    m_dividerBefore.clear();

    const AuthService* auth = m_session;
    for (const Routes::Route& item : Routes::table()) {
        // Only what the signed-in role may open; without a session, what takes no permission.
        const bool mayOpen = auth ? Routes::mayOpen(item, *auth) : !item.permission;
        if (item.sidebarLabel.isEmpty() || !mayOpen)
            continue;
        if (item.dividerBefore) {
            QWidget* line = dividerLine(this, 17);
            m_entriesLayout->addWidget(line);
            m_dividers.append(line);
            m_dividerBefore.append(item.path);
        }
        SidebarEntry* entry =
            buildNavigationItem(item.sidebarIcon, item.path == m_currentRoute, item.sidebarLabel, item.path);
        m_entriesLayout->addWidget(entry);
        m_entries.append(entry);
    }

    const std::optional<User>& user = auth ? auth->currentUser() : std::optional<User>();
    m_userName->setFullText(user ? user->fullName : QStringLiteral("User"));
    m_userRole->setText(user ? user->role : QString());
    refreshUserTip();
}

void SidebarNavigation::setCurrentRoute(const QString& route)
{
    if (route == m_currentRoute)
        return;
    m_currentRoute = route;
    rebuild();
}

void SidebarNavigation::choose(const QString& route)
{
    // Copy first: the handler may replace the screen that owns this sidebar.
    const NavigateHandler handler = m_onNavigate;
    Q_EMIT navigateRequested(route);
    if (handler)
        handler(route);
}

QStringList SidebarNavigation::entryRoutes() const
{
    QStringList out;
    for (const SidebarEntry* entry : m_entries)
        out << entry->route();
    return out;
}

QStringList SidebarNavigation::entryLabels() const
{
    QStringList out;
    for (const SidebarEntry* entry : m_entries)
        out << entry->text();
    return out;
}

QString SidebarNavigation::selectedRoute() const
{
    for (const SidebarEntry* entry : m_entries) {
        if (entry->isSelected())
            return entry->route();
    }
    return {};
}

bool SidebarNavigation::hasDividerBefore(const QString& route) const
{
    if (!m_dividerBefore.contains(route))
        return false;
    // The divider must really sit directly above the entry in the layout.
    for (int i = 1; i < m_entriesLayout->count(); ++i) {
        auto* entry = dynamic_cast<SidebarEntry*>(m_entriesLayout->itemAt(i)->widget());
        if (entry && entry->route() == route) {
            QWidget* above = m_entriesLayout->itemAt(i - 1)->widget();
            return above && m_dividers.contains(above);
        }
    }
    return false;
}

QString SidebarNavigation::userName() const
{
    return m_userName->fullText();
}
QString SidebarNavigation::userNameDisplayed() const
{
    return m_userName->displayedText();
}
QString SidebarNavigation::userRole() const
{
    return m_userRole->text();
}
