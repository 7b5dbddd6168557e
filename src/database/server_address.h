#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// The address of the PostgreSQL server of several tills, in either of libpq's forms: a URL
// (postgresql://user@host:port/database?sslmode=verify-full, "postgres://" too, the scheme in any
// letter case) or a keyword string (host=backoffice dbname=pharmacy user=till sslmode=verify-full).
// libpq itself reads it (PQconninfoParse): what it cannot read is refused, never taken for a file.
//
// An address may hold a password. redacted() is the one form of an address that logs, messages and
// windows show, and scrub() takes the password out of any text a server or libpq sends back.
class ServerAddress final {
public:
    // Whether a database location names a server rather than a file: a URL of either scheme, or a
    // text of libpq keywords. A file path is never one.
    static bool isServerAddress(const QString& location);
    // The address, or none with why in `problem` (a sentence that quotes nothing of the address).
    static std::optional<ServerAddress> parse(const QString& text, QString* problem = nullptr);
    // Any text meant as an address, redacted; "(an unreadable server address)" when it is none.
    static QString redact(const QString& text);

    // postgresql://user:***@host:port/database?settings: the address with its password starred out.
    QString redacted() const;
    // The message with every spelling of the password (as written, percent-encoded) replaced by ***.
    QString scrub(const QString& message) const;

    bool hasPassword() const { return !value("password").isEmpty(); }
    // Whether the server asks a password that neither the address nor libpq's own sources
    // (PGPASSWORD, ~/.pgpass) give: tried with one connection, closed at once.
    bool asksForPassword() const;
    // The same address with this password (kept in memory only: for a prompt's answer).
    ServerAddress withPassword(const QString& password) const;
    // A keyword string of every setting, quoted as libpq reads it: what the connection is given.
    QString toKeywords() const;
    // The settings as libpq's keyword and value arrays take them.
    const QList<QPair<QByteArray, QByteArray>>& settings() const { return m_settings; }
    QByteArray value(const char* keyword) const;

private:
    QList<QPair<QByteArray, QByteArray>> m_settings;
};
