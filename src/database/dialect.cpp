#include "database/dialect.h"

#include "database/schema.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <sqlite3.h>

namespace Dialect {

bool isServerUrl(const QString& location)
{
    return location.startsWith(QLatin1String("postgresql://")) ||
           location.startsWith(QLatin1String("postgres://"));
}

QString redactedUrl(const QString& url)
{
    QUrl parsed(url);
    if (!parsed.isValid())
        return QStringLiteral("(an unreadable server address)");
    if (!parsed.password().isEmpty())
        parsed.setPassword(QStringLiteral("***"));
    QUrlQuery query(parsed);
    if (query.hasQueryItem(QStringLiteral("password"))) {
        query.removeAllQueryItems(QStringLiteral("password"));
        query.addQueryItem(QStringLiteral("password"), QStringLiteral("***"));
        parsed.setQuery(query);
    }
    return parsed.toString();
}

namespace {

// The statement's text outside string literals, quoted names and comments, where the
// translation may change words; each such stretch is handed to edit in order.
template <class F> QString rewriteOutsideQuotes(const QString& sql, F edit)
{
    QString out;
    out.reserve(sql.size() + 16);
    QString plain;
    auto flush = [&] {
        out += edit(plain);
        plain.clear();
    };
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            flush();
            const qsizetype start = i;
            for (++i; i < sql.size(); ++i) {
                if (sql[i] == c) {
                    if (i + 1 < sql.size() && sql[i + 1] == c) {
                        ++i; // a doubled quote stays inside
                        continue;
                    }
                    break;
                }
            }
            out += sql.mid(start, i - start + 1);
        } else if (c == QLatin1Char('-') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char('-')) {
            flush();
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            const qsizetype stop = end < 0 ? sql.size() : end;
            out += sql.mid(i, stop - i);
            i = stop - 1;
        } else {
            plain += c;
        }
    }
    flush();
    return out;
}

} // namespace

