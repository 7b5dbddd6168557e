/*
 * Gives each instance its own PostgreSQL schema, created in the constructor and dropped in the
 * destructor. Both go through run(), which opens a short connection of its own for each call, so
 * nothing here shares a session with the application. The application is led to the schema by the
 * address alone.
 */
#include "support/server_schema.h"

#include <QCoreApplication>
#include <QUrl>
#include <QUrlQuery>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>

bool ServerSchema::wanted()
{
    return qEnvironmentVariable("QUORVEL_TEST_SERVER") == QLatin1String("1");
}

QString ServerSchema::serverUrl()
{
    const QString url = qEnvironmentVariable("QUORVEL_TEST_DATABASE_URL");
    if (url.isEmpty()) {
        std::fputs("SKIP: QUORVEL_TEST_DATABASE_URL names no PostgreSQL server for the server run\n", stderr);
        std::exit(77);
    }
    return url;
}

void ServerSchema::run(const QString& sql)
{
    PGconn* server = PQconnectdb(serverUrl().toUtf8().constData());
    if (PQstatus(server) != CONNECTION_OK)
        qFatal("test server: %s", PQerrorMessage(server));
    // Discards notices, such as the one PostgreSQL sends when DROP SCHEMA IF EXISTS finds nothing;
    // libpq would otherwise print them to stderr.
    PQsetNoticeProcessor(
        server, [](void*, const char*) {}, nullptr);
    PGresult* result = PQexec(server, sql.toUtf8().constData());
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    // Copied now because PQclear frees the message.
    const QByteArray error = PQresultErrorMessage(result);
    PQclear(result);
    PQfinish(server);
    if (!ok)
        qFatal("test server: %s", error.constData());
}

ServerSchema::ServerSchema()
{
    static std::atomic<int> made{0};
    // The process id separates test processes running at the same time and the counter separates
    // instances within one: test_4120_1, test_4120_2.
    m_name = QStringLiteral("test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    // The drop clears a schema left by an earlier process with the same id that ended before its
    // destructor ran.
    run(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1").arg(m_name));
    QUrl url(serverUrl());
    QUrlQuery query(url);
    // libpq hands this option to the session at connect, so unqualified table names resolve to the
    // schema. Query items already in the address are kept.
    query.addQueryItem(QStringLiteral("options"), QStringLiteral("-csearch_path=") + m_name);
    url.setQuery(query);
    m_url = url.toString(QUrl::FullyEncoded);
}

ServerSchema::~ServerSchema()
{
    run(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_name));
}
