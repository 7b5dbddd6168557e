#include "views/auth/change_password_screen.h"

#include "config/app_theme.h"
#include "logic/user_form_rules.h"
#include "services/auth_service.h"
#include "util/futures.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* messageLabel(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setProperty("textStyle", QStringLiteral("error"));
    label->setWordWrap(true);
    label->hide();
    return label;
}

} // namespace

ChangePasswordScreen::ChangePasswordScreen(AuthService& auth, QWidget* parent) : QWidget(parent), m_auth(auth)
{
    setObjectName(QStringLiteral("changePasswordScreen"));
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
    card->setObjectName(QStringLiteral("changePasswordCard"));
    card->setStyleSheet(QStringLiteral("#changePasswordCard { background: white; border-radius: 16px; }"));
    card->setMaximumWidth(460);
    card->setMinimumWidth(300);
    AppTheme::addShadow(card, 8, 0.14);
    row->addWidget(card, 1);
    row->addStretch(1);
    root->addLayout(row);
    root->addStretch(1);

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(10);

    auto* icon = new QLabel(card);
    icon->setPixmap(AppTheme::pixmap(QStringLiteral("key"), QColor::fromRgb(AppTheme::primary), 48));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);

    auto* title = new QLabel(QStringLiteral("Choose a New Password"), card);
    title->setObjectName(QStringLiteral("changePasswordTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(AppTheme::font(22, 700));
    column->addWidget(title);

    m_who = new QLabel(card);
    m_who->setObjectName(QStringLiteral("changePasswordReason"));
    m_who->setAlignment(Qt::AlignCenter);
    m_who->setWordWrap(true);
    m_who->setProperty("textStyle", QStringLiteral("secondary"));
    column->addWidget(m_who);

    auto addField = [&](const QString& label, const QString& name, QLineEdit*& field, QLabel*& message) {
        auto* caption = new QLabel(label, card);
        field = new QLineEdit(card);
        field->setObjectName(name);
        field->setEchoMode(QLineEdit::Password);
        field->setAccessibleName(label);
        caption->setBuddy(field);
        column->addWidget(caption);
        column->addWidget(field);
        message = messageLabel(card, name + QStringLiteral("Message"));
        column->addWidget(message);
    };
    addField(QStringLiteral("New Password *"), QStringLiteral("newPasswordField"), m_password,
             m_passwordMessage);
    addField(QStringLiteral("Confirm Password *"), QStringLiteral("confirmPasswordField"), m_confirmation,
             m_confirmationMessage);

    m_error = messageLabel(card, QStringLiteral("changePasswordError"));
    column->addWidget(m_error);

    m_save = new QPushButton(QStringLiteral("Save Password"), card);
    m_save->setObjectName(QStringLiteral("savePasswordButton"));
    m_save->setAccessibleName(m_save->text());
    m_save->setDefault(true);
    m_save->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_save);

    m_signOut = new QPushButton(QStringLiteral("Sign Out"), card);
    m_signOut->setObjectName(QStringLiteral("signOutButton"));
    m_signOut->setAccessibleName(m_signOut->text());
    m_signOut->setProperty("kind", QStringLiteral("text"));
    m_signOut->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_signOut);

    connect(m_save, &QPushButton::clicked, this, &ChangePasswordScreen::save);
    connect(m_password, &QLineEdit::returnPressed, m_confirmation, qOverload<>(&QWidget::setFocus));
    connect(m_confirmation, &QLineEdit::returnPressed, this, &ChangePasswordScreen::save);
    connect(m_signOut, &QPushButton::clicked, this, &ChangePasswordScreen::signOutRequested);
    setFocusProxy(m_password);
    refresh();
}

void ChangePasswordScreen::refresh()
{
    const std::optional<User>& user = m_auth.currentUser();
    m_who->setText(
        QStringLiteral("%1 signed in with a password that comes with the application, which anyone "
                       "who has it knows. Choose your own before you go on.")
            .arg(user ? user->username : QString()));
    m_password->clear();
    m_confirmation->clear();
    for (QLabel* label : {m_passwordMessage, m_confirmationMessage, m_error})
        showMessage(label, QString());
    setBusy(false);
    m_password->setFocus();
}

void ChangePasswordScreen::showMessage(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

void ChangePasswordScreen::setBusy(bool busy)
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_password, m_confirmation, m_save, m_signOut})
        w->setEnabled(!busy);
}

void ChangePasswordScreen::save()
{
    if (!m_save->isEnabled())
        return;
    const QString password = m_password->text();
    QString problem = UserForm::checkPassword(password);
    if (problem.isEmpty() && AuthService::isShippedPassword(password))
        problem = QStringLiteral("Choose a password of your own");
    showMessage(m_passwordMessage, problem);
    const QString mismatch = UserForm::checkConfirmation(m_confirmation->text(), password);
    showMessage(m_confirmationMessage, mismatch);
    showMessage(m_error, QString());
    if (!problem.isEmpty() || !mismatch.isEmpty())
        return;
    setBusy(true);
    Futures::observe(
        m_auth.changePassword(password), this, [this] { setBusy(false); }, // the window moves on
        [this](const QString& error) {
            setBusy(false);
            showMessage(m_error, QStringLiteral("Error saving the password: ") + error);
        });
}
