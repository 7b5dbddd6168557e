// No password and no password hash ever leaves the users table: every flow that handles one runs
// with distinctive passwords while the console (standard output and error, Qt's messages) is
// captured, the texts on screen are collected and the documents it produces are read back; none
// of them may hold a password or the hash the database keeps for it.
#include "database/app_database.h"
#include "database/operations.h"
#include "database/operations_sales.h"
#include "database/user_accounts.h"
#include "services/auth_service.h"
#include "services/startup.h"
#include "support/document_readers.h"
#include "support/drug_fixtures.h"
#include "support/test_environment.h"
#include "views/auth/auth_wrapper.h"
#include "views/auth/login_screen.h"
#include "views/my_app.h"
#include "views/navigator.h"
#include "views/reports/report_section.h"
#include "views/routes.h"
#include "views/sales/checkout_panel.h"
#include "views/sales/drug_search_model.h"
#include "views/sales/sales_screen.h"
#include "views/sales/tile_delegate.h"
#include "widgets/message_bar.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <cstdio>
#include <unistd.h>

namespace {

const QString adminPassword = QStringLiteral("Zq9!secret-ADMIN");
const QString cashierPassword = QStringLiteral("Zq9!secret-CASHIER");
const QString stockPassword = QStringLiteral("Zq9!secret-STOCK");
const QString wrongPassword = QStringLiteral("Zq9!secret-WRONG");
const QString newUserPassword = QStringLiteral("Zq9!secret-NEWUSER");
const QString resetPassword = QStringLiteral("Zq9!secret-RESET");
const QString shortPassword = QStringLiteral("Zq9!s");

const QStringList passwords{adminPassword,   cashierPassword, stockPassword, wrongPassword,
                            newUserPassword, resetPassword,   shortPassword};

// Standard output and error (console lines, anything printed) and every Qt message, from start()
// until finish(). Should a test stop half-way, the destructor hands what was caught to the real
// standard error, so that a failure's own report is not lost.
class OutputCapture final {
public:
    void start()
    {
        QVERIFY(m_file.open());
        std::fflush(stdout);
        std::fflush(stderr);
        m_savedOut = ::dup(1);
        m_savedErr = ::dup(2);
        ::dup2(m_file.handle(), 1);
        ::dup2(m_file.handle(), 2);
        messages().clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { messages() << text; });
    }
    QString finish()
    {
        if (m_savedOut < 0)
            return {};
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(m_savedOut, 1);
        ::dup2(m_savedErr, 2);
        ::close(m_savedOut);
        ::close(m_savedErr);
        m_savedOut = m_savedErr = -1;
        qInstallMessageHandler(m_previous);
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll()) + QLatin1Char('\n') + messages().join(QLatin1Char('\n'));
    }
    ~OutputCapture()
    {
        if (m_savedOut >= 0)
            std::fputs(finish().toUtf8().constData(), stderr);
    }

private:
    static QStringList& messages()
    {
        static QStringList list;
        return list;
    }
    QTemporaryFile m_file;
    int m_savedOut = -1;
    int m_savedErr = -1;
    QtMessageHandler m_previous = nullptr;
};

// Every text a user can see or a screen reader can read, on every widget of the application.
QStringList textsOnScreen()
{
    QStringList texts{MessageBar::lastText()};
    for (QWidget* w : QApplication::allWidgets()) {
        texts << w->windowTitle() << w->toolTip() << w->accessibleName() << w->accessibleDescription();
        if (auto* label = qobject_cast<QLabel*>(w))
            texts << label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << button->text();
        else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            texts << edit->placeholderText();
            if (edit->echoMode() == QLineEdit::Normal)
                texts << edit->text();
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
            texts << plain->toPlainText();
        else if (auto* rich = qobject_cast<QTextEdit*>(w))
            texts << rich->toPlainText();
        else if (auto* box = qobject_cast<QComboBox*>(w))
            texts << box->currentText();
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
            const QAbstractItemModel* model = view->model();
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
                    const QModelIndex index = model->index(row, column, view->rootIndex());
                    for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::AccessibleTextRole),
                                     int(Qt::StatusTipRole), int(Qt::WhatsThisRole)})
                        texts << model->data(index, role).toString();
                }
            }
        }
    }
    texts.removeAll(QString());
    return texts;
}

