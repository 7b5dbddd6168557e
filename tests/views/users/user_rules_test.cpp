// The widget-free rules of the users screen and its dialogs: the field checks, the e-mail pattern,
// the search of the list tabs and the role colours.
#include "logic/user_form_rules.h"
#include "views/users/user_directory.h"

#include <QTest>

namespace {

User user(const QString& username, const QString& fullName, const QString& email, const QString& phone,
          bool active = true, const QString& role = QStringLiteral("Cashier"))
{
    User u;
    u.username = username;
    u.fullName = fullName;
    u.email = email;
    u.phone = phone;
    u.role = role;
    u.isActive = active;
    return u;
}

} // namespace

class UserRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emailPattern_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("valid");
        QTest::newRow("two-letter end") << "jane@example.ug" << true;
        QTest::newRow("three-letter end") << "jane@example.com" << true;
        QTest::newRow("four-letter end") << "jane@example.info" << true;
        QTest::newRow("dots and hyphens before @") << "jane.doe-x_1@example.com" << true;
        QTest::newRow("several dotted groups") << "a@mail.pharmacy.co.ug" << true;
        QTest::newRow("hyphens after @") << "a@my-pharmacy.co-u" << true;
        QTest::newRow("upper case") << "JANE@EXAMPLE.COM" << true;
        QTest::newRow("one-letter end") << "jane@example.c" << false;
        QTest::newRow("five-letter end") << "jane@example.email" << false;
        QTest::newRow("no dot after @") << "jane@localhost" << false;
        QTest::newRow("two at signs") << "jane@doe@example.com" << false;
        QTest::newRow("blank inside") << "jane doe@example.com" << false;
        QTest::newRow("trailing blank") << "jane@example.com " << false;
        QTest::newRow("leading blank") << " jane@example.com" << false;
        QTest::newRow("final line break") << "jane@example.com\n" << false;
        QTest::newRow("nothing before @") << "@example.com" << false;
        QTest::newRow("empty group") << "jane@example..com" << false;
        QTest::newRow("plus sign") << "jane+x@example.com" << false;
        QTest::newRow("non-ASCII letter") << "jöne@example.com" << false;
        QTest::newRow("non-ASCII digit") << QString::fromUtf8("jane@example.\u0661\u0662") << false;
    }
    void emailPattern()
    {
        QFETCH(QString, email);
        QFETCH(bool, valid);
        QCOMPARE(UserForm::isValidEmail(email), valid);
        QCOMPARE(UserForm::checkEmail(email),
                 valid ? QString() : QStringLiteral("Please enter a valid email"));
    }

    void fieldChecks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("username empty") << "username"
                                        << ""
                                        << "Please enter username";
        QTest::newRow("username 2") << "username"
                                    << "ab"
                                    << "Username must be at least 3 characters";
        QTest::newRow("username blanks count") << "username"
                                               << "   "
                                               << "";
        QTest::newRow("username 3") << "username"
                                    << "abc"
                                    << "";
        QTest::newRow("password empty") << "password"
                                        << ""
                                        << "Please enter password";
        QTest::newRow("password 5") << "password"
                                    << "12345"
                                    << "Password must be at least 6 characters";
        QTest::newRow("password 6") << "password"
                                    << "123456"
                                    << "";
        // One character outside the Basic Multilingual Plane counts as two code units.
        QTest::newRow("password surrogates") << "password" << QString::fromUtf8("1234\U0001F600") << "";
        QTest::newRow("full name empty") << "fullName"
                                         << ""
                                         << "Please enter full name";
        QTest::newRow("full name one letter") << "fullName"
                                              << "J"
                                              << "Full name must be at least 2 characters";
        QTest::newRow("full name 2") << "fullName"
                                     << "Jo"
                                     << "";
        QTest::newRow("full name 100") << "fullName" << QString(100, 'J') << "";
        QTest::newRow("full name 101")
            << "fullName" << QString(101, 'J') << "Full name must be at most 100 characters";
        QTest::newRow("username 50") << "username" << QString(50, 'u') << "";
        QTest::newRow("username 51") << "username" << QString(51, 'u')
                                     << "Username must be at most 50 characters";
        QTest::newRow("email 100") << "email" << QString(94, 'e') + "@ex.ug"
                                   << "";
        QTest::newRow("email 101") << "email" << QString(95, 'e') + "@ex.ug"
                                   << "Email must be at most 100 characters";
        QTest::newRow("email empty") << "email"
                                     << ""
                                     << "Please enter email";
        QTest::newRow("email blank") << "email"
                                     << " "
                                     << "Please enter a valid email";
        QTest::newRow("phone empty") << "phone"
                                     << ""
                                     << "Please enter phone number";
        QTest::newRow("phone short") << "phone"
                                     << "07"
                                     << "Phone number must be at least 10 characters";
        QTest::newRow("phone 10") << "phone"
                                  << "0772123456"
                                  << "";
        QTest::newRow("phone 20") << "phone" << QString(20, '7') << "";
        QTest::newRow("phone 21") << "phone" << QString(21, '7')
                                  << "Phone number must be at most 20 characters";
    }
    void fieldChecks()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        const QString actual = field == "username"   ? UserForm::checkUsername(text)
                               : field == "password" ? UserForm::checkPassword(text)
                               : field == "fullName" ? UserForm::checkFullName(text)
                               : field == "email"    ? UserForm::checkEmail(text)
                                                     : UserForm::checkPhone(text);
        QCOMPARE(actual, message);
    }

    void confirmation_data()
    {
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << ""
                               << "secret1"
                               << "Please confirm password";
        QTest::newRow("empty even when the password is") << ""
                                                         << ""
                                                         << "Please confirm password";
        QTest::newRow("different") << "secret2"
                                   << "secret1"
                                   << "Passwords do not match";
        QTest::newRow("other case") << "SECRET1"
                                    << "secret1"
                                    << "Passwords do not match";
        QTest::newRow("trailing blank") << "secret1 "
                                        << "secret1"
                                        << "Passwords do not match";
        QTest::newRow("same") << "secret1"
                              << "secret1"
                              << "";
    }
    void confirmation()
    {
        QFETCH(QString, confirmation);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QCOMPARE(UserForm::checkConfirmation(confirmation, password), message);
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("empty") << "" << QStringList{"admin", "jane", "peter"};
        QTest::newRow("upper case finds lower") << "ADM" << QStringList{"admin"};
        QTest::newRow("full name") << "okello" << QStringList{"peter"};
        QTest::newRow("e-mail") << "@pharmacy" << QStringList{"admin", "jane"};
        QTest::newRow("phone is not searched") << "0772" << QStringList{};
        QTest::newRow("role is not searched") << "cashier" << QStringList{};
        QTest::newRow("trailing blank needs a blank") << "jane " << QStringList{"jane"};
        QTest::newRow("trailing blank, no blank after") << "admin " << QStringList{};
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        const QList<User> all{
            user("admin", "System Administrator", "admin@pharmacy.ug", "0700000001"),
            user("jane", "Jane Nakato", "jane nakato@pharmacy.ug", "0700000002"),
            user("peter", "Peter Okello", "peter@mail.ug", "0772000003", false),
        };
        QStringList actual;
        for (const User& u : all) {
            if (Users::matchesSearch(u, text))
                actual << u.username;
        }
        QCOMPARE(actual, found);
    }

    void filterKeepsOneTabInListOrder()
    {
        const QList<User> all{user("c", "C", "c@x.ug", "1", true), user("a", "A", "a@x.ug", "2", false),
                              user("b", "B", "b@x.ug", "3", true)};
        QStringList active;
        for (const User& u : Users::filterUsers(all, true, QString()))
            active << u.username;
        QCOMPARE(active, (QStringList{"c", "b"}));
        QCOMPARE(Users::filterUsers(all, false, QStringLiteral("A")).size(), 1);
        QVERIFY(Users::filterUsers(all, false, QStringLiteral("b")).isEmpty());
    }

    void roleColours_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<uint>("color");
        QTest::newRow("Admin") << "Admin" << 0xFFF44336u;
        QTest::newRow("Cashier") << "Cashier" << 0xFF2E7D32u;
        QTest::newRow("Stock Manager") << "Stock Manager" << 0xFF1976D2u;
        QTest::newRow("lower-case admin") << "admin" << 0xFF9E9E9Eu;
        QTest::newRow("trailing blank") << "Cashier " << 0xFF9E9E9Eu;
        QTest::newRow("empty") << "" << 0xFF9E9E9Eu;
    }
    void roleColours()
    {
        QFETCH(QString, role);
        QFETCH(uint, color);
        QCOMPARE(uint(Users::roleColor(role)), color);
    }
};

QTEST_GUILESS_MAIN(UserRulesTest)
#include "user_rules_test.moc"
