#include "database/schema.h"
#include "support/test_environment.h"

#include <QTest>

class SchemaTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void usersTableText()
    {
        QCOMPARE(schema::users().createStatement(),
                 QStringLiteral("CREATE TABLE IF NOT EXISTS \"users\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
                                "\"username\" TEXT NOT NULL UNIQUE, \"password\" TEXT NOT NULL, \"full_name\" TEXT NOT NULL, "
                                "\"email\" TEXT NOT NULL, \"phone\" TEXT NOT NULL, \"role\" TEXT NOT NULL, "
                                "\"is_active\" INTEGER NOT NULL DEFAULT 1 CHECK (\"is_active\" IN (0, 1)), "
                                "\"created_at\" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), "
                                "\"last_login\" INTEGER NULL);"));
    }
};

QTEST_GUILESS_MAIN(SchemaTest)
#include "schema_test.moc"
