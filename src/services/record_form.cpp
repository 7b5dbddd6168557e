#include "services/record_form.h"

#include "util/formatting.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

bool isEmptyEntry(const ColumnInfo& column, const QVariant& entry)
{
    if (column.editor == EditorRule::Pick || column.editor == EditorRule::Date)
        return entry.isNull();
    return entry.toString().isEmpty();
}

} // namespace

FormEntries::FormEntries(const TableInfo& table)
    : m_table(&table), m_fields(fields(table)), m_entries(table.columns.size())
{
    for (int column : std::as_const(m_fields)) {
        const ColumnInfo& c = table.columns[column];
        if (c.byDefault == ColumnDefault::Initial)
            setStored(column, c.initial);
        else if (c.editor != EditorRule::Pick && c.editor != EditorRule::Date)
            m_entries[column] = QString();
    }
}

QList<int> FormEntries::fields(const TableInfo& table)
{
    QList<int> out;
    for (int i = 0; i < table.columns.size(); ++i)
        if (table.columns[i].editor != EditorRule::None)
            out << i;
    std::stable_sort(out.begin(), out.end(), [&](int a, int b) {
        const ColumnInfo& x = table.columns[a];
        const ColumnInfo& y = table.columns[b];
        return std::pair(x.formRow, x.place) < std::pair(y.formRow, y.place);
    });
    return out;
}

void FormEntries::setStored(int column, const QVariant& value)
{
    const ColumnInfo& c = m_table->columns[column];
    switch (c.editor) {
    case EditorRule::Pick:
    case EditorRule::Date:
        m_entries[column] = value;
        return;
    case EditorRule::WholeNumber:
        m_entries[column] = value.isNull() ? QString() : QString::number(value.toLongLong());
        return;
    case EditorRule::Money:
    case EditorRule::Percent:
        m_entries[column] = value.isNull() ? QString() : Fmt::shortestDouble(value.toDouble());
        return;
    case EditorRule::None:
    case EditorRule::Line:
    case EditorRule::Choice:
        break;
    }
    m_entries[column] = value.isNull() ? QString() : value.toString();
}

bool FormEntries::isWholeNumberEntry(const QString& text)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(wholeNumberPattern()));
    return pattern.match(text).hasMatch();
}

std::optional<qint64> FormEntries::readInteger(const QString& text)
{
    return Fmt::readWhole(text);
}

std::optional<double> FormEntries::readDecimal(const QString& text)
{
    return Fmt::readDecimal(text);
}

QList<FormEntries::Message> FormEntries::fieldMessages() const
{
    QList<Message> messages;
    for (int column : m_fields) {
        const ColumnInfo& c = m_table->columns[column];
        if (c.required && c.editor != EditorRule::Date && isEmptyEntry(c, m_entries[column]))
            messages.append({column, c.missing});
    }
    return messages;
}

QList<FormEntries::Message> FormEntries::numberMessages() const
{
    QList<Message> messages;
    for (int column : m_fields) {
        const ColumnInfo& c = m_table->columns[column];
        const QString entry = text(column);
        if (entry.isEmpty())
            continue;
        if (c.editor == EditorRule::WholeNumber && !readInteger(entry)) {
            messages.append({column, Fmt::unreadableNumber});
        } else if (c.editor == EditorRule::Money) {
            if (const auto value = readDecimal(entry); !value)
                messages.append({column, Fmt::unreadableNumber});
            else if (*value < 0)
                messages.append({column, QStringLiteral("The price cannot be negative")});
        } else if (c.editor == EditorRule::Percent && !readDecimal(entry)) {
            messages.append({column, Fmt::unreadableNumber});
        }
    }
    return messages;
}

QList<FormEntries::Message> FormEntries::unpickedMessages() const
{
    QList<Message> messages;
    for (int column : m_fields) {
        const ColumnInfo& c = m_table->columns[column];
        if (c.required && c.editor == EditorRule::Date && m_entries[column].isNull())
            messages.append({column, c.missing});
    }
    return messages;
}

std::variant<FormEntries::FieldErrors, FormEntries::Unpicked, FieldValues> FormEntries::checkValues() const
{
    if (auto messages = fieldMessages() + numberMessages(); !messages.isEmpty())
        return FieldErrors{messages};
    if (const auto unpicked = unpickedMessages(); !unpicked.isEmpty())
        return Unpicked{unpicked.first()};

    FieldValues values(m_table->columns.size());
    for (int column : m_fields) {
        const ColumnInfo& c = m_table->columns[column];
        const QVariant& entry = m_entries[column];
        if (isEmptyEntry(c, entry) && (c.byDefault == ColumnDefault::Initial || c.nullable)) {
            // What the column holds when nothing is entered: its default, else NULL.
            values[column] = c.byDefault == ColumnDefault::Initial ? c.initial : QVariant();
            continue;
        }
        // An empty number, pick or day of a column with neither a default nor NULL stays absent
        // (a required one was refused above).
        if (isEmptyEntry(c, entry) && c.editor != EditorRule::Line && c.editor != EditorRule::Choice)
            continue;
        switch (c.editor) {
        case EditorRule::WholeNumber:
            values[column] = QVariant(readInteger(entry.toString()).value_or(0));
            break;
        case EditorRule::Money:
        case EditorRule::Percent:
            values[column] = QVariant(readDecimal(entry.toString()).value_or(0));
            break;
        case EditorRule::Pick:
            values[column] = QVariant(entry.toLongLong());
            break;
        case EditorRule::Date:
            values[column] = QVariant(entry.toDateTime());
            break;
        case EditorRule::None:
        case EditorRule::Line:
        case EditorRule::Choice:
            values[column] = QVariant(entry.toString());
            break;
        }
    }
    return values;
}
