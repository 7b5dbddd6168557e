#include "database/validation.h"

#include "database/database_error.h"

QString ValidationError::displayText() const
{
    // "batchNumber: …" reads "Batch number: …".
    QStringList shown;
    for (const QString& line : m_fieldLines) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        QString field;
        for (const QChar c : line.left(colon)) {
            if (c.isUpper())
                field += QLatin1Char(' ') + c.toLower();
            else
                field += c;
        }
        if (!field.isEmpty())
            field[0] = field[0].toUpper();
        shown << field + line.mid(colon);
    }
    return QStringLiteral("Not stored: ") + shown.join(QLatin1Char(' '));
}

namespace Validation {

namespace {

// Texts people type into names, numbers and notes, shown on screens and printed on receipts and
// labels. The copies of a sale's lines are left out: they repeat a drug's name as it was.
bool holdsTypedText(const TableInfo& table)
{
    return table.name != QLatin1String("sale_items") && table.name != QLatin1String("activity_logs") &&
           table.name != QLatin1String("settings");
}

} // namespace

bool isPlainText(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // C0 and C1 controls (a NUL, an escape; tabs and line breaks stay: an address may have
        // lines), and the embeddings, overrides and isolates that reverse what follows them
        // (U+202E prints "ABC" as "CBA").
        const bool layout = u == u'\t' || u == u'\n' || u == u'\r';
        if ((u < 0x20 && !layout) || (u >= 0x7F && u <= 0x9F) || (u >= 0x202A && u <= 0x202E) ||
            (u >= 0x2066 && u <= 0x2069))
            return false;
    }
    return true;
}

QStringList failures(const TableInfo& table, const FieldValues& values, bool isInsert)
{
    QStringList lines;
    for (int i = 0; i < table.columns.size(); ++i) {
        const ColumnInfo& column = table.columns[i];
        const std::optional<QVariant>& value = i < values.size() ? values[i] : std::nullopt;
        QString message;
        if (!value) {
            if (isInsert && column.required)
                message = QStringLiteral("This value was required, but isn't present");
        } else if (value->isNull()) {
            if (!column.nullable)
                message = QStringLiteral("This column is not nullable and doesn't have a default value. "
                                         "Null fields thus can't be inserted.");
        } else if (column.sqlType == QLatin1String("TEXT")) {
            const QString text = value->toString();
            const qsizetype length = text.size(); // UTF-16 code units
            if (column.minLength && length < *column.minLength)
                message = QStringLiteral("Must at least be %1 characters long.").arg(*column.minLength);
            else if (column.maxLength && length > *column.maxLength)
                message = QStringLiteral("Must at most be %1 characters long.").arg(*column.maxLength);
            else if (holdsTypedText(table) && column.name != QLatin1String("password") && !isPlainText(text))
                message =
                    QStringLiteral("Must not contain control characters or marks that turn the text around.");
        }
        if (!message.isEmpty())
            lines << column.field + QStringLiteral(": ") + message;
    }
    return lines;
}

void check(const TableInfo& table, const FieldValues& values, bool isInsert, const QString& companionText)
{
    const QStringList lines = failures(table, values, isInsert);
    if (lines.isEmpty())
        return;
    QString text =
        QStringLiteral("Sorry, ") + companionText + QStringLiteral(" cannot be used for that because: \n");
    for (const QString& line : lines)
        text += QStringLiteral("• ") + line + QLatin1Char('\n');
    throw ValidationError(text, lines);
}

} // namespace Validation
