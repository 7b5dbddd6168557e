#include "views/users/users_page.h"

#include "config/app_theme.h"
#include "database/app_database.h"
#include "database/user_accounts.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "util/futures.h"
#include "views/routes.h"
#include "views/users/add_user_dialog.h"
#include "views/users/deactivate_user_dialog.h"
#include "views/users/edit_user_dialog.h"
#include "views/users/reset_password_dialog.h"
#include "views/users/role_card.h"
#include "views/users/user_directory.h"
#include "views/users/user_list_page.h"
#include "widgets/dialog_overlay.h"
#include "widgets/message_bar.h"
#include "widgets/screen_scaffold.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

QString colorName(QRgb color)
{
    return QColor::fromRgb(color).name();
}

// Closes the dialog and tells the outcome, but only while the dialog is still open: one dismissed
// while its operation ran has nothing left to close or to announce.
void closeWithMessage(const QPointer<QDialog>& dialog, QWidget* host, const QString& text,
                      MessageBar::Kind kind)
{
    if (!dialog || !dialog->isVisible())
        return;
    dialog->accept();
    MessageBar::show(host, text, kind);
}

} // namespace

UsersPage::UsersPage(QWidget* parent)
    : QWidget(parent), m_accounts(std::make_unique<UserAccounts>(AppContext::instance().database()))
{
    setObjectName(QStringLiteral("usersPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildAdminView());
}

UsersPage::~UsersPage() = default;

QWidget* UsersPage::buildAdminView()
{
    m_scaffold = new ScreenScaffold(Routes::users, &AppContext::instance().auth(), this);
    auto* add = new QPushButton(AppTheme::icon(QStringLiteral("person_add"), Qt::white, 18),
                                QStringLiteral("Add User"));
    add->setObjectName(QStringLiteral("addUserButton"));
    add->setAccessibleName(QStringLiteral("Add User"));
    connect(add, &QPushButton::clicked, this, &UsersPage::showAddUserDialog);
    m_scaffold->addHeaderWidget(add);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* strip = new QWidget(content);
    strip->setObjectName(QStringLiteral("usersTabStrip"));
    strip->setAttribute(Qt::WA_StyledBackground, true);
    strip->setStyleSheet(
        QStringLiteral("#usersTabStrip { background: palette(base); border-bottom: 1px solid %1; }")
            .arg(colorName(AppTheme::border)));
    auto* stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(ScreenScaffold::contentPadding - 8, 0, ScreenScaffold::contentPadding, 0);
    m_tabs = new QTabBar(strip);
    m_tabs->setObjectName(QStringLiteral("usersTabBar"));
    m_tabs->setAccessibleName(QStringLiteral("User lists"));
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->addTab(AppTheme::icon(QStringLiteral("people"), QColor::fromRgb(AppTheme::textSecondary), 18),
                   QStringLiteral("Active Users"));
    m_tabs->addTab(
        AppTheme::icon(QStringLiteral("person_outline"), QColor::fromRgb(AppTheme::textSecondary), 18),
        QStringLiteral("Inactive Users"));
    m_tabs->addTab(AppTheme::icon(QStringLiteral("security"), QColor::fromRgb(AppTheme::textSecondary), 18),
                   QStringLiteral("Roles && Permissions")); // "&&": a single "&" would mark a shortcut
    stripRow->addWidget(m_tabs);
    stripRow->addStretch(1);
    column->addWidget(strip);

    auto* inner = new QWidget(content);
    auto* innerColumn = new QVBoxLayout(inner);
    const int pad = ScreenScaffold::contentPadding;
    innerColumn->setContentsMargins(pad, pad - 4, pad, pad);
    innerColumn->setSpacing(16);
    m_search = new QLineEdit(inner);
    m_search->setObjectName(QStringLiteral("userSearchField"));
    const QString hint = QStringLiteral("Search users by name, username, or email...");
    m_search->setPlaceholderText(hint);
    m_search->setAccessibleName(hint);
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumHeight(44);
    m_search->addAction(AppTheme::icon(QStringLiteral("search"), QColor::fromRgb(AppTheme::textHint)),
                        QLineEdit::LeadingPosition);
    innerColumn->addWidget(m_search);

    m_pages = new QStackedWidget(inner);
    m_activePage = new UserListPage(UsersTableModel::Kind::Active, m_pages);
    m_inactivePage = new UserListPage(UsersTableModel::Kind::Inactive, m_pages);
    m_pages->addWidget(m_activePage);
    m_pages->addWidget(m_inactivePage);
    m_pages->addWidget(buildRolesPage());
    innerColumn->addWidget(m_pages, 1);
    column->addWidget(inner, 1);
    m_scaffold->setContent(content);

    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_activePage->setSearchText(text);
        m_inactivePage->setSearchText(text);
    });
    connect(m_activePage, &UserListPage::editRequested, this, &UsersPage::showEditUserDialog);
    connect(m_activePage, &UserListPage::resetPasswordRequested, this, &UsersPage::showResetPasswordDialog);
    connect(m_activePage, &UserListPage::deactivateRequested, this, &UsersPage::deactivateUser);
    connect(m_inactivePage, &UserListPage::reactivateRequested, this, &UsersPage::activateUser);
    connect(m_activePage, &UserListPage::unlockRequested, this, &UsersPage::liftLockout);
    listen();
    return m_scaffold;
}

