#include "database/server_address.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <libpq-fe.h>
#include <vector>

namespace {

const QString unreadable = QStringLiteral("(an unreadable server address)");

// The scheme as libpq knows it: it reads "postgresql://" and "postgres://" in small letters only.
std::optional<QString> withLowerScheme(const QString& text)
{
    for (const QLatin1String scheme : {QLatin1String("postgresql://"), QLatin1String("postgres://")})
        if (text.startsWith(scheme, Qt::CaseInsensitive))
            return QString(scheme) + text.mid(scheme.size());
    return std::nullopt;
}

bool looksLikeKeywords(const QString& text)
{
    static const QRegularExpression keyword(QStringLiteral("^\\s*[A-Za-z_]+\\s*="));
    return keyword.match(text).hasMatch();
}

} // namespace

bool ServerAddress::isServerAddress(const QString& location)
{
    const QString text = location.trimmed();
    return withLowerScheme(text).has_value() || looksLikeKeywords(text);
}

std::optional<ServerAddress> ServerAddress::parse(const QString& text, QString* problem)
{
    auto refuse = [problem](const QString& why) -> std::optional<ServerAddress> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    const QString trimmed = text.trimmed();
    const QString spelled = withLowerScheme(trimmed).value_or(trimmed);
    if (!isServerAddress(spelled))
        return refuse(QStringLiteral("The server address is neither a postgresql:// address nor a list of "
                                     "settings (host=… dbname=…)"));
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(spelled.toUtf8().constData(), &error);
    if (!options) {
        // libpq's own message quotes the text it stumbled on, which may be the password.
        PQfreemem(error);
        return refuse(QStringLiteral("The server address cannot be read: check its form "
                                     "(postgresql://user@host/database, a '%' written as %25, or "
                                     "host=… dbname=… with quotes around a value that holds spaces)"));
    }
    ServerAddress address;
    for (const PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val && *o->val)
            address.m_settings.append({QByteArray(o->keyword), QByteArray(o->val)});
    PQconninfoFree(options);
    return address;
}

QString ServerAddress::redact(const QString& text)
{
    const std::optional<ServerAddress> address = parse(text);
    return address ? address->redacted() : unreadable;
}

QByteArray ServerAddress::value(const char* keyword) const
{
    for (const auto& [key, v] : m_settings)
        if (key == keyword)
            return v;
    return {};
}

QString ServerAddress::redacted() const
{
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(QString::fromUtf8(value("user")));
    if (hasPassword())
        url.setPassword(QStringLiteral("***"));
    url.setHost(QString::fromUtf8(value("host")));
    if (const QByteArray port = value("port"); !port.isEmpty())
        url.setPort(port.toInt());
    if (const QByteArray database = value("dbname"); !database.isEmpty())
        url.setPath(QLatin1Char('/') + QString::fromUtf8(database));
    QUrlQuery query;
    for (const auto& [key, v] : m_settings) {
        if (key == "user" || key == "password" || key == "host" || key == "port" || key == "dbname")
            continue;
        query.addQueryItem(QString::fromUtf8(key), QString::fromUtf8(v));
    }
    url.setQuery(query);
    return url.toString();
}

QString ServerAddress::scrub(const QString& message) const
{
    const QString password = QString::fromUtf8(value("password"));
    if (password.isEmpty())
        return message;
    QString out = message;
    for (const QString& spelling : {password, QString::fromUtf8(QUrl::toPercentEncoding(password)),
                                    QString::fromUtf8(QUrl::toPercentEncoding(password, {}, "@:/?#[]"))})
        out.replace(spelling, QStringLiteral("***"));
    return out;
}

bool ServerAddress::asksForPassword() const
{
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (const auto& [keyword, value] : m_settings) {
        keywords.push_back(keyword.constData());
        values.push_back(value.constData());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* probe = PQconnectdbParams(keywords.data(), values.data(), 0);
    const bool asks = PQstatus(probe) != CONNECTION_OK && PQconnectionNeedsPassword(probe);
    PQfinish(probe);
    return asks;
}

ServerAddress ServerAddress::withPassword(const QString& password) const
{
    ServerAddress out = *this;
    out.m_settings.removeIf([](const QPair<QByteArray, QByteArray>& s) { return s.first == "password"; });
    out.m_settings.append({QByteArrayLiteral("password"), password.toUtf8()});
    return out;
}

QString ServerAddress::toKeywords() const
{
    QStringList parts;
    for (const auto& [key, v] : m_settings) {
        QString quoted = QString::fromUtf8(v);
        quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('\''), QStringLiteral("\\'"));
        parts << QString::fromUtf8(key) + QStringLiteral("='") + quoted + QLatin1Char('\'');
    }
    return parts.join(QLatin1Char(' '));
}
