// The SQL of the application, written in SQLite's words, as a PostgreSQL server is given it.
#include "database/dialect.h"

#include <QTest>

// Feeds single statements to Dialect::toServer and compares the text, the number of parameters and
// the written table. No server is needed, since nothing is executed.
class DialectTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void statementsForTheServer_data()
    {
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("parameters");
        QTest::addColumn<QString>("writtenTable");

        // Only the two real placeholders are numbered. The question marks in the string literal
        // and in the quoted column name stay, so the count is 2, not 4.
        QTest::newRow("placeholders numbered, quoted text untouched")
            << "SELECT * FROM drugs WHERE name = ? AND supplier <> '?' AND \"key?\" = ?"
            << "SELECT * FROM drugs WHERE name = $1 AND supplier <> '?' AND \"key?\" = $2" << 2 << "";
        QTest::newRow("doubled quotes stay inside the literal") << "SELECT 'it''s ?' , ?"
                                                                << "SELECT 'it''s ?' , $1" << 1 << "";
        QTest::newRow("LIKE ignores letter case as SQLite's does")
            << "SELECT id FROM sales WHERE LOWER(customer_name) LIKE ? ESCAPE '\\'"
            << "SELECT id FROM sales WHERE LOWER(customer_name) ILIKE $1 ESCAPE '\\'" << 1 << "";
        QTest::newRow("CROSS JOIN … ON is an inner join")
            << "SELECT si.id FROM sale_items AS si CROSS JOIN sales AS s ON s.id = si.sale_id"
            << "SELECT si.id FROM sale_items AS si JOIN sales AS s ON s.id = si.sale_id" << 0 << "";
        QTest::newRow("the write lock is taken by the rows themselves") << "BEGIN IMMEDIATE"
                                                                        << "BEGIN" << 0 << "";
        // The closing semicolon has to go, because the added clause must still belong to the
        // statement. The table name comes out without its quotes.
        QTest::newRow("an insert returns its id")
            << "INSERT INTO \"drugs\" (\"name\") VALUES (?);"
            << "INSERT INTO \"drugs\" (\"name\") VALUES ($1) RETURNING id" << 1 << "drugs";
        QTest::newRow("RETURNING * already holds the id")
            << "INSERT INTO sales (receipt_number) VALUES (?) ON CONFLICT (receipt_number) DO NOTHING "
               "RETURNING *"
            << "INSERT INTO sales (receipt_number) VALUES ($1) ON CONFLICT (receipt_number) DO NOTHING "
               "RETURNING *"
            << 1 << "sales";
        // The id is appended last, so the columns the caller asked for keep their positions:
        // quantity is still the first.
        QTest::newRow("other returned columns get the id after them")
            << "UPDATE drugs SET quantity = quantity - ? WHERE id = ? AND quantity >= ? RETURNING quantity"
            << "UPDATE drugs SET quantity = quantity - $1 WHERE id = $2 AND quantity >= $3 RETURNING "
               "quantity, id"
            << 3 << "drugs";
        QTest::newRow("a delete names its table")
            << "DELETE FROM stock_movements WHERE drug_id = ?"
            << "DELETE FROM stock_movements WHERE drug_id = $1 RETURNING id" << 1 << "stock_movements";
    }

    void statementsForTheServer()
    {
        QFETCH(QString, sqlite);
        QFETCH(QString, server);
        QFETCH(int, parameters);
        QFETCH(QString, writtenTable);
        const Dialect::ServerStatement translated = Dialect::toServer(sqlite);
        // The translated text is held as UTF-8 bytes and is decoded before the comparison.
        QCOMPARE(QString::fromUtf8(translated.text), server);
        QCOMPARE(translated.parameterCount, parameters);
        QCOMPARE(translated.writtenTable, writtenTable);
    }

    // Going back to a savepoint leaves the surrounding transaction open, so it must not be taken
    // for the ROLLBACK that ends it, although both begin with the same word.
    void commitAndRollbackAreKnown()
    {
        QVERIFY(Dialect::toServer(QStringLiteral("COMMIT")).isCommit);
        QVERIFY(Dialect::toServer(QStringLiteral("ROLLBACK")).isRollback);
        QVERIFY(!Dialect::toServer(QStringLiteral("ROLLBACK TO SAVEPOINT default_users")).isRollback);
    }
};

QTEST_GUILESS_MAIN(DialectTest)
#include "dialect_test.moc"
