#include "views/auth/lock_screen.h"

#include "config/app_theme.h"
#include "services/auth_service.h"
#include "util/futures.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

LockScreen::LockScreen(AuthService& auth, QWidget* parent) : QWidget(parent), m_auth(auth)
{
    setObjectName(QStringLiteral("lockScreen"));
    setAutoFillBackground(true);
    QPalette shade = palette();
    shade.setColor(QPalette::Window, QColor::fromRgb(AppTheme::background));
    setPalette(shade);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 24, 24, 24);
    root->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("lockCard"));
    card->setStyleSheet(QStringLiteral("#lockCard { background: palette(base); border-radius: 16px; }"));
    card->setMaximumWidth(420);
    card->setMinimumWidth(300);
    AppTheme::addShadow(card, 8, 0.14);
    row->addWidget(card, 1);
    row->addStretch(1);
    root->addLayout(row);
    root->addStretch(1);

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(12);

    auto* icon = new QLabel(card);
    icon->setPixmap(AppTheme::pixmap(QStringLiteral("lock"), QColor::fromRgb(AppTheme::primary), 48));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);

    auto* title = new QLabel(QStringLiteral("Screen Locked"), card);
    title->setObjectName(QStringLiteral("lockTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(AppTheme::font(24, 700));
    column->addWidget(title);

    m_who = new QLabel(card);
    m_who->setObjectName(QStringLiteral("lockedUser"));
    m_who->setAlignment(Qt::AlignCenter);
    m_who->setWordWrap(true);
    m_who->setProperty("textStyle", QStringLiteral("secondary"));
    column->addWidget(m_who);

    auto* label = new QLabel(QStringLiteral("Password"), card);
    m_password = new QLineEdit(card);
    m_password->setObjectName(QStringLiteral("lockPasswordField"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(QStringLiteral("Enter your password"));
    m_password->setAccessibleName(QStringLiteral("Password"));
    label->setBuddy(m_password);
    column->addWidget(label);
    column->addWidget(m_password);

    m_error = new QLabel(card);
    m_error->setObjectName(QStringLiteral("lockError"));
    m_error->setProperty("textStyle", QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);

    m_unlock = new QPushButton(QStringLiteral("Unlock"), card);
    m_unlock->setObjectName(QStringLiteral("unlockButton"));
    m_unlock->setAccessibleName(QStringLiteral("Unlock"));
    m_unlock->setDefault(true);
    m_unlock->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_unlock);

    m_switchUser = new QPushButton(QStringLiteral("Sign in as someone else"), card);
    m_switchUser->setObjectName(QStringLiteral("switchUserButton"));
    m_switchUser->setAccessibleName(QStringLiteral("Sign in as someone else"));
    m_switchUser->setProperty("kind", QStringLiteral("text"));
    m_switchUser->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_switchUser);

    connect(m_unlock, &QPushButton::clicked, this, &LockScreen::unlock);
    connect(m_password, &QLineEdit::returnPressed, this, &LockScreen::unlock);
    connect(m_switchUser, &QPushButton::clicked, this, &LockScreen::switchUserRequested);
    refresh();
}

void LockScreen::refresh()
{
    const std::optional<User>& user = m_auth.lockedUser();
    m_who->setText(user ? QStringLiteral("Signed in as %1 (%2). Enter the password to continue.")
                              .arg(user->fullName, user->username)
                        : QString());
    m_password->clear();
    m_error->hide();
    setBusy(false);
    m_password->setFocus();
}

void LockScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_unlock->setEnabled(!busy);
    m_switchUser->setEnabled(!busy);
    m_password->setEnabled(!busy);
}

void LockScreen::unlock()
{
    if (m_busy)
        return;
    if (m_password->text().isEmpty()) {
        m_error->setText(QStringLiteral("Please enter the password"));
        m_error->show();
        return;
    }
    setBusy(true);
    auto refused = [this](const QString& text) {
        setBusy(false);
        m_password->clear();
        m_error->setText(text);
        m_error->show();
        m_password->setFocus();
    };
    Futures::observe(
        m_auth.unlock(m_password->text()), this,
        [this, refused](bool unlocked) {
            if (unlocked) {
                setBusy(false); // the window takes the lock away
                return;
            }
            const std::optional<AuthService::Refusal>& refusal = m_auth.refusal();
            refused(refusal ? refusal->text : QStringLiteral("Incorrect password"));
        },
        refused);
}