ServerStatement toServer(const QString& sql)
{
    ServerStatement out;
    int parameter = 0;
    static const QRegularExpression like(QStringLiteral("\\bLIKE\\b"));
    static const QRegularExpression crossJoin(
        QStringLiteral("\\bCROSS\\s+JOIN\\s+(\\w+(?:\\s+AS\\s+\\w+)?)\\s+ON\\b"));
    static const QRegularExpression begin(QStringLiteral("^\\s*BEGIN\\s+(IMMEDIATE|EXCLUSIVE|DEFERRED)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression returning(QStringLiteral("\\bRETURNING\\b\\s*(.*)$"),
                                              QRegularExpression::CaseInsensitiveOption |
                                                  QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression written(
        QStringLiteral("^\\s*(?:INSERT\\s+INTO|UPDATE|DELETE\\s+FROM)\\s+\"?(\\w+)\"?"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression commit(QStringLiteral("^\\s*(COMMIT|END)\\b\\s*;?\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rollback(QStringLiteral("^\\s*ROLLBACK\\s*;?\\s*$"),
                                             QRegularExpression::CaseInsensitiveOption);

    QString text = rewriteOutsideQuotes(sql, [&](QString plain) {
        QString edited;
        edited.reserve(plain.size() + 8);
        for (const QChar c : plain) {
            if (c == QLatin1Char('?'))
                edited += QLatin1Char('$') + QString::number(++parameter);
            else
                edited += c;
        }
        // SQLite's LIKE ignores the case of ASCII letters; PostgreSQL's ILIKE is the same match.
        edited.replace(like, QStringLiteral("ILIKE"));
        // SQLite's CROSS JOIN … ON is an inner join in a fixed order; PostgreSQL's planner picks
        // the order of a plain JOIN … ON itself.
        edited.replace(crossJoin, QStringLiteral("JOIN \\1 ON"));
        return edited;
    });
    text.replace(begin, QStringLiteral("BEGIN"));
    out.parameterCount = parameter;
    out.isCommit = commit.match(text).hasMatch();
    out.isRollback = rollback.match(text).hasMatch();

    if (const auto match = written.match(text); match.hasMatch()) {
        out.writtenTable = match.captured(1);
        while (text.endsWith(QLatin1Char(';')) || (!text.isEmpty() && text.back().isSpace()))
            text.chop(1);
        // Only a RETURNING outside quotes counts; the statements of this application never quote it.
        const auto ret = returning.match(text);
        if (!ret.hasMatch()) {
            text += QStringLiteral(" RETURNING id");
        } else {
            const QString list = ret.captured(1).trimmed();
            static const QRegularExpression idWord(QStringLiteral("(^|[^\\w\"])\"?id\"?($|[^\\w\"])"));
            if (list != QLatin1String("*") && !idWord.match(list).hasMatch())
                text += QStringLiteral(", id");
        }
    }
    out.text = text.toUtf8();
    return out;
}

QString serverColumnType(const QString& sqliteType, const QString& constraint)
{
    if (constraint.contains(QLatin1String("AUTOINCREMENT")))
        return QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY");
    if (sqliteType == QLatin1String("INTEGER"))
        return QStringLiteral("BIGINT");
    if (sqliteType == QLatin1String("REAL"))
        return QStringLiteral("DOUBLE PRECISION");
    return sqliteType;
}

QString serverDefault(const QString& sqliteDefault)
{
    // The moment of the insert in whole seconds since the epoch, cut as the file's default cuts it:
    // a cast alone would round, and a sale made in the second half of a second would then lie one
    // second ahead of the clock that bounds "today so far".
    if (sqliteDefault.contains(QLatin1String("strftime('%s'")))
        return QStringLiteral("(CAST(FLOOR(EXTRACT(EPOCH FROM CURRENT_TIMESTAMP)) AS BIGINT))");
    return sqliteDefault;
}

QString serverConstraint(const QString& sqliteConstraint)
{
    if (sqliteConstraint.contains(QLatin1String("AUTOINCREMENT")))
        return QStringLiteral("PRIMARY KEY");
    // The file does not enforce its REFERENCES clauses (SQLite checks foreign keys only when asked
    // to, and the application never asks): a deleted drug keeps its sale items and movements. The
    // server keeps the same rules, so it is not asked either.
    if (sqliteConstraint.startsWith(QLatin1String("REFERENCES")))
        return {};
    return sqliteConstraint;
}

QString serverColumnDefinition(const ColumnInfo& column)
{
    QString out = QLatin1Char('"') + column.name + QStringLiteral("\" ") +
                  serverColumnType(column.sqlType, column.constraint) +
                  (column.nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL"));
    if (column.hasDefault())
        out += QStringLiteral(" DEFAULT ") + serverDefault(column.defaultSql);
    if (const QString constraint = serverConstraint(column.constraint); !constraint.isEmpty())
        out += QLatin1Char(' ') + constraint;
    return out;
}

int sqliteCodeForSqlState(const QByteArray& sqlState)
{
    if (sqlState == "23505")
        return SQLITE_CONSTRAINT_UNIQUE;
    if (sqlState == "23502")
        return SQLITE_CONSTRAINT_NOTNULL;
    if (sqlState == "23514")
        return SQLITE_CONSTRAINT_CHECK;
    if (sqlState.startsWith("23"))
        return SQLITE_CONSTRAINT;
    if (sqlState == "25006")
        return SQLITE_READONLY; // a read-only transaction or a standby server
    if (sqlState == "53100")
        return SQLITE_FULL; // disk full on the server
    if (sqlState == "40001" || sqlState == "40P01" || sqlState == "55P03")
        return SQLITE_BUSY; // serialization failure, deadlock, lock not available
    if (sqlState == "42501")
        return SQLITE_PERM;
    return SQLITE_ERROR;
}

} // namespace Dialect
