// The file format: tables, columns, defaults, constraints and the schema version.
#include "database/migrations.h"
#include "database/schema.h"
#include "database/validation.h"
#include "support/test_environment.h"

#include <QFile>
#include <QTest>
#include <sqlite3.h>

class SchemaTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A new file is made at version 1 and brought up by every step: the eight tables, then what
    // the steps add (the upgrade history, the indexes by date and by sale, the counts of failed
    // sign-ins, the tax and fiscal tables and their indexes), each step recorded.
    void newFileHoldsEveryVersionsTables()
    {
        TestEnvironment env;
        QVERIFY(!QFile::exists(env.databaseFile()));
        QCOMPARE(env.scalar("PRAGMA user_version").toInt(), Schema::version);
        QVERIFY(QFile::exists(env.databaseFile()));

        const QStringList expected{"users",
                                   "drug_categories",
                                   "drugs",
                                   "sales",
                                   "sale_items",
                                   "stock_movements",
                                   "activity_logs",
                                   "settings",
                                   "schema_migrations",
                                   "suppliers",
                                   "purchase_orders",
                                   "purchase_order_lines",
                                   "deliveries",
                                   "delivery_lines",
                                   "supplier_invoices",
                                   "supplier_payments",
                                   "supplier_returns",
                                   "supplier_return_lines",
                                   "sign_in_failures",
                                   "tax_categories",
                                   "tax_rates",
                                   "fiscal_documents",
                                   "fiscal_goods",
                                   "input_vat",
                                   "legal_classes",
                                   "direction_shorthand",
                                   "patients",
                                   "prescriptions",
                                   "dispensings",
                                   "prescription_register",
                                   "drug_register"};
        auto names = [&env](const QString& sql) {
            return TestEnvironment::wait(env.db().run([sql](Connection& c) {
                QStringList out;
                c.forEachRow(sql, {}, nullptr, [&](const Row& r) { out << r.value(0).toString(); });
                return out;
            }));
        };
        QCOMPARE(names("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' "
                       "ORDER BY rowid"),
                 expected);
        QCOMPARE(
            names("SELECT name FROM sqlite_master WHERE type IN ('index', 'view', 'trigger') AND name NOT "
                  "LIKE 'sqlite_autoindex%' ORDER BY name"),
            (QStringList{"delivery_lines_by_delivery", "dispensings_by_sale", "drug_register_by_drug",
                         "drugs_by_supplier", "fiscal_documents_by_sale", "fiscal_documents_by_status",
                         "prescriptions_by_sale", "purchase_order_lines_by_order", Migrations::itemsBySale,
                         Migrations::salesByDate, "sales_by_patient", Migrations::movementsByDate,
                         "supplier_payments_by_invoice", "supplier_return_lines_by_return",
                         "tax_rates_by_category"}));
        QCOMPARE(names("SELECT version || ' ' || application_version FROM schema_migrations ORDER BY id"),
                 (QStringList{QStringLiteral("2 " QUORVEL_VERSION), QStringLiteral("3 " QUORVEL_VERSION),
                              QStringLiteral("4 " QUORVEL_VERSION), QStringLiteral("5 " QUORVEL_VERSION),
                              QStringLiteral("6 " QUORVEL_VERSION), QStringLiteral("7 " QUORVEL_VERSION),
                              QStringLiteral("8 " QUORVEL_VERSION)}));
    }

    // Column by column, as SQLite itself reports the stored schema.
    void columnsMatchTheDescriptors()
    {
        TestEnvironment env;
        for (const TableInfo& entry : Migrations::dataTables()) {
            const TableInfo* table = &entry;
            const auto info = TestEnvironment::wait(env.db().run([name = table->name](Connection& c) {
                QList<QVariantList> rows;
                c.forEachRow(QStringLiteral(
                                 "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)"),
                             {name}, nullptr, [&](const Row& r) {
                                 rows.append({r.value(0), r.value(1), r.value(2), r.value(3), r.value(4)});
                             });
                return rows;
            }));
            QCOMPARE(info.size(), table->columns.size());
            for (int i = 0; i < info.size(); ++i) {
                const ColumnInfo& column = table->columns[i];
                QCOMPARE(info[i][0].toString(), column.name);
                QCOMPARE(info[i][1].toString(), column.sqlType);
                QCOMPARE(info[i][2].toInt() == 1, !column.nullable);
                // SQLite reports an expression default without its outer parentheses.
                QString expectedDefault = column.defaultSql;
                if (expectedDefault.startsWith(QLatin1Char('(')))
                    expectedDefault = expectedDefault.mid(1, expectedDefault.size() - 2);
                QCOMPARE(info[i][3].toString(), expectedDefault);
                QCOMPARE(info[i][4].toInt() == 1, column.name == QLatin1String("id"));
            }
        }
        const QString usersSql = env.scalar("SELECT sql FROM sqlite_master WHERE name = 'users'").toString();
        QCOMPARE(usersSql,
                 QStringLiteral(
                     "CREATE TABLE \"users\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
                     "\"username\" TEXT NOT NULL UNIQUE, \"password\" TEXT NOT NULL, \"full_name\" TEXT NOT "
                     "NULL, \"email\" TEXT NOT NULL, \"phone\" TEXT NOT NULL, \"role\" TEXT NOT NULL, "
                     "\"is_active\" INTEGER NOT NULL DEFAULT 1 CHECK (\"is_active\" IN (0, 1)), "
                     "\"created_at\" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS "
                     "INTEGER)), \"last_login\" INTEGER NULL)"));
        const QString drugsSql = env.scalar("SELECT sql FROM sqlite_master WHERE name = 'drugs'").toString();
        QVERIFY(drugsSql.contains("\"category_id\" INTEGER NOT NULL REFERENCES drug_categories (id)"));
        QVERIFY(drugsSql.contains("\"unit\" TEXT NOT NULL DEFAULT 'piece'"));
        const QString salesSql = env.scalar("SELECT sql FROM sqlite_master WHERE name = 'sales'").toString();
        QVERIFY(salesSql.contains("\"discount\" REAL NOT NULL DEFAULT 0.0,"));
    }

    void existingFileIsUsedAsItIs()
    {
        TestEnvironment env;
        env.exec("INSERT INTO drug_categories (name) VALUES ('Kept')");
        TestEnvironment::wait(env.db().withConnectionClosed([](const QString&) {}));
        QCOMPARE(env.scalar("SELECT name FROM drug_categories").toString(), QStringLiteral("Kept"));
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM schema_migrations").toInt(), Migrations::steps().size());
    }

    void idsStartAtOneAndAreNeverReused()
    {
        TestEnvironment env;
        env.exec("INSERT INTO drug_categories (name) VALUES ('A'), ('B')");
        QCOMPARE(env.scalar("SELECT MIN(id) FROM drug_categories").toInt(), 1);
        env.exec("DELETE FROM drug_categories WHERE id = 2");
        env.exec("INSERT INTO drug_categories (name) VALUES ('C')");
        QCOMPARE(env.scalar("SELECT id FROM drug_categories WHERE name = 'C'").toInt(), 3);
    }

    void constraintsRefuse_data()
    {
        QTest::addColumn<QString>("arrange");
        QTest::addColumn<QString>("refused");
        const QString user = "INSERT INTO users (username, password, full_name, email, phone, role%1) "
                             "VALUES ('%2', 'x', 'Full Name', 'a@b.cd', '0123456789', 'Admin'%3)";
        QTest::newRow("duplicate username") << user.arg("", "sam", "") << user.arg("", "sam", "");
        QTest::newRow("duplicate category") << "INSERT INTO drug_categories (name) VALUES ('Pain')"
                                            << "INSERT INTO drug_categories (name) VALUES ('Pain')";
        const QString sale = "INSERT INTO sales (receipt_number, total_amount, final_amount, payment_method, "
                             "cashier_id%1) VALUES ('RCP1', 1, 1, 'Cash', 1%2)";
        QTest::newRow("duplicate receipt") << sale.arg("", "") << sale.arg("", "");
        QTest::newRow("duplicate setting key")
            << "INSERT INTO settings (key, value, type) VALUES ('k', 'v', 't')"
            << "INSERT INTO settings (key, value, type) VALUES ('k', 'w', 't')";
        QTest::newRow("is_active 2") << "SELECT 1" << user.arg(", is_active", "kim", ", 2");
        QTest::newRow("is_cancelled 2") << "SELECT 1" << sale.arg(", is_cancelled", ", 2");
    }
    void constraintsRefuse()
    {
        QFETCH(QString, arrange);
        QFETCH(QString, refused);
        TestEnvironment env;
        env.exec(arrange);
        bool failed = false;
        try {
            env.exec(refused);
        } catch (const DatabaseError& e) {
            failed = true;
            QVERIFY2(e.text().contains("constraint failed"), qPrintable(e.text()));
        }
        QVERIFY(failed);
    }

    void defaultsFillAbsentColumns()
    {
        TestEnvironment env;
        const Drug drug = TestEnvironment::wait(
            env.db().createDrug(DrugsCompanion{.name = QStringLiteral("Panadol"),
                                               .categoryId = 1,
                                               .batchNumber = QStringLiteral("B1"),
                                               .buyingPrice = 100.0,
                                               .sellingPrice = 150.0,
                                               .quantity = 5,
                                               .expiryDate = QDateTime(QDate(2030, 1, 1), QTime(0, 0)),
                                               .supplier = QStringLiteral("Acme")}));
        QCOMPARE(drug.unit, QStringLiteral("piece"));
        QCOMPARE(drug.reorderLevel, 10);
        QVERIFY(!drug.genericName.has_value());
        QVERIFY(qAbs(drug.createdAt.secsTo(QDateTime::currentDateTime())) < 5);
    }

    void dateTimesAreWholeSeconds()
    {
        TestEnvironment env;
        const QDateTime moment(QDate(2024, 5, 1), QTime(10, 15, 30, 750));
        env.exec("INSERT INTO drug_categories (name, created_at) VALUES ('T', ?)", {moment});
        QCOMPARE(env.scalar("SELECT created_at FROM drug_categories").toLongLong(),
                 QDateTime(QDate(2024, 5, 1), QTime(10, 15, 30)).toSecsSinceEpoch());
        const auto categories =
            TestEnvironment::wait(env.db().run([](Connection& c) { return Ops::getAllCategories(c); }));
        QCOMPARE(categories.first().createdAt, QDateTime(QDate(2024, 5, 1), QTime(10, 15, 30, 0)));
    }

    void deletingASoldDrugKeepsItsItems()
    {
        TestEnvironment env;
        env.exec("INSERT INTO drugs (name, category_id, batch_number, buying_price, selling_price, quantity, "
                 "expiry_date, supplier) VALUES ('Amoxil', 1, 'B7', 1, 2, 3, 0, 'Acme')");
        env.exec("INSERT INTO sale_items (sale_id, drug_id, drug_name, batch_number, quantity, unit_price, "
                 "total_price) VALUES (1, 1, 'Amoxil', 'B7', 1, 2, 2)");
        QCOMPARE(TestEnvironment::wait(env.db().deleteDrug(1)), 1);
        QCOMPARE(env.scalar("SELECT drug_name || '/' || batch_number || '/' || drug_id FROM sale_items")
                     .toString(),
                 QStringLiteral("Amoxil/B7/1"));
        QVERIFY(!TestEnvironment::wait(env.db().getDrugById(1)).has_value());
    }

    void noSqlOnTheInterfaceThread()
    {
        Connection connection([] { return QStringLiteral("/nonexistent/x.db"); });
        QVERIFY_THROWS_EXCEPTION(DatabaseError, connection.execute("SELECT 1"));
    }

    void openingFailureReachesTheCaller()
    {
        TestEnvironment env;
        QFile blocker(env.documentsDir());
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, env.scalar("SELECT 1"));
    }
};

QTEST_GUILESS_MAIN(SchemaTest)
#include "schema_test.moc"