QWidget* UsersPage::buildRolesPage()
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("rolesPage"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("rolesPageContent"));
    page->setStyleSheet(QStringLiteral("#rolesPageContent { background: transparent; }"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 8, 8);
    column->setSpacing(12);
    auto* heading = new QLabel(QStringLiteral("System Roles & Permissions"), page);
    heading->setObjectName(QStringLiteral("rolesHeading"));
    heading->setFont(AppTheme::font(20, 600));
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(colorName(AppTheme::textPrimary)));
    column->addWidget(heading);
    auto* line = new QLabel(QStringLiteral("Define what each role can do in the system"), page);
    line->setObjectName(QStringLiteral("rolesSubheading"));
    line->setFont(AppTheme::font(14));
    line->setStyleSheet(QStringLiteral("color: %1;").arg(colorName(AppTheme::textSecondary)));
    column->addWidget(line);
    column->addSpacing(8);
    for (const Users::RoleDescription& role : Users::roleDescriptions())
        column->addWidget(new RoleCard(role, page));
    column->addStretch(1);
    scroll->setWidget(page);
    return scroll;
}

void UsersPage::listen()
{
    // Both subscriptions belong to the view they feed and end with it.
    AppContext::instance().database().watchAllUsers().listen(
        m_scaffold,
        [this](const QList<User>& users) {
            m_activePage->setUsers(users);
            m_inactivePage->setUsers(users);
        },
        [this](const QString&) {
            m_activePage->setLoadFailed();
            m_inactivePage->setLoadFailed();
        });
    m_accounts->watchDeactivationDates().listen(m_scaffold, [this](const QList<DeactivationDate>& dates) {
        m_inactivePage->model()->setDeactivationDates(dates);
    });
    m_accounts->watchLockedOutAccounts().listen(
        m_scaffold, [this](const QList<qint64>& ids) { m_activePage->model()->setLockedOut(ids); });
}

qint64 UsersPage::actorId() const
{
    const std::optional<User>& me = AppContext::instance().auth().currentUser();
    return me ? me->id : 0;
}

void UsersPage::reportError(const QString& prefix, const QString& error)
{
    MessageBar::show(this, prefix + error, MessageBar::Kind::Default);
}

