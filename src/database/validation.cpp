#include "database/validation.h"

#include "database/database_error.h"

namespace Validation {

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
            const qsizetype length = value->toString().size(); // UTF-16 code units
            if (column.minLength && length < *column.minLength)
                message = QStringLiteral("Must at least be %1 characters long.").arg(*column.minLength);
            else if (column.maxLength && length > *column.maxLength)
                message = QStringLiteral("Must at most be %1 characters long.").arg(*column.maxLength);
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
    throw ValidationError(text);
}

} // namespace Validation
