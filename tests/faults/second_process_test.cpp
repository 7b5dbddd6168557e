// A second process on the same database: a real writer beside a backup, and a second start of the
// application beside the first, which it asks for the window.
#include "services/backup_service.h"
#include "services/instance_channel.h"
#include "services/instance_lock.h"
#include "support/test_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <sqlite3.h>

namespace {

constexpr int drugCount = 20000;

// The writer: raises the stock of the first and the last drug in one transaction, over and over.
// In every committed state both drugs hold the same quantity.
int runWriter(const QString& file)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK)
        return 2;
    sqlite3_busy_timeout(db, 30000);
    const QByteArray sql =
        QStringLiteral("BEGIN IMMEDIATE; UPDATE drugs SET quantity = quantity + 1 WHERE id IN "
                       "(1, %1); COMMIT;")
            .arg(drugCount)
            .toUtf8();
    for (int n = 0;; ++n) {
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        // A breath between transactions, as any real writer leaves, so that readers get their turn.
        sqlite3_sleep(5);
        if (n == 0) {
            std::fputs("writing\n", stdout);
            std::fflush(stdout);
        }
    }
}

// Holds the application's lock on the database in the documents folder until killed, and answers
// later starts as the application does, saying "shown" for each request to show its window.
int runHolder(const QString& databaseFile)
{
    InstanceLock lock(databaseFile);
    InstanceChannel channel(databaseFile);
    const bool locked = lock.tryLock();
    if (locked && channel.listen()) {
        QObject::connect(&channel, &InstanceChannel::showRequested, [] {
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
        });
    }
    std::fputs(locked ? "locked\n" : "refused\n", stdout);
    std::fflush(stdout);
    return QCoreApplication::exec();
}

QString queryText(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    QString out;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 10000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return out;
}

void stop(QProcess& child)
{
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(10000);
}

} // namespace

class SecondProcessTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every backup is one committed state, whatever another process writes meanwhile.
    void backupsAreConsistentBesideAnotherWriter()
    {
        TestEnvironment env;
        env.seed();
        env.exec(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO drugs (name, category_id, batch_number, buying_price, selling_price, quantity, "
                "expiry_date, supplier) SELECT 'Drug ' || i || ' ' || hex(randomblob(60)), 1, 'B' || i, 100, "
                "250, 1000, 2000000000, 'Acme' FROM n")
                .arg(drugCount));
        QProcess writer;
        writer.start(QCoreApplication::applicationFilePath(), {"--writer", env.databaseFile()});
        QVERIFY(writer.waitForStarted());
        QVERIFY(writer.waitForReadyRead(20000));

        BackupService service(env.db(), env.context().folders());
        QStringList torn;
        for (int i = 0; i < 40; ++i) {
            const QString path = TestEnvironment::wait(service.createBackup());
            const QString spread = queryText(path, "SELECT MAX(quantity) - MIN(quantity) FROM drugs "
                                                   "WHERE id IN (1, 20000)");
            const QString integrity = queryText(path, "PRAGMA integrity_check");
            if (spread != "0" || integrity != "ok")
                torn << QStringLiteral("backup %1: spread %2, integrity %3").arg(i).arg(spread, integrity);
            QTest::qWait(5);
        }
        const int written =
            queryText(env.databaseFile(), "SELECT quantity FROM drugs WHERE id = 1").toInt() - 1000;
        stop(writer);
        QVERIFY2(torn.isEmpty(), qPrintable(torn.join("; ")));
        QVERIFY2(written > 20, "the other process hardly wrote");
    }

    // A second start finds the first one running and asks it to show its window; a lock and socket
    // left by a killed process are taken over.
    void secondStartIsRefusedAndStaleLockTakenOver()
    {
        TestEnvironment env;
        QDir().mkpath(env.documentsDir());
        QProcess first;
        first.start(QCoreApplication::applicationFilePath(), {"--hold-lock", env.databaseFile()});
        QVERIFY(first.waitForStarted());
        QVERIFY(first.waitForReadyRead(10000));
        QCOMPARE(first.readAll(), QByteArray("locked\n"));

        InstanceLock second(env.databaseFile());
        QVERIFY(!second.tryLock());
        QCOMPARE(second.error(), QStringLiteral("Quorvel Pharmacy is already running"));

        // The second start asks the first for its window instead; anything else sent is ignored.
        QLocalSocket stranger;
        stranger.connectToServer(InstanceChannel(env.databaseFile()).socketName());
        QVERIFY(stranger.waitForConnected(5000));
        stranger.write("quit\n");
        QVERIFY(stranger.waitForBytesWritten(5000));
        QVERIFY(InstanceChannel(env.databaseFile()).askToShow(10000));
        QVERIFY(first.waitForReadyRead(10000));
        QCOMPARE(first.readAll(), QByteArray("shown\n"));
        // A start on another database reaches no one.
        QVERIFY(!InstanceChannel(env.databaseFile() + ".other").askToShow(500));

        stop(first); // killed: its lock file and socket stay behind
        QVERIFY(QFile::exists(env.databaseFile() + ".lock"));
        QVERIFY(!InstanceChannel(env.databaseFile()).askToShow(500));
        InstanceLock third(env.databaseFile());
        QVERIFY(third.tryLock());
        QCOMPARE(third.error(), QString());
        QVERIFY(InstanceChannel(env.databaseFile()).listen());
    }
};

int main(int argc, char* argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--writer") == 0)
        return runWriter(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--hold-lock") == 0)
        return runHolder(QString::fromLocal8Bit(argv[2]));
    SecondProcessTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "second_process_test.moc"
