#include "views/placeholder_screen.h"

#include "config/app_theme.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "util/futures.h"
#include "views/navigator.h"
#include "views/routes.h"
#include "widgets/message_bar.h"
#include "widgets/screen_scaffold.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PlaceholderScreen::PlaceholderScreen(const QString& title, const QString& route, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("placeholderScreen"));
    m_scaffold = new ScreenScaffold(title, route, this);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(ScreenScaffold::contentPadding, ScreenScaffold::contentPadding,
                               ScreenScaffold::contentPadding, ScreenScaffold::contentPadding);
    auto* card = new QFrame(content);
    AppTheme::makeCard(card, 0);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(32, 32, 32, 32);
    cardLayout->setSpacing(8);
    auto* heading = new QLabel(title, card);
    AppTheme::setStyleProperty(heading, "textStyle", QStringLiteral("title"));
    auto* note = new QLabel(QStringLiteral("This screen is on its way."), card);
    AppTheme::setStyleProperty(note, "textStyle", QStringLiteral("secondary"));
    cardLayout->addWidget(heading);
    cardLayout->addWidget(note);
    column->addWidget(card);
    column->addStretch(1);
    m_scaffold->setContent(content);

    if (route == routes::dashboard) {
        // The dashboard stays underneath the screens it opens.
        m_scaffold->setNavigateHandler([this](const QString& chosen) {
            m_scaffold->setCurrentRoute(chosen);
            if (chosen != routes::dashboard) {
                if (Navigator* navigator = Navigator::of(this))
                    navigator->push(chosen);
            }
        });
        auto* signOutButton = new QPushButton(AppTheme::icon(QStringLiteral("logout"), Qt::white, 18),
                                              QStringLiteral("Sign Out"));
        signOutButton->setObjectName(QStringLiteral("signOutButton"));
        signOutButton->setProperty("kind", QStringLiteral("danger"));
        signOutButton->setAccessibleName(QStringLiteral("Sign Out"));
        connect(signOutButton, &QPushButton::clicked, this, &PlaceholderScreen::signOut);
        m_scaffold->addHeaderWidget(signOutButton);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scaffold);
}

void PlaceholderScreen::signOut()
{
    futures::observe(
        AppContext::instance().auth().logout(), this,
        [this] {
            if (Navigator* navigator = Navigator::of(this))
                navigator->replace(routes::login);
        },
        [this](const QString& error) { MessageBar::show(this, QStringLiteral("Error signing out: ") + error, MessageBar::Kind::Error); });
}