void UsersPage::showAddUserDialog()
{
    auto* dialog = new AddUserDialog;
    const QPointer<QDialog> guard(dialog);
    connect(dialog, &AddUserDialog::submitted, this,
            [this, guard](const NewAccount& account, const QString& password) {
                // Hashing takes a tenth of a second: off the interface thread, and on behalf of the page,
                // so that the account is stored even when the dialog is closed meanwhile.
                Futures::observe(
                    AppDatabase::hashPasswordAsync(password)
                        .then([&database = AppContext::instance().database(), actor = actorId(),
                               account](const QString& hash) {
                            NewAccount hashed = account;
                            hashed.passwordHash = hash;
                            return UserAccounts(database).addUser(actor, hashed);
                        })
                        .unwrap(),
                    this,
                    [this, guard](const std::optional<User>& created) {
                        if (!created) {
                            MessageBar::show(this, QStringLiteral("Username already exists"),
                                             MessageBar::Kind::Default);
                            return;
                        }
                        closeWithMessage(guard, this, QStringLiteral("User created successfully"),
                                         MessageBar::Kind::Success);
                    },
                    [this](const QString& error) {
                        reportError(QStringLiteral("Error creating user: "), error);
                    });
            });
    DialogOverlay::open(dialog, this);
}

void UsersPage::showEditUserDialog(const User& user)
{
    auto* dialog = new EditUserDialog(user);
    const QPointer<QDialog> guard(dialog);
    connect(dialog, &EditUserDialog::submitted, this, [this, guard, user](const AccountDetails& details) {
        Futures::observe(
            m_accounts->updateUser(actorId(), user, details), this,
            [this, guard] {
                closeWithMessage(guard, this, QStringLiteral("User updated successfully"),
                                 MessageBar::Kind::Success);
            },
            [this](const QString& error) { reportError(QStringLiteral("Error updating user: "), error); });
    });
    DialogOverlay::open(dialog, this);
}

void UsersPage::showResetPasswordDialog(const User& user)
{
    auto* dialog = new ResetPasswordDialog(user);
    const QPointer<QDialog> guard(dialog);
    connect(dialog, &ResetPasswordDialog::submitted, this, [this, guard, user](const QString& password) {
        Futures::observe(
            AppDatabase::hashPasswordAsync(password)
                .then([&database = AppContext::instance().database(), actor = actorId(),
                       user](const QString& hash) {
                    return UserAccounts(database).resetPassword(actor, user, hash);
                })
                .unwrap(),
            this,
            [this, guard] {
                closeWithMessage(guard, this, QStringLiteral("Password reset successfully"),
                                 MessageBar::Kind::Success);
            },
            [this](const QString& error) {
                reportError(QStringLiteral("Error resetting password: "), error);
            });
    });
    DialogOverlay::open(dialog, this);
}

void UsersPage::deactivateUser(const User& user)
{
    if (user.id == actorId()) {
        MessageBar::show(this, QStringLiteral("You cannot deactivate your own account"),
                         MessageBar::Kind::Default);
        return;
    }
    auto* dialog = new DeactivateUserDialog(user);
    const QPointer<QDialog> guard(dialog);
    connect(dialog, &DeactivateUserDialog::confirmed, this, [this, guard, user] {
        Futures::observe(
            m_accounts->deactivateUser(actorId(), user), this,
            [this, guard] {
                closeWithMessage(guard, this, QStringLiteral("User deactivated"), MessageBar::Kind::Warning);
            },
            [this](const QString& error) {
                reportError(QStringLiteral("Error deactivating user: "), error);
            });
    });
    DialogOverlay::open(dialog, this);
}

void UsersPage::liftLockout(const User& user)
{
    Futures::observe(
        m_accounts->liftLockout(actorId(), user), this,
        [this, user] {
            MessageBar::show(this, QStringLiteral("Account %1 unlocked").arg(user.username),
                             MessageBar::Kind::Success);
        },
        [this](const QString& error) {
            reportError(QStringLiteral("Error unlocking the account: "), error);
        });
}

void UsersPage::activateUser(const User& user)
{
    Futures::observe(
        m_accounts->activateUser(actorId(), user), this,
        [this] {
            MessageBar::show(this, QStringLiteral("User reactivated successfully"),
                             MessageBar::Kind::Success);
        },
        [this](const QString& error) { reportError(QStringLiteral("Error activating user: "), error); });
}
