// The validation layer: which partial records are refused, and the exact error text.
#include "database/validation.h"
#include "support/test_environment.h"

#include <QTest>

namespace {

UsersCompanion validUser(const QString& phone)
{
    return {.username = QStringLiteral("sam"),
            .password = PasswordHash::legacySha256(QStringLiteral("secret")),
            .fullName = QStringLiteral("Sam Okello"),
            .email = QStringLiteral("sam@x.ug"),
            .phone = phone,
            .role = QStringLiteral("Cashier")};
}

QString refusal(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ValidationError& e) {
        return e.text();
    }
    return {};
}

} // namespace

class ValidationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void phoneLengthBounds_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("line");
        QTest::newRow("9") << 9 << "• phone: Must at least be 10 characters long.\n";
        QTest::newRow("10") << 10 << "";
        QTest::newRow("20") << 20 << "";
        QTest::newRow("21") << 21 << "• phone: Must at most be 20 characters long.\n";
    }
    void phoneLengthBounds()
    {
        QFETCH(int, length);
        QFETCH(QString, line);
        const QString text = refusal([&] { Validation::check(validUser(QString(length, '7')), true); });
        if (line.isEmpty()) {
            QVERIFY2(text.isEmpty(), qPrintable(text));
            return;
        }
        QVERIFY(text.startsWith("Sorry, UsersCompanion(id: Value.absent(), username: Value(sam), "));
        QVERIFY(text.endsWith(" cannot be used for that because: \n" + line));
        QCOMPARE(text.count(QStringLiteral("• ")), 1);
    }

    void missingRequiredFieldOnInsertOnly()
    {
        UsersCompanion user = validUser(QStringLiteral("0700000000"));
        user.email.reset();
        const QString text = refusal([&] { Validation::check(user, true); });
        QVERIFY(text.endsWith("because: \n• email: This value was required, but isn't present\n"));
        // An update may leave required fields absent.
        QVERIFY(refusal([] { Validation::check(UsersCompanion{.isActive = false}, false); }).isEmpty());
    }

    void nullInNotNullColumnIsRefused()
    {
        const FieldValues values{std::nullopt, QVariant(), std::nullopt, std::nullopt};
        const QString text =
            refusal([&] { Validation::check(Schema::drugCategories(), values, false, "C()"); });
        QCOMPARE(text,
                 QStringLiteral(
                     "Sorry, C() cannot be used for that because: \n• name: This column is not "
                     "nullable and doesn't have a default value. Null fields thus can't be inserted.\n"));
        // A nullable column takes null.
        QVERIFY(refusal([] {
                    Validation::check(DrugCategoriesCompanion{.description = std::optional<QString>()},
                                      false);
                }).isEmpty());
    }

    void lengthsCountUtf16CodeUnits()
    {
        // One emoji is two UTF-16 code units: "😀" alone is long enough for a 2-character minimum.
        QVERIFY(refusal([] {
                    Validation::check(DrugCategoriesCompanion{.name = QStringLiteral("😀")}, false);
                }).isEmpty());
        QVERIFY(!refusal([] {
                     Validation::check(DrugCategoriesCompanion{.name = QStringLiteral("é")}, false);
                 }).isEmpty());
    }

    void severalFailuresListOneLineEach()
    {
        const QString text = refusal([] {
            Validation::check(DrugsCompanion{.name = QStringLiteral("A"), .supplier = QStringLiteral("B")},
                              true);
        });
        const QStringList lines = text.mid(text.indexOf('\n') + 1).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines, (QStringList{"• name: Must at least be 2 characters long.",
                                     "• categoryId: This value was required, but isn't present",
                                     "• batchNumber: This value was required, but isn't present",
                                     "• buyingPrice: This value was required, but isn't present",
                                     "• sellingPrice: This value was required, but isn't present",
                                     "• quantity: This value was required, but isn't present",
                                     "• expiryDate: This value was required, but isn't present",
                                     "• supplier: Must at least be 2 characters long."}));
    }

    // The error text may reach a message bar: it must never carry the password hash.
    void passwordIsMaskedInTheText()
    {
        const UsersCompanion user = validUser(QStringLiteral("123"));
        const QString text = refusal([&] { Validation::check(user, true); });
        QVERIFY(text.contains("password: Value(***)"));
        QVERIFY(!text.contains(*user.password));
        QVERIFY(!user.toString().contains(*user.password));
    }

    // A pasted document in a field makes a message of a line, not of the whole document.
    void longValuesAreCutInTheText()
    {
        const QString pasted = QString(50, 'a') + QString(99950, 'b');
        UsersCompanion user = validUser(QStringLiteral("123"));
        user.fullName = pasted;
        const QString text = refusal([&] { Validation::check(user, true); });
        QVERIFY(text.contains("• fullName: Must at most be 100 characters long."));
        QVERIFY2(text.size() < 1000, qPrintable(QString::number(text.size())));
        QVERIFY(text.contains("fullName: Value(" + QString(50, 'a') + QString(30, 'b') +
                              "… (100000 characters))"));
        // A character made of two code units is kept whole or left out.
        user.fullName = QString(79, 'c') + QStringLiteral("😀") + QString(200, 'd');
        QVERIFY(user.toString().contains("Value(" + QString(79, 'c') + "… (281 characters))"));
    }

    // What a screen shows of a refusal: the fields and why, never the record's textual form.
    void aScreenShowsOnlyTheRefusedFields()
    {
        try {
            Validation::check(DrugsCompanion{.name = QString(201, 'x'), .batchNumber = QString(51, 'b')},
                              false);
            QFAIL("refused");
        } catch (const ValidationError& e) {
            QVERIFY(e.text().startsWith("Sorry, DrugsCompanion("));
            QCOMPARE(errorText(e), QStringLiteral("Not stored: Name: Must at most be 200 characters long. "
                                                  "Batch number: Must at most be 50 characters long."));
        }
    }

    // Names and numbers people type are printed on receipts and labels: no control character and
    // no mark that turns the text around; line breaks and tabs stay. Customers' texts have a length.
    void typedTextsArePlainAndBounded_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line"); // the refusal's line, or empty
        const QString plain =
            QStringLiteral("Must not contain control characters or marks that turn the text around.");
        QTest::newRow("NUL in a drug name")
            << "name" << QStringLiteral("Amoxil") + QChar(0) << "name: " + plain;
        QTest::newRow("ESC in a drug name") << "name" << QStringLiteral("Amo\x1bxil") << "name: " + plain;
        QTest::newRow("right-to-left override")
            << "name" << QStringLiteral("Amo") + QChar(0x202E) + QStringLiteral("lixo") << "name: " + plain;
        QTest::newRow("isolate") << "supplier"
                                 << QStringLiteral("Acme ") + QChar(0x2066) + QStringLiteral("Ltd")
                                 << "supplier: " + plain;
        QTest::newRow("line break in a supplier") << "supplier" << QStringLiteral("Acme\nKampala") << "";
        QTest::newRow("accents and Arabic") << "name" << QStringLiteral("Ibuprofène دواء") << "";
        QTest::newRow("customer name of 100") << "customerName" << QString(100, 'n') << "";
        QTest::newRow("customer name of 101")
            << "customerName" << QString(101, 'n') << "customerName: Must at most be 100 characters long.";
        QTest::newRow("customer phone of 21")
            << "customerPhone" << QString(21, '7') << "customerPhone: Must at most be 20 characters long.";
        QTest::newRow("escape in a customer name")
            << "customerName" << QStringLiteral("Jane\x1b[2J") << "customerName: " + plain;
    }
    void typedTextsArePlainAndBounded()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, line);
        QString refused;
        if (field.startsWith(QLatin1String("customer"))) {
            SalesCompanion sale;
            (field == QLatin1String("customerName") ? sale.customerName : sale.customerPhone) = text;
            refused = refusal([&] { Validation::check(sale, false); });
        } else {
            DrugsCompanion drug;
            (field == QLatin1String("name") ? drug.name : drug.supplier) = text;
            refused = refusal([&] { Validation::check(drug, false); });
        }
        QCOMPARE(refused.isEmpty(), line.isEmpty());
        if (!line.isEmpty())
            QVERIFY2(refused.endsWith("• " + line + "\n"), qPrintable(refused));
    }

    void refusedInsertWritesNothing()
    {
        TestEnvironment env;
        QVERIFY_THROWS_EXCEPTION(ValidationError, TestEnvironment::wait(env.db().createUser(validUser("1"))));
        QCOMPARE(env.count("users"), 0);
    }

    void companionTextForms()
    {
        const DrugsCompanion drug{.genericName = std::optional<QString>(), .buyingPrice = 1500.0};
        QVERIFY(drug.toString().contains("genericName: Value(null)"));
        QVERIFY(drug.toString().contains("buyingPrice: Value(1500.0)"));
        const DrugsCompanion stamped = drug.withUpdatedAt(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
        QCOMPARE(stamped.buyingPrice, drug.buyingPrice);
        QCOMPARE(stamped.toColumns().last().first, QStringLiteral("updated_at"));
        QCOMPARE(stamped.toColumns().size(), 3);
    }

    void recordsCompareAndHashByValue()
    {
        Drug a;
        a.name = QStringLiteral("X");
        a.genericName = QStringLiteral("g");
        Drug b = a;
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        b.genericName.reset();
        QVERIFY(a != b);
    }
};

QTEST_GUILESS_MAIN(ValidationTest)
#include "validation_test.moc"
