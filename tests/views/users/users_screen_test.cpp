// The users screen at "/users" in a real navigator on a seeded private home: the gate, the lists
// and their search, the role cards, and the five account operations driven through their dialogs.
#include "services/access_rights.h"
#include "services/auth_service.h"
#include "services/startup.h"
#include "support/test_environment.h"
#include "support/worker_gate.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "views/navigator.h"
#include "views/routes.h"
#include "views/users/add_user_dialog.h"
#include "views/users/deactivate_user_dialog.h"
#include "views/users/edit_user_dialog.h"
#include "views/users/reset_password_dialog.h"
#include "views/users/role_card.h"
#include "views/users/user_list_page.h"
#include "views/users/users_screen.h"
#include "widgets/dialog_overlay.h"
#include "widgets/message_bar.h"
#include "widgets/screen_scaffold.h"
#include "widgets/sidebar_navigation.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

QStringList usernames(const UserListPage* page)
{
    QStringList out;
    for (int row = 0; row < page->model()->rowCount(); ++row)
        out << page->model()->userAt(row).username;
    return out;
}

int rowOf(const UserListPage* page, const QString& username)
{
    return int(usernames(page).indexOf(username));
}

QToolButton* rowAction(const UserListPage* page, const QString& username, const QString& buttonName)
{
    const int row = rowOf(page, username);
    if (row < 0)
        return nullptr;
    QWidget* cell = page->table()->indexWidget(page->model()->index(row, UsersTableModel::ActionsColumn));
    return cell ? cell->findChild<QToolButton*>(buttonName) : nullptr;
}

} // namespace

class UsersScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<Navigator> m_nav;

    UsersScreen* screen() const { return qobject_cast<UsersScreen*>(m_nav->currentScreen()); }
    UserListPage* active() const { return screen()->activeUsersPage(); }
    UserListPage* inactive() const { return screen()->inactiveUsersPage(); }
    qint64 usersRows()
    {
        return m_env->scalar("SELECT COUNT(*) FROM activity_logs WHERE module = 'Users'").toLongLong();
    }
    QString lastDetails()
    {
        return m_env->scalar("SELECT details FROM activity_logs ORDER BY id DESC LIMIT 1").toString();
    }

    void open(int width = 1280)
    {
        m_nav = std::make_unique<Navigator>(Routes::createScreen);
        m_nav->resize(width, 800);
        m_nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
        m_nav->replace(Routes::users);
        QVERIFY(screen());
    }
    void openLoaded()
    {
        open();
        QVERIFY(screen()->activeUsersPage());
        QTRY_VERIFY(!active()->isLoading() && !inactive()->isLoading());
    }

    template <class Dialog> Dialog* dialog() const
    {
        const auto found = m_nav->findChildren<Dialog*>();
        for (Dialog* d : found) {
            if (d->isVisible())
                return d;
        }
        return nullptr;
    }
    void click(QAbstractButton* button)
    {
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void fill(QWidget* dialog, const QList<QPair<QString, QString>>& values)
    {
        for (const auto& [name, text] : values) {
            auto* field = dialog->findChild<QLineEdit*>(name);
            QVERIFY2(field, qPrintable(name));
            field->setText(text);
        }
    }
    QString messageUnder(QWidget* dialog, const QString& fieldName)
    {
        auto* form = qobject_cast<UserFormDialog*>(dialog);
        return form->messageOf(dialog->findChild<QWidget*>(fieldName));
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_env->seed();
        MessageBar::clearLast();
    }
    void cleanup()
    {
        m_nav.reset();
        m_env.reset();
        Clock::setFixed(std::nullopt);
    }

    void onlyAdministratorsGetTheScreen_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<bool>("admin");
        QTest::newRow("admin") << "admin" << true;
        QTest::newRow("cashier") << "cashier" << false;
        QTest::newRow("stock manager") << "stockmanager" << false;
        QTest::newRow("nobody") << "" << false;
    }
    void onlyAdministratorsGetTheScreen()
    {
        QFETCH(QString, username);
        QFETCH(bool, admin);
        if (!username.isEmpty())
            m_env->signInAs(username);
        open();
        QCOMPARE(screen()->isAccessDenied(), !admin);
        QCOMPARE(screen()->findChild<SidebarNavigation*>() != nullptr, admin);
        QCOMPARE(screen()->findChild<QPushButton*>("addUserButton") != nullptr, admin);
        if (!admin) {
            QCOMPARE(screen()->findChild<QLabel*>("accessDeniedHeading")->text(),
                     QStringLiteral("Admin Access Only"));
            QCOMPARE(screen()->findChild<QLabel*>("accessDeniedLine")->text(),
                     QStringLiteral("User management is restricted to administrators"));
        }
    }

    void theGateFollowsTheSession()
    {
        m_env->signInAs("admin");
        open();
        QVERIFY(!screen()->isAccessDenied());
        click(screen()->findChild<QPushButton*>("addUserButton"));
        QVERIFY(dialog<AddUserDialog>());
        TestEnvironment::wait(m_env->auth().logout());
        QVERIFY(screen()->isAccessDenied());
        QTRY_VERIFY(!m_nav->findChild<DialogOverlay*>()); // its dialog went with it
        m_env->signInAs("admin");
        QVERIFY(!screen()->isAccessDenied());
        QCOMPARE(screen()->searchField()->text(), QString()); // afresh
    }

    void layoutTextsAndTabs()
    {
        m_env->signInAs("admin");
        openLoaded();
        QCOMPARE(screen()->scaffold()->title(), QStringLiteral("User Management"));
        QCOMPARE(screen()->scaffold()->currentRoute(), QStringLiteral("/users"));
        QTabBar* tabs = screen()->tabBar();
        QCOMPARE(tabs->count(), 3);
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i)
            titles << tabs->tabText(i).replace("&&", "&");
        QCOMPARE(titles, (QStringList{"Active Users", "Inactive Users", "Roles & Permissions"}));
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(screen()->searchField()->placeholderText(),
                 QStringLiteral("Search users by name, username, or email..."));
        QCOMPARE(screen()->searchField()->accessibleName(), screen()->searchField()->placeholderText());
        QStringList headers;
        for (int c = 0; c < UsersTableModel::ColumnCount; ++c)
            headers << active()->model()->headerData(c, Qt::Horizontal).toString() + "|" +
                           inactive()->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers,
                 (QStringList{"Username|Username", "Full Name|Full Name", "Email|Email", "Phone|Phone",
                              "Role|Role", "Last Login|Deactivated", "Actions|Actions"}));
        auto* edit = rowAction(active(), "cashier", "editButton");
        QCOMPARE(edit->toolTip(), QStringLiteral("Edit"));
        QCOMPARE(edit->accessibleName(), QStringLiteral("Edit"));
        QCOMPARE(rowAction(active(), "cashier", "resetPasswordButton")->toolTip(),
                 QStringLiteral("Reset Password"));
        QCOMPARE(rowAction(active(), "admin", "deactivateButton")->toolTip(), QStringLiteral("Deactivate"));
    }

    void sidebarSitsInTheDrawerUpTo768_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("beside");
        QTest::newRow("768") << 768 << false;
        QTest::newRow("769") << 769 << true;
    }
    void sidebarSitsInTheDrawerUpTo768()
    {
        QFETCH(int, width);
        QFETCH(bool, beside);
        m_env->signInAs("admin");
        open(width);
        QTRY_VERIFY(screen()->scaffold()->isSidebarInline() == beside);
        QCOMPARE(screen()->scaffold()->width(), width);
    }

    void listsSearchAndCells()
    {
        const QDateTime signedIn(QDate(2025, 6, 3), QTime(14, 5));
        Clock::setFixed(signedIn);
        m_env->signInAs("admin");
        m_env->exec("INSERT INTO users (username, password, full_name, email, phone, role, is_active) VALUES "
                    "('peter', 'x', 'Peter Okello', 'peter@mail.ug', '0772000003', 'Cashier', 0), "
                    "('olduser', 'x', 'Old Account', 'old@mail.ug', '0772000004', 'admin', 1)");
        openLoaded();
        QAbstractItemModelTester tester(active()->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(usernames(active()), (QStringList{"admin", "cashier", "stockmanager", "olduser"}));
        QCOMPARE(usernames(inactive()), (QStringList{"peter"}));

        auto cell = [&](const UserListPage* page, const QString& username, int column,
                        int role = Qt::DisplayRole) {
            return page->model()->index(rowOf(page, username), column).data(role);
        };
        QCOMPARE(cell(active(), "admin", UsersTableModel::DateColumn).toString(),
                 QStringLiteral("03/06/2025 14:05"));
        QCOMPARE(cell(active(), "cashier", UsersTableModel::DateColumn).toString(), QStringLiteral("Never"));
        QCOMPARE(cell(active(), "cashier", UsersTableModel::DateColumn, Qt::ForegroundRole).value<QColor>(),
                 QColor(0xFF9E9E9E));
        QCOMPARE(cell(active(), "admin", UsersTableModel::RoleColumn, UsersTableModel::BadgeColorRole)
                     .value<QColor>(),
                 QColor(0xFFF44336));
        QCOMPARE(cell(active(), "olduser", UsersTableModel::RoleColumn, UsersTableModel::BadgeColorRole)
                     .value<QColor>(),
                 QColor(0xFF9E9E9E));
        QCOMPARE(cell(inactive(), "peter", UsersTableModel::RoleColumn, UsersTableModel::BadgeColorRole)
                     .value<QColor>(),
                 QColor(0xFF9E9E9E));
        QVERIFY(rowAction(inactive(), "peter", "reactivateButton"));
        QVERIFY(!rowAction(inactive(), "peter", "editButton"));

        struct Case {
            QString text;
            QStringList active;
            QStringList inactive;
        };
        const QList<Case> cases{
            {"ADM", {"admin"}, {}},
            {"240000002", {}, {}},            // only in a phone number
            {"cashier", {"cashier"}, {}},     // in the username, not taken from the role
            {"stock ", {"stockmanager"}, {}}, // "ravia stock manager" holds the blank
            {"admin ", {}, {}},
            {"PETER", {}, {"peter"}},
            {"", {"admin", "cashier", "stockmanager", "olduser"}, {"peter"}},
        };
        for (const Case& c : cases) {
            QTest::keyClick(screen()->searchField(), Qt::Key_A, Qt::ControlModifier);
            if (c.text.isEmpty())
                QTest::keyClick(screen()->searchField(), Qt::Key_Backspace);
            else
                QTest::keyClicks(screen()->searchField(), c.text);
            QCOMPARE(usernames(active()), c.active);
            QCOMPARE(usernames(inactive()), c.inactive);
            QCOMPARE(active()->isShowingEmptyNotice(), c.active.isEmpty());
            QCOMPARE(inactive()->isShowingEmptyNotice(), c.inactive.isEmpty());
        }
        QCOMPARE(active()->emptyText(), QStringLiteral("No active users found"));
        QCOMPARE(inactive()->emptyText(), QStringLiteral("No inactive users"));
    }

    // A click on a heading sorts by it (dates as dates, "Never" first), the next click reverses,
    // the third gives the list's own order back; "Actions" sorts nothing.
    // On a 1024 px window the row buttons stay in sight: the texts give way (the phone goes,
    // editing the account shows it), the buttons do not.
    void theRowButtonsFitA1024Window()
    {
        m_env->signInAs("admin");
        m_env->exec(
            "INSERT INTO users (username, password, full_name, email, phone, role, is_active) VALUES "
            "('grace', 'x', 'Grace Nakato Namubiru', 'grace.nakato@quorvelpharmacy.co.ug', '+256700123456', "
            "'Cashier', 1)");
        open(1024);
        QTRY_VERIFY(!active()->isLoading());
        QTableView* table = active()->findChild<QTableView*>(QStringLiteral("activeUsersTable"));
        QTRY_VERIFY(table->isVisible() && table->viewport()->width() > 0);
        QTRY_VERIFY2(table->columnViewportPosition(UsersTableModel::ActionsColumn) +
                             table->columnWidth(UsersTableModel::ActionsColumn) <=
                         table->viewport()->width(),
                     qPrintable(QStringLiteral("%1 + %2 > %3")
                                    .arg(table->columnViewportPosition(UsersTableModel::ActionsColumn))
                                    .arg(table->columnWidth(UsersTableModel::ActionsColumn))
                                    .arg(table->viewport()->width())));
        m_nav->resize(1366, 800);
        QTRY_VERIFY(!table->isColumnHidden(UsersTableModel::PhoneColumn));
    }

    void headingsSortTheList()
    {
        Clock::setFixed(QDateTime(QDate(2025, 6, 3), QTime(14, 5)));
        m_env->signInAs("admin");
        m_env->exec(
            "INSERT INTO users (username, password, full_name, email, phone, role, is_active, last_login) "
            "VALUES ('olduser', 'x', 'Old Account', 'old@mail.ug', '0772000004', 'Cashier', 1, ?)",
            {QDateTime(QDate(2025, 5, 28), QTime(9, 0)).toSecsSinceEpoch()});
        openLoaded();
        const QStringList own{"admin", "cashier", "stockmanager", "olduser"};
        QCOMPARE(usernames(active()), own);
        QHeaderView* header = active()->table()->horizontalHeader();
        auto clickHeading = [&](int column) {
            const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        };
        clickHeading(UsersTableModel::UsernameColumn);
        QCOMPARE(usernames(active()), (QStringList{"admin", "cashier", "olduser", "stockmanager"}));
        clickHeading(UsersTableModel::UsernameColumn);
        QCOMPARE(usernames(active()), (QStringList{"stockmanager", "olduser", "cashier", "admin"}));
        clickHeading(UsersTableModel::UsernameColumn);
        QCOMPARE(usernames(active()), own);
        clickHeading(UsersTableModel::DateColumn);
        QCOMPARE(usernames(active()), (QStringList{"cashier", "stockmanager", "olduser", "admin"}));
        clickHeading(UsersTableModel::ActionsColumn);
        QCOMPARE(usernames(active()), own);
        QCOMPARE(header->sortIndicatorSection(), -1);
        // Every row keeps the buttons of its own account.
        QVERIFY(rowAction(active(), "olduser", "editButton"));
        QTest::mouseClick(rowAction(active(), "olduser", "editButton"), Qt::LeftButton);
        QTRY_VERIFY(dialog<EditUserDialog>() != nullptr);
        QCOMPARE(dialog<EditUserDialog>()->findChild<QLineEdit*>("fullNameField")->text(),
                 QStringLiteral("Old Account"));
    }

    void listsWaitForTheFirstDelivery()
    {
        m_env->signInAs("admin");
        WorkerGate gate(m_env->db());
        open();
        QVERIFY(active()->isLoading());
        QVERIFY(inactive()->isLoading());
        gate.release();
        QTRY_VERIFY(!active()->isLoading());
        QCOMPARE(usernames(active()).size(), 3);
    }

    void roleCardsOpenOneByOne()
    {
        m_env->signInAs("admin");
        openLoaded();
        screen()->tabBar()->setCurrentIndex(2);
        const auto cards = screen()->findChildren<RoleCard*>();
        QCOMPARE(cards.size(), 4);
        QStringList titles;
        for (RoleCard* card : cards) {
            QVERIFY(card->isVisible());
            QVERIFY(!card->isExpanded());
            titles << card->findChild<QLabel*>("roleTitle")->text() + " / " +
                          card->findChild<QLabel*>("roleSubtitle")->text();
        }
        // Each card lists what the role's permissions grant, and nothing else.
        QCOMPARE(titles, (QStringList{"Admin / 12 permissions", "Cashier / 3 permissions",
                                      "Stock Manager / 4 permissions", "Pharmacist / 5 permissions"}));
        auto texts = [](std::initializer_list<Permission> permissions) {
            QStringList out;
            for (Permission permission : permissions)
                out << AccessRights::permissionText(permission);
            return out;
        };
        QTest::mouseClick(cards[1]->header(), Qt::LeftButton);
        QVERIFY(cards[1]->isExpanded());
        QVERIFY(!cards[0]->isExpanded());
        QCOMPARE(cards[1]->shownPermissions(),
                 texts({Permission::Sales, Permission::ViewInventory, Permission::ViewReports}));
        QCOMPARE(cards[1]->shownPermissions().first(),
                 QStringLiteral("Sell at the counter, print receipts, cash up own sales"));
        cards[2]->header()->setFocus();
        QTest::keyClick(cards[2]->header(), Qt::Key_Space);
        QCOMPARE(cards[2]->shownPermissions(), texts({Permission::ViewSales, Permission::Inventory,
                                                      Permission::ViewReports, Permission::Buying}));
        cards[0]->setExpanded(true);
        QCOMPARE(cards[0]->shownPermissions().size(), AccessRights::allPermissions().size());
        QCOMPARE(cards[0]->shownPermissions().last(),
                 AccessRights::permissionText(AccessRights::allPermissions().last()));
        QCOMPARE(screen()->findChild<QLabel*>("rolesHeading")->text(),
                 QStringLiteral("System Roles & Permissions"));
    }

    void addUserChecksThenCreates()
    {
        m_env->signInAs("admin");
        openLoaded();
        click(screen()->findChild<QPushButton*>("addUserButton"));
        AddUserDialog* add = dialog<AddUserDialog>();
        QVERIFY(add);
        QCOMPARE(add->windowTitle(), QStringLiteral("Add New User"));
        QCOMPARE(add->findChild<QLineEdit*>("passwordField")->echoMode(), QLineEdit::Password);
        QComboBox* role = add->findChild<QComboBox*>("roleField");
        QCOMPARE(role->currentText(), QStringLiteral("Cashier"));
        QCOMPARE(role->count(), 4);
        QCOMPARE(role->itemText(3), QStringLiteral("Pharmacist"));
        QCOMPARE(role->accessibleName(), QStringLiteral("Role *"));
        const qint64 users = m_env->count("users");

        // Every field shows its own first failing check; nothing is written.
        click(add->confirmButton());
        QCOMPARE(messageUnder(add, "usernameField"), QStringLiteral("Please enter username"));
        QCOMPARE(messageUnder(add, "passwordField"), QStringLiteral("Please enter password"));
        QCOMPARE(messageUnder(add, "fullNameField"), QStringLiteral("Please enter full name"));
        QCOMPARE(messageUnder(add, "emailField"), QStringLiteral("Please enter email"));
        QCOMPARE(messageUnder(add, "phoneField"), QStringLiteral("Please enter phone number"));
        fill(add, {{"usernameField", "ab"},
                   {"passwordField", "12345"},
                   {"fullNameField", "Jane Nakato"},
                   {"emailField", "jane@pharmacy"},
                   {"phoneField", "0700123456"}});
        // Messages stay until the next press, not while typing.
        QCOMPARE(messageUnder(add, "fullNameField"), QStringLiteral("Please enter full name"));
        click(add->confirmButton());
        QCOMPARE(messageUnder(add, "usernameField"),
                 QStringLiteral("Username must be at least 3 characters"));
        QCOMPARE(messageUnder(add, "passwordField"),
                 QStringLiteral("Password must be at least 6 characters"));
        QCOMPARE(messageUnder(add, "fullNameField"), QString());
        QCOMPARE(messageUnder(add, "emailField"), QStringLiteral("Please enter a valid email"));
        QCOMPARE(messageUnder(add, "phoneField"), QString());
        settle(*m_env);
        QCOMPARE(m_env->count("users"), users);

        // An existing name, compared exactly: refused in the default colour, the dialog keeps its values.
        fill(add,
             {{"usernameField", "admin"}, {"passwordField", "123456"}, {"emailField", "jane@pharmacy.ug"}});
        click(add->confirmButton());
        QTRY_VERIFY(MessageBar::lastText() == QLatin1String("Username already exists"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Default);
        QCOMPARE(dialog<AddUserDialog>(), add);
        QCOMPARE(add->findChild<QLineEdit*>("emailField")->text(), QStringLiteral("jane@pharmacy.ug"));
        QCOMPARE(m_env->count("users"), users);

        fill(add, {{"usernameField", "Admin"}});
        click(add->confirmButton());
        QTRY_VERIFY(dialog<AddUserDialog>() == nullptr);
        QCOMPARE(MessageBar::lastText(), QStringLiteral("User created successfully"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Success);
        QTRY_VERIFY(rowOf(active(), "Admin") >= 0);
        QCOMPARE(
            active()->model()->index(rowOf(active(), "Admin"), UsersTableModel::DateColumn).data().toString(),
            QStringLiteral("Never"));
        QCOMPARE(lastDetails(), QStringLiteral("Created user: Admin with role: Cashier"));
        QVERIFY(PasswordHash::matches(
            m_env->scalar("SELECT password FROM users WHERE username = 'Admin'").toString(), "123456"));
    }

    void aRefusalOfTheDatabaseKeepsTheDialogOpen()
    {
        m_env->signInAs("admin");
        openLoaded();
        click(screen()->findChild<QPushButton*>("addUserButton"));
        AddUserDialog* add = dialog<AddUserDialog>();
        add->findChild<QComboBox*>("roleField")->setCurrentText("Stock Manager");
        fill(add, {{"usernameField", "jane"},
                   {"passwordField", "secret1"},
                   {"fullNameField", "Jane"},
                   {"emailField", "jane@pharmacy.ug"},
                   {"phoneField", "0700"}}); // shorter than the column allows
        MessageBar::clearLast();
        const auto usersBefore = m_env->count("users");
        click(add->confirmButton());
        // The table's rules are the dialog's own: named at the field, never a refusal of the store.
        QCOMPARE(messageUnder(add, "phoneField"),
                 QStringLiteral("Phone number must be at least 10 characters"));
        settle(*m_env); // anything the press sent to the worker has come back
        QCOMPARE(MessageBar::lastText(), QString());
        QCOMPARE(m_env->count("users"), usersBefore);
        QCOMPARE(dialog<AddUserDialog>(), add);

        // A store that refuses the account (a trigger stands in for a failing disk): named, the
        // dialog stays open with its values.
        m_env->exec("CREATE TRIGGER refuse_users BEFORE INSERT ON users BEGIN SELECT RAISE(ABORT, 'disk I/O "
                    "error'); END");
        fill(add, {{"phoneField", "0700123456"}});
        click(add->confirmButton());
        QTRY_VERIFY(MessageBar::lastText().startsWith("Error creating user: "));
        QVERIFY(MessageBar::lastText().size() > QStringLiteral("Error creating user: ").size());
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Default);
        QCOMPARE(dialog<AddUserDialog>(), add);
        QVERIFY(!TestEnvironment::wait(m_env->db().getUserByUsername("jane")));

        m_env->exec("DROP TRIGGER refuse_users");
        click(add->confirmButton());
        QTRY_VERIFY(dialog<AddUserDialog>() == nullptr);
        QCOMPARE(lastDetails(), QStringLiteral("Created user: jane with role: Stock Manager"));
    }

    void dismissingDoesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("click outside") << "outside";
        QTest::newRow("escape") << "escape";
    }
    void dismissingDoesNothing()
    {
        QFETCH(QString, how);
        m_env->signInAs("admin");
        openLoaded();
        click(screen()->findChild<QPushButton*>("addUserButton"));
        AddUserDialog* add = dialog<AddUserDialog>();
        fill(add, {{"usernameField", "jane"},
                   {"passwordField", "secret1"},
                   {"fullNameField", "Jane"},
                   {"emailField", "jane@pharmacy.ug"},
                   {"phoneField", "0700123456"}});
        const qint64 rows = usersRows();
        if (how == "cancel")
            click(add->findChild<QPushButton*>("cancelButton"));
        else if (how == "outside")
            QTest::mouseClick(m_nav->findChild<DialogOverlay*>(), Qt::LeftButton, {}, QPoint(5, 5));
        else
            QTest::keyClick(add->findChild<QLineEdit*>("phoneField"), Qt::Key_Escape);
        QTRY_VERIFY(dialog<AddUserDialog>() == nullptr);
        settle(*m_env);
        QCOMPARE(usersRows(), rows);
        QVERIFY(!TestEnvironment::wait(m_env->db().getUserByUsername("jane")));
        QCOMPARE(MessageBar::lastText(), QString());
    }

    void theKeyboardStaysInsideTheDialog()
    {
        m_env->signInAs("admin");
        openLoaded();
        click(screen()->findChild<QPushButton*>("addUserButton"));
        AddUserDialog* add = dialog<AddUserDialog>();
        QStringList order;
        for (int i = 0; i < 9; ++i) {
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused && add->isAncestorOf(focused));
            order << focused->objectName();
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        QCOMPARE(order,
                 (QStringList{"usernameField", "passwordField", "fullNameField", "emailField", "phoneField",
                              "roleField", "cancelButton", "confirmButton", "usernameField"}));
        // Enter in a field presses "Add User".
        QTest::keyClick(add->findChild<QLineEdit*>("usernameField"), Qt::Key_Return);
        QCOMPARE(messageUnder(add, "usernameField"), QStringLiteral("Please enter username"));

        // In the confirmation the focus starts on "Cancel", so Enter deactivates nobody.
        click(add->findChild<QPushButton*>("cancelButton"));
        QTRY_VERIFY(dialog<AddUserDialog>() == nullptr);
        click(rowAction(active(), "cashier", "deactivateButton"));
        DeactivateUserDialog* confirm = dialog<DeactivateUserDialog>();
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cancelButton"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(dialog<DeactivateUserDialog>() == nullptr);
        Q_UNUSED(confirm);
        QVERIFY(m_env->scalar("SELECT is_active FROM users WHERE username = 'cashier'").toBool());
    }

    void aDialogClosedWhileItsOperationRunsStaysClosedAndSilent()
    {
        m_env->signInAs("admin");
        openLoaded();
        click(screen()->findChild<QPushButton*>("addUserButton"));
        AddUserDialog* add = dialog<AddUserDialog>();
        fill(add, {{"usernameField", "jane"},
                   {"passwordField", "secret1"},
                   {"fullNameField", "Jane"},
                   {"emailField", "jane@pharmacy.ug"},
                   {"phoneField", "0700123456"}});
        {
            WorkerGate gate(m_env->db());
            click(add->confirmButton());
            QTest::mouseClick(m_nav->findChild<DialogOverlay*>(), Qt::LeftButton, {}, QPoint(5, 5));
        }
        QTRY_VERIFY(rowOf(active(), "jane") >= 0); // the write finished
        QCOMPARE(lastDetails(), QStringLiteral("Created user: jane with role: Cashier"));
        settle(*m_env);
        QCOMPARE(MessageBar::lastText(), QString());
    }

    // An account locked out after failed sign-ins says so in its row, and the administrator lifts it.
    void aLockedOutAccountIsUnlockedFromItsRow()
    {
        for (int i = 0; i < SignInGuard::failuresForLockout; ++i) {
            Clock::setFixed(QDateTime::currentDateTime().addSecs(i * 120)); // past every wait
            TestEnvironment::wait(m_env->db().checkCredentials("cashier", "guess", SignInGuard::Use::SignIn));
        }
        Clock::setFixed(std::nullopt);
        QCOMPARE(
            TestEnvironment::wait(m_env->db().signIn("cashier", TestEnvironment::initialPasswords().cashier))
                .outcome,
            SignInGuard::Check::Outcome::LockedOut);
        m_env->signInAs("admin");
        openLoaded();
        QTRY_VERIFY(rowAction(active(), "cashier", "unlockAccountButton") != nullptr);
        QVERIFY(!rowAction(active(), "admin", "unlockAccountButton"));
        const int row = rowOf(active(), "cashier");
        QCOMPARE(active()->model()->index(row, UsersTableModel::DateColumn).data().toString(),
                 QStringLiteral("Locked out"));
        QCOMPARE(rowAction(active(), "cashier", "unlockAccountButton")->accessibleName(),
                 QStringLiteral("Unlock Account"));
        click(rowAction(active(), "cashier", "unlockAccountButton"));
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Account cashier unlocked"));
        QTRY_VERIFY(!rowAction(active(), "cashier", "unlockAccountButton"));
        QCOMPARE(lastDetails(), QStringLiteral("Unlocked account: cashier"));
        QVERIFY(
            TestEnvironment::wait(m_env->db().signIn("cashier", TestEnvironment::initialPasswords().cashier))
                .user);
    }

    void editUpdatesTheDetails()
    {
        m_env->signInAs("admin");
        openLoaded();
        click(rowAction(active(), "cashier", "editButton"));
        EditUserDialog* edit = dialog<EditUserDialog>();
        QVERIFY(edit);
        QCOMPARE(edit->windowTitle(), QStringLiteral("Edit User: cashier"));
        QCOMPARE(edit->findChild<QLineEdit*>("fullNameField")->text(), QStringLiteral("Kelmo Cashier"));
        QCOMPARE(edit->findChild<QLineEdit*>("phoneField")->text(), QStringLiteral("+233240000002"));
        QCOMPARE(edit->findChild<QComboBox*>("roleField")->currentText(), QStringLiteral("Cashier"));
        QVERIFY(!edit->findChild<QLineEdit*>("usernameField"));
        QVERIFY(!edit->findChild<QLineEdit*>("passwordField"));
        const QString password =
            m_env->scalar("SELECT password FROM users WHERE username = 'cashier'").toString();

        fill(edit, {{"emailField", "kelmo@pharmacy"}});
        click(edit->confirmButton());
        QCOMPARE(messageUnder(edit, "emailField"), QStringLiteral("Please enter a valid email"));
        fill(edit, {{"fullNameField", "Kelmo Nansubuga"}, {"emailField", "kelmo@pharmacy.ug"}});
        edit->findChild<QComboBox*>("roleField")->setCurrentText("Stock Manager");
        click(edit->confirmButton());
        QTRY_VERIFY(dialog<EditUserDialog>() == nullptr);
        QCOMPARE(MessageBar::lastText(), QStringLiteral("User updated successfully"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Success);
        QCOMPARE(lastDetails(), QStringLiteral("Updated user: cashier"));
        QTRY_VERIFY(
            active()->model()->index(rowOf(active(), "cashier"), UsersTableModel::FullNameColumn).data() ==
            QStringLiteral("Kelmo Nansubuga"));
        const User stored = *TestEnvironment::wait(m_env->db().getUserByUsername("cashier"));
        QCOMPARE(stored.role, QStringLiteral("Stock Manager"));
        QCOMPARE(stored.email, QStringLiteral("kelmo@pharmacy.ug"));
        QCOMPARE(stored.password, password);
    }

    void anUnknownStoredRoleSurvivesAnEdit()
    {
        m_env->exec("UPDATE users SET role = 'admin' WHERE username = 'stockmanager'");
        m_env->signInAs("admin");
        openLoaded();
        click(rowAction(active(), "stockmanager", "editButton"));
        EditUserDialog* edit = dialog<EditUserDialog>();
        QCOMPARE(edit->findChild<QComboBox*>("roleField")->currentText(), QStringLiteral("admin"));
        click(edit->confirmButton());
        QTRY_VERIFY(dialog<EditUserDialog>() == nullptr);
        QCOMPARE(m_env->scalar("SELECT role FROM users WHERE username = 'stockmanager'").toString(),
                 QStringLiteral("admin"));
    }

    void resetPasswordNeedsTwoEqualEntries()
    {
        m_env->signInAs("admin");
        openLoaded();
        click(rowAction(active(), "cashier", "resetPasswordButton"));
        ResetPasswordDialog* reset = dialog<ResetPasswordDialog>();
        QVERIFY(reset);
        QCOMPARE(reset->windowTitle(), QStringLiteral("Reset Password: cashier"));
        QCOMPARE(reset->findChild<QLineEdit*>("newPasswordField")->echoMode(), QLineEdit::Password);
        QCOMPARE(reset->findChild<QLineEdit*>("confirmPasswordField")->echoMode(), QLineEdit::Password);
        QCOMPARE(reset->findChild<QLineEdit*>("newPasswordField")->accessibleName(),
                 QStringLiteral("New Password *"));
        const qint64 rows = usersRows();

        fill(reset, {{"newPasswordField", "newpass1"}, {"confirmPasswordField", "newpass2"}});
        click(reset->confirmButton());
        QCOMPARE(messageUnder(reset, "newPasswordField"), QString());
        QCOMPARE(messageUnder(reset, "confirmPasswordField"), QStringLiteral("Passwords do not match"));
        settle(*m_env);
        QCOMPARE(usersRows(), rows);

        fill(reset, {{"confirmPasswordField", "newpass1"}});
        click(reset->confirmButton());
        QTRY_VERIFY(dialog<ResetPasswordDialog>() == nullptr);
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Password reset successfully"));
        QCOMPARE(lastDetails(), QStringLiteral("Reset password for user: cashier"));
        QVERIFY(!lastDetails().contains("newpass1"));
        QVERIFY(m_env->auth().isAuthenticated()); // the administrator's session goes on
        QVERIFY(!TestEnvironment::wait(
            m_env->db().authenticateUser("cashier", TestEnvironment::initialPasswords().cashier)));
        QVERIFY(TestEnvironment::wait(m_env->db().authenticateUser("cashier", "newpass1")));
    }

    void oneCannotDeactivateOneself()
    {
        m_env->signInAs("admin");
        openLoaded();
        const qint64 rows = usersRows();
        click(rowAction(active(), "admin", "deactivateButton"));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("You cannot deactivate your own account"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Default);
        QVERIFY(!dialog<DeactivateUserDialog>());
        QVERIFY(!m_nav->findChild<DialogOverlay*>());
        settle(*m_env);
        QCOMPARE(usersRows(), rows);
        QVERIFY(m_env->scalar("SELECT is_active FROM users WHERE username = 'admin'").toBool());
    }

    void deactivateThenReactivate()
    {
        m_env->signInAs("admin");
        openLoaded();
        QTest::keyClicks(screen()->searchField(), "CASH");
        QCOMPARE(usernames(active()), QStringList{"cashier"});

        click(rowAction(active(), "cashier", "deactivateButton"));
        DeactivateUserDialog* confirm = dialog<DeactivateUserDialog>();
        QVERIFY(confirm);
        QCOMPARE(confirm->findChild<QLabel*>("confirmationText")->text(),
                 QStringLiteral("Are you sure you want to deactivate cashier?"));
        QCOMPARE(confirm->findChild<QLabel*>("deactivationNoticeText")->text(),
                 QStringLiteral("The user will not be able to login until reactivated."));
        click(confirm->findChild<QPushButton*>("cancelButton"));
        QTRY_VERIFY(dialog<DeactivateUserDialog>() == nullptr);
        QVERIFY(m_env->scalar("SELECT is_active FROM users WHERE username = 'cashier'").toBool());

        click(rowAction(active(), "cashier", "deactivateButton"));
        confirm = dialog<DeactivateUserDialog>();
        QCOMPARE(confirm->confirmButton()->text(), QStringLiteral("Deactivate"));
        click(confirm->confirmButton());
        QTRY_VERIFY(dialog<DeactivateUserDialog>() == nullptr);
        QCOMPARE(MessageBar::lastText(), QStringLiteral("User deactivated"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Warning);
        QCOMPARE(lastDetails(), QStringLiteral("Deactivated user: cashier"));
        // The row moves to the second tab, the search still applied.
        QTRY_VERIFY(usernames(inactive()) == QStringList{"cashier"});
        QVERIFY(active()->isShowingEmptyNotice());
        QCOMPARE(screen()->searchField()->text(), QStringLiteral("CASH"));
        // "Deactivated" is the day of the activity row.
        const QDateTime loggedAt = fromEpochSeconds(
            m_env->scalar("SELECT timestamp FROM activity_logs WHERE action = 'Deactivate User'")
                .toLongLong());
        QTRY_VERIFY(inactive()->model()->index(0, UsersTableModel::DateColumn).data().toString() ==
                    Fmt::date(loggedAt, Fmt::Pattern::Date));
        QVERIFY(!TestEnvironment::wait(
            m_env->db().authenticateUser("cashier", TestEnvironment::initialPasswords().cashier)));

        click(rowAction(inactive(), "cashier", "reactivateButton"));
        QTRY_VERIFY(MessageBar::lastText() == QLatin1String("User reactivated successfully"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Success);
        QCOMPARE(lastDetails(), QStringLiteral("Reactivated user: cashier"));
        QTRY_VERIFY(usernames(active()) == QStringList{"cashier"});
        QVERIFY(inactive()->isShowingEmptyNotice());
        QVERIFY(TestEnvironment::wait(
            m_env->db().authenticateUser("cashier", TestEnvironment::initialPasswords().cashier)));
    }

    void accountsDeactivatedElsewhereShowTheirCreationDay()
    {
        m_env->exec("UPDATE users SET is_active = 0, created_at = ? WHERE username = 'stockmanager'",
                    {QDateTime(QDate(2024, 2, 29), QTime(23, 0)).toSecsSinceEpoch()});
        m_env->signInAs("admin");
        openLoaded();
        QCOMPARE(inactive()->model()->index(0, UsersTableModel::DateColumn).data().toString(),
                 QStringLiteral("29/02/2024"));
    }
};

QTEST_MAIN(UsersScreenTest)
#include "users_screen_test.moc"