QAbstractButton* buttonNamed(QWidget* root, const QString& name)
{
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        if (b->isVisibleTo(root->window()) && (b->accessibleName() == name || b->text() == name))
            return b;
    }
    return nullptr;
}

template <class T> T* visible(const QString& objectName = {})
{
    for (QWidget* w : QApplication::allWidgets()) {
        auto* t = qobject_cast<T*>(w);
        if (t && t->isVisible() && (objectName.isEmpty() || t->objectName() == objectName))
            return t;
    }
    return nullptr;
}

} // namespace

class SecretLeakTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<Navigator> m_nav;
    QStringList m_seen;      // texts collected on screen along the flow
    QStringList m_documents; // texts of the workbooks and PDFs the flow produced

    void look() { m_seen << textsOnScreen(); }

    void signIn(const QString& username, const QString& password)
    {
        QVERIFY(TestEnvironment::wait(m_env->auth().login(username, password)));
    }

    void openRoute(const QString& route)
    {
        m_nav = std::make_unique<Navigator>(Routes::createScreen);
        m_nav->resize(1280, 800);
        m_nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
        m_nav->replace(route);
    }

    void click(QAbstractButton* button)
    {
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    void signInThroughTheScreen(LoginScreen* login, const QString& username, const QString& password,
                                bool succeeds)
    {
        login->findChild<QLineEdit*>(QStringLiteral("usernameField"))->setText(username);
        login->findChild<QLineEdit*>(QStringLiteral("passwordField"))->setText(password);
        click(login->findChild<QPushButton*>(QStringLiteral("signInButton")));
        if (succeeds) {
            QTRY_VERIFY(m_env->auth().isAuthenticated());
        } else {
            QTRY_VERIFY(!login->isLoading());
            QTRY_VERIFY(visible<QLabel>(QStringLiteral("loginErrorText")) != nullptr);
        }
        look();
    }

    // Failed sign-ins (a wrong password, an unknown name holding a password), then a good one;
    // sign-out and sign-in again through the stored session's start route.
    void signInFlow()
    {
        MyApp app;
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        auto* start = qobject_cast<AuthWrapper*>(app.navigator()->currentScreen());
        auto* login = qobject_cast<LoginScreen*>(start->currentScreen());
        QVERIFY(login);
        signInThroughTheScreen(login, QStringLiteral("admin"), wrongPassword, false);
        signInThroughTheScreen(login, QStringLiteral("nobody.here"), adminPassword, false);
        signInThroughTheScreen(login, QStringLiteral("admin"), adminPassword, true);
        QTRY_VERIFY(app.navigator()->currentRoute() == Routes::dashboard);
        look();
        QVERIFY(!TestEnvironment::wait(m_env->auth().login(QStringLiteral("cashier"), wrongPassword)));
        QVERIFY(TestEnvironment::wait(m_env->auth().login(QStringLiteral("cashier"), cashierPassword)));
        TestEnvironment::wait(m_env->auth().logout());
    }

    QWidget* userDialog(const QString& objectName)
    {
        QWidget* dialog = nullptr;
        static_cast<void>(
            QTest::qWaitFor([&] { return (dialog = visible<QWidget>(objectName)) != nullptr; }));
        return dialog;
    }
    void fill(QWidget* dialog, const QList<QPair<QString, QString>>& values)
    {
        for (const auto& [name, text] : values)
            dialog->findChild<QLineEdit*>(name)->setText(text);
    }

    // Adding users (a short password, a taken name, a value the database refuses, then a good
    // one) and resetting a password (a mismatch, then a good one), through the dialogs.
    void userAdministrationFlow()
    {
        signIn(QStringLiteral("admin"), adminPassword);
        openRoute(Routes::users);
        QWidget* screen = m_nav->currentScreen();
        const QList<QList<QPair<QString, QString>>> attempts{
            {{"usernameField", "pat.new"}, {"passwordField", shortPassword}},
            {{"usernameField", "cashier"}, {"passwordField", newUserPassword}},
            {{"usernameField", "pat.new"}, {"phoneField", "12345"}},
            {{"phoneField", "+256700111222"}},
        };
        click(buttonNamed(screen, QStringLiteral("Add User")));
        QWidget* add = userDialog(QStringLiteral("addUserDialog"));
        QVERIFY(add);
        fill(add, {{"fullNameField", "Pat New"},
                   {"emailField", "pat@pharmacy.ug"},
                   {"phoneField", "+256700111222"}});
        for (const auto& attempt : attempts) {
            MessageBar::clearLast();
            fill(add, attempt);
            click(add->findChild<QPushButton*>(QStringLiteral("confirmButton")));
            static_cast<void>(QTest::qWaitFor(
                [&] { return !MessageBar::lastText().isEmpty() || !add->isVisible(); }, 2000));
            look();
        }
        QTRY_VERIFY(m_env->count("users") == 4);

        const QList<QPair<QString, QString>> resets{{resetPassword, wrongPassword},
                                                    {resetPassword, resetPassword}};
        for (const auto& [first, second] : resets) {
            QAbstractButton* action = nullptr;
            QTRY_VERIFY((action = buttonNamed(screen, QStringLiteral("Reset Password"))) != nullptr);
            click(action);
            QWidget* reset = userDialog(QStringLiteral("resetPasswordDialog"));
            QVERIFY(reset);
            fill(reset, {{"newPasswordField", first}, {"confirmPasswordField", second}});
            MessageBar::clearLast();
            click(reset->findChild<QPushButton*>(QStringLiteral("confirmButton")));
            static_cast<void>(QTest::qWaitFor([&] { return !MessageBar::lastText().isEmpty(); }, 1000));
            look();
            if (first != second)
                click(reset->findChild<QPushButton*>(QStringLiteral("cancelButton")));
        }
        QTRY_VERIFY(MessageBar::lastText() == QStringLiteral("Password reset successfully"));
    }

    // Every report of the admin's reports screen after sign-ins, user changes and a sale: the
    // activity log on screen, and each view's workbook and PDF.
    void reportsFlow()
    {
        signIn(QStringLiteral("cashier"), cashierPassword);
        signIn(QStringLiteral("admin"), adminPassword);
        const qint64 adminId = m_env->auth().currentUser()->id;
        UserAccounts accounts(m_env->db());
        TestEnvironment::wait(
            accounts.addUser(adminId, NewAccount{"pat.new", PasswordHash::make(newUserPassword), "Pat New",
                                                 "pat@pharmacy.ug", "+256700111222", "Cashier"}));
        const User pat = *TestEnvironment::wait(m_env->db().getUserByUsername(QStringLiteral("pat.new")));
        TestEnvironment::wait(accounts.resetPassword(adminId, pat, PasswordHash::make(resetPassword)));
        sellOneDrug();

        openRoute(Routes::reports);
        auto* tabs = m_nav->currentScreen()->findChild<QTabWidget*>();
        QVERIFY(tabs);
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QWidget* view = tabs->widget(i);
            if (tabs->tabText(i) == QStringLiteral("Activity Logs")) {
                QTRY_VERIFY(textsOnScreen().join('\n').contains("Reset password for user: pat.new"));
                look();
                continue;
            }
            ReportSection* section = nullptr;
            QVERIFY(QTest::qWaitFor([&] {
                for (ReportSection* s : view->findChildren<ReportSection*>()) {
                    if (s->isVisible() && s->excelButton())
                        section = s;
                }
                return section != nullptr;
            }));
            look();
            const QString path = QDir(m_env->root()).filePath(QStringLiteral("report%1.xlsx").arg(i));
            m_env->dialogs().setNextFileName(path);
            MessageBar::clearLast();
            click(section->excelButton());
            QTRY_VERIFY_WITH_TIMEOUT(MessageBar::lastText().startsWith("Report saved to "), 10000);
            QString error;
            for (const Readers::XlsxSheet& sheet : Readers::readXlsx(path, &error)) {
                for (const auto& row : sheet.rows) {
                    for (const Readers::XlsxCellValue& cell : row)
                        m_documents << cell.value.toString();
                }
            }
            QVERIFY2(error.isEmpty(), qPrintable(error));
            const qsizetype jobs = m_env->printer().jobs.size();
            click(section->pdfButton());
            QTRY_VERIFY_WITH_TIMEOUT(m_env->printer().jobs.size() > jobs, 10000);
            m_documents << Readers::pdfText(m_env->printer().jobs.last().pdf);
        }
        QVERIFY(m_documents.size() > 8);
    }

    void sellOneDrug()
    {
        const Drug stored = DrugFixtures::addDrug(
            *m_env, {.name = QStringLiteral("Amoxicillin"), .quantity = 40, .buyingPrice = 100});
        const qint64 cashierId =
            m_env->scalar("SELECT id FROM users WHERE username = 'cashier'").toLongLong();
        SaleDraft draft;
        draft.sale = SalesCompanion{.receiptNumber = QStringLiteral("RCP1700000000000"),
                                    .totalAmount = 300,
                                    .discount = 0,
                                    .finalAmount = 300,
                                    .paymentMethod = QStringLiteral("Cash"),
                                    .cashierId = cashierId};
        draft.items = {SaleItemsCompanion{.drugId = stored.id,
                                          .drugName = stored.name,
                                          .batchNumber = stored.batchNumber,
                                          .quantity = 2,
                                          .unitPrice = 150,
                                          .totalPrice = 300}};
        TestEnvironment::wait(recordSale(m_env->db(), draft));
    }

    // The cashier sells through the sales screen; the receipt goes to the print service.
    void receiptFlow()
    {
        sellOneDrug();
        signIn(QStringLiteral("cashier"), cashierPassword);
        openRoute(Routes::sales);
        auto* screen = qobject_cast<SalesScreen*>(m_nav->currentScreen());
        QVERIFY(screen);
        screen->searchField()->setText(QStringLiteral("Amox"));
        QListView* view = screen->resultsView();
        QTRY_VERIFY(view->visualRect(screen->searchModel()->index(0)).height() > 0);
        QTest::mouseClick(
            view->viewport(), Qt::LeftButton, {},
            TileDelegate::buttonRect(view->visualRect(screen->searchModel()->index(0))).center());
        look();
        click(screen->findChild<CheckoutPanel*>()->completeButton());
        QTRY_VERIFY(!m_env->printer().jobs.isEmpty());
        look();
        m_documents << Readers::pdfText(m_env->printer().jobs.last().pdf);
    }

    // Saving the settings and making a backup.
    void settingsFlow()
    {
        signIn(QStringLiteral("admin"), adminPassword);
        openRoute(Routes::settings);
        QWidget* screen = m_nav->currentScreen();
        QAbstractButton* save = nullptr;
        QTRY_VERIFY((save = buttonNamed(screen, "Save All Settings")) && save->isEnabled());
        click(save);
        QTRY_VERIFY(MessageBar::lastText() == QStringLiteral("Settings saved successfully"));
        look();
        auto* tabs = screen->findChild<QTabWidget*>();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            look();
        }
        tabs->setCurrentIndex(2);
        click(buttonNamed(screen, QStringLiteral("Create Backup")));
        QTRY_VERIFY(MessageBar::lastText().startsWith("Backup created successfully at: "));
        look();
    }

