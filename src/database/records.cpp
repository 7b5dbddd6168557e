#include "database/records.h"

#include "util/formatting.h"

QUORVEL_RECORD_FUNCTIONS(User, UsersCompanion, "users", QUORVEL_USER_FIELDS)
QUORVEL_RECORD_FUNCTIONS(DrugCategory, DrugCategoriesCompanion, "drug_categories",
                         QUORVEL_DRUG_CATEGORY_FIELDS)
QUORVEL_RECORD_FUNCTIONS(Drug, DrugsCompanion, "drugs", QUORVEL_DRUG_FIELDS)
QUORVEL_RECORD_FUNCTIONS(Sale, SalesCompanion, "sales", QUORVEL_SALE_FIELDS)
QUORVEL_RECORD_FUNCTIONS(SaleItem, SaleItemsCompanion, "sale_items", QUORVEL_SALE_ITEM_FIELDS)
QUORVEL_RECORD_FUNCTIONS(StockMovement, StockMovementsCompanion, "stock_movements",
                         QUORVEL_STOCK_MOVEMENT_FIELDS)
QUORVEL_RECORD_FUNCTIONS(ActivityLog, ActivityLogsCompanion, "activity_logs", QUORVEL_ACTIVITY_LOG_FIELDS)
QUORVEL_RECORD_FUNCTIONS(Setting, SettingsCompanion, "settings", QUORVEL_SETTING_FIELDS)

// ---- partial records ----

namespace {

QString displayValue(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("null");
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
        return Fmt::shortestDouble(value.toDouble());
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    default:
        return value.toString();
    }
}

// A message quotes at most this much of a value: enough to recognise it, never a whole document.
constexpr qsizetype quotedLength = 80;

QString quoted(const QString& text)
{
    if (text.size() <= quotedLength)
        return text;
    qsizetype cut = quotedLength;
    if (text.at(cut - 1).isHighSurrogate())
        --cut; // never half a character
    return text.left(cut) + QStringLiteral("… (%1 characters)").arg(text.size());
}

} // namespace

namespace Companion {

ColumnValues toColumns(const TableInfo& table, const FieldValues& values)
{
    ColumnValues out;
    for (int i = 0; i < values.size(); ++i)
        if (values[i])
            out.append({table.columns[i].name, *values[i]});
    return out;
}

QString toString(const QString& name, const TableInfo& table, const FieldValues& values)
{
    QStringList parts;
    for (int i = 0; i < values.size(); ++i) {
        const ColumnInfo& column = table.columns[i];
        QString shown;
        if (!values[i])
            shown = QStringLiteral("Value.absent()");
        else if (column.name == QLatin1String("password"))
            shown = QStringLiteral("Value(***)");
        else
            shown = QStringLiteral("Value(") + quoted(displayValue(*values[i])) + QLatin1Char(')');
        parts << column.field + QStringLiteral(": ") + shown;
    }
    return name + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace Companion
