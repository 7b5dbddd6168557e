/*
 * Turns a drug id into a shelf barcode and back, accepting only the exact text that codeFor would
 * build.
 */
#include "database/shelf_codes.h"

namespace ShelfCodes {

QString codeFor(qint64 drugId)
{
    return prefix + QStringLiteral("%1").arg(drugId, digits, 10, QLatin1Char('0'));
}

std::optional<qint64> drugIdOf(const QString& code)
{
    // Longer codes pass, since ids above 999999 outgrow the padding: 1234567 gives "QP1234567".
    if (!code.startsWith(prefix) || code.size() < prefix.size() + digits)
        return std::nullopt;
    const QStringView number = QStringView(code).mid(prefix.size());
    // Keeps out signs and spaces, which toLongLong would accept.
    for (QChar c : number) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 id = number.toLongLong(&ok);
    // One id, one code: "QP0000042" is not the code of drug 42.
    if (!ok || id <= 0 || codeFor(id) != code)
        return std::nullopt;
    return id;
}

bool isBlank(const std::optional<QString>& barcode)
{
    return !barcode || barcode->trimmed().isEmpty();
}

} // namespace ShelfCodes