private Q_SLOTS:
    void init()
    {
        MessageBar::clearLast();
        m_seen.clear();
        m_documents.clear();
    }
    void cleanup()
    {
        m_nav.reset();
        m_env.reset();
    }

    void noFlowLeaksAPassword_data()
    {
        // evidence: texts the flow must have produced, so that a flow cut short cannot pass.
        QTest::addColumn<QString>("flow");
        QTest::addColumn<QStringList>("evidence");
        QTest::newRow("sign-in") << "sign-in"
                                 << QStringList{"Invalid username or password", "User admin logged in"};
        QTest::newRow("user administration") << "user administration"
                                             << QStringList{"Password must be at least 6 characters",
                                                            "Username already exists",
                                                            "Phone number must be at least 10 characters",
                                                            "Created user: pat.new with role: Cashier",
                                                            "Passwords do not match",
                                                            "Reset password for user: "};
        QTest::newRow("reports") << "reports"
                                 << QStringList{"Reset password for user: pat.new", "Sales Report",
                                                "Amoxicillin"};
        QTest::newRow("receipt") << "receipt" << QStringList{"Sale completed successfully!", "Amoxicillin"};
        QTest::newRow("settings") << "settings"
                                  << QStringList{"Settings saved successfully",
                                                 "Created database backup at: "};
    }
    void noFlowLeaksAPassword()
    {
        QFETCH(QString, flow);
        QFETCH(QStringList, evidence);
        OutputCapture capture;
        capture.start();
        // The installation's initial passwords come from the environment, as on a real machine.
        qputenv("QUORVEL_INITIAL_ADMIN_PASSWORD", adminPassword.toUtf8());
        qputenv("QUORVEL_INITIAL_CASHIER_PASSWORD", cashierPassword.toUtf8());
        qputenv("QUORVEL_INITIAL_STOCK_MANAGER_PASSWORD", stockPassword.toUtf8());
        m_env = std::make_unique<TestEnvironment>();
        seedDatabase(m_env->db(), InitialPasswords::load(QDir(m_env->root()).filePath("startup.ini")));
        qunsetenv("QUORVEL_INITIAL_ADMIN_PASSWORD");
        qunsetenv("QUORVEL_INITIAL_CASHIER_PASSWORD");
        qunsetenv("QUORVEL_INITIAL_STOCK_MANAGER_PASSWORD");

        if (flow == QLatin1String("sign-in"))
            signInFlow();
        else if (flow == QLatin1String("user administration"))
            userAdministrationFlow();
        else if (flow == QLatin1String("reports"))
            reportsFlow();
        else if (flow == QLatin1String("receipt"))
            receiptFlow();
        else
            settingsFlow();
        if (QTest::currentTestFailed())
            return;
        look();
        const QString console = capture.finish();

        // The secrets: every password used, and every hash the database holds or would hold.
        QStringList secrets = passwords;
        for (const QString& p : passwords)
            secrets << PasswordHash::legacySha256(p);
        const QVariant stored = m_env->scalar("SELECT group_concat(password, ' ') FROM users");
        const QStringList hashes = stored.toString().split(QLatin1Char(' '));
        secrets << hashes;
        // The stored hashes are those of the flow's passwords (seeded from the environment, or reset).
        QVERIFY(std::any_of(hashes.begin(), hashes.end(), [&](const QString& h) {
            return std::any_of(passwords.begin(), passwords.end(),
                               [&](const QString& p) { return PasswordHash::matches(h, p); });
        }));

        const QString activity = m_env
                                     ->scalar("SELECT group_concat(action || ' ' || module || ' ' || "
                                              "IFNULL(details, '') || ' ' || IFNULL(ip_address, ''), '\n') "
                                              "FROM activity_logs")
                                     .toString();
        const QList<std::pair<const char*, QString>> places{
            {"console", console},
            {"screen", m_seen.join(QLatin1Char('\n'))},
            {"documents", m_documents.join(QLatin1Char('\n'))},
            {"activity log", activity},
        };
        QVERIFY(console.contains("Cashier user created: cashier")); // the capture sees the console
        const QString everything = m_seen.join('\n') + m_documents.join('\n') + activity;
        for (const QString& e : evidence)
            QVERIFY2(everything.contains(e), qPrintable(QStringLiteral("the flow did not reach: ") + e));
        for (const auto& [place, text] : places) {
            for (const QString& secret : secrets) {
                // A hash is also looked for in upper case and cut short, as a log line might show it.
                const QStringList forms{secret, secret.toUpper(), secret.left(16)};
                for (const QString& form : forms)
                    QVERIFY2(!text.contains(form, Qt::CaseSensitive),
                             qPrintable(QStringLiteral("%1 holds %2").arg(QLatin1String(place), form)));
            }
        }
    }
};

QTEST_MAIN(SecretLeakTest)
#include "secret_leak_test.moc"
