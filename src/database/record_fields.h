#pragma once

#include "database/connection.h"
#include "database/schema.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QPair>
#include <QString>
#include <QVariant>
#include <optional>

// How a record is made from its field list. A record's fields are one X-macro, in column order:
//
//     #define QUORVEL_CATEGORY_FIELDS(F) (one entry per line, each line ending in a backslash)
//         F(qint64, id, 0, .name = "id", .constraint = "PRIMARY KEY AUTOINCREMENT")
//         F(QString, name, {}, .name = "name", .required = true, .maxLength = 100)
//         F(std::optional<QString>, description, {}, .name = "description")
//
// Each entry is F(C++ type, record field, initial value, the column's description as designated
// initializers of ColumnInfo). The type decides the column's SQL type and nullability (a
// std::optional may be NULL); the initial value is what a new record holds, and with
// `.byDefault = ColumnDefault::Initial` also the column's DEFAULT. The record struct holds
// QUORVEL_RECORD(...), the partial record QUORVEL_COMPANION(...), and one source file
// QUORVEL_RECORD_FUNCTIONS(...): the table descriptor, the row mapping by column, the partial
// record's values and the hash are all made from the list, so a field is added with one entry.

template <class T> using Field = std::optional<T>;

// Present column values of a partial record, in column order: (SQL column name, value).
using ColumnValues = QList<QPair<QString, QVariant>>;
// One entry per table column, in column order; std::nullopt marks an absent field, and a
// present null QVariant a NULL.
using FieldValues = QList<std::optional<QVariant>>;

namespace RecordFields {

// What each C++ field type means for its column: its kind, how a row gives it, and its value as
// a QVariant (null for an empty optional).
template <class T> struct Type;
template <> struct Type<qint64> {
    static constexpr ValueKind kind = ValueKind::Integer;
    static qint64 read(const Row& row, int field) { return row.integer(field); }
    static QVariant variant(qint64 value) { return value; }
    static qint64 of(const QVariant& value) { return value.toLongLong(); }
};
template <> struct Type<double> {
    static constexpr ValueKind kind = ValueKind::Money;
    static double read(const Row& row, int field) { return row.real(field); }
    static QVariant variant(double value) { return value; }
    static double of(const QVariant& value) { return value.toDouble(); }
};
template <> struct Type<bool> {
    static constexpr ValueKind kind = ValueKind::Flag;
    static bool read(const Row& row, int field) { return row.flag(field); }
    static QVariant variant(bool value) { return value; }
    static bool of(const QVariant& value) { return value.toBool(); }
};
template <> struct Type<QString> {
    static constexpr ValueKind kind = ValueKind::Text;
    static QString read(const Row& row, int field) { return row.text(field); }
    static QVariant variant(const QString& value) { return value; }
    static QString of(const QVariant& value) { return value.toString(); }
};
template <> struct Type<QDateTime> {
    static constexpr ValueKind kind = ValueKind::DateTime;
    static QDateTime read(const Row& row, int field) { return row.dateTime(field); }
    static QVariant variant(const QDateTime& value) { return value; }
    static QDateTime of(const QVariant& value) { return value.toDateTime(); }
};
template <class T> struct Type<std::optional<T>> {
    static constexpr ValueKind kind = Type<T>::kind;
    static constexpr bool nullable = true;
    static std::optional<T> read(const Row& row, int field)
    {
        return row.isNull(field) ? std::nullopt : std::optional<T>(Type<T>::read(row, field));
    }
    static QVariant variant(const std::optional<T>& value)
    {
        return value ? Type<T>::variant(*value) : QVariant();
    }
    static std::optional<T> of(const QVariant& value)
    {
        return value.isNull() ? std::nullopt : std::optional<T>(Type<T>::of(value));
    }
};
template <class T> constexpr bool isNullable()
{
    if constexpr (requires { Type<T>::nullable; })
        return Type<T>::nullable;
    else
        return false;
}

// The description an entry writes, completed with what its field's type and initial value say.
ColumnInfo complete(ColumnInfo column, const char* field, ValueKind kind, bool nullable,
                    const QVariant& initial);
template <class T> ColumnInfo column(const char* field, const T& initial, ColumnInfo description)
{
    return complete(std::move(description), field, Type<T>::kind, isNullable<T>(), Type<T>::variant(initial));
}

template <class T> std::optional<QVariant> partial(const Field<T>& field)
{
    return field ? std::optional(Type<T>::variant(*field)) : std::nullopt;
}
template <class T> Field<T> fromPartial(const std::optional<QVariant>& value)
{
    return value ? Field<T>(Type<T>::of(*value)) : std::nullopt;
}

template <class T> size_t hash(const T& value, size_t seed)
{
    return qHashMulti(seed, value);
}
template <class T> size_t hash(const std::optional<T>& value, size_t seed)
{
    return value ? qHashMulti(seed, *value) : qHashMulti(seed, 0x9e3779b9u);
}

} // namespace RecordFields

// Shared behaviour of all partial records, over their FieldValues.
namespace Companion {
ColumnValues toColumns(const TableInfo& table, const FieldValues& values);
// The textual form, e.g. UsersCompanion(id: Value.absent(), username: Value(admin), ...).
// The password is always masked.
QString toString(const QString& name, const TableInfo& table, const FieldValues& values);
} // namespace Companion

#define QUORVEL_RECORD_MEMBER(type, member, initial, ...) type member = initial;
#define QUORVEL_COMPANION_MEMBER(type, member, initial, ...) Field<type> member;
#define QUORVEL_COLUMN_ENUMERATOR(type, member, initial, ...) member,

// The members of a row record: one field per column, in column order, and
//   Record::Column, the columns by field name (Drug::Column::expiryDate);
//   table(), the table descriptor;
//   fromRow(), the record of a result row, read by column name (see Row);
//   fieldValue(), one field as a QVariant (null for an empty optional), for code that reads a record
//   through its description.
#define QUORVEL_RECORD(Record, PartialRecord, FIELDS)                                                        \
    FIELDS(QUORVEL_RECORD_MEMBER)                                                                            \
    enum class Column : int { FIELDS(QUORVEL_COLUMN_ENUMERATOR) };                                           \
    using Companion = PartialRecord;                                                                         \
    bool operator==(const Record&) const = default;                                                          \
    static const TableInfo& table();                                                                         \
    static Record fromRow(const Row& row);                                                                   \
    QVariant fieldValue(int column) const;                                                                   \
    QVariant fieldValue(Column column) const                                                                 \
    {                                                                                                        \
        return fieldValue(int(column));                                                                      \
    }

// The members of a partial record: one Field per column, in column order, and
//   values(), the fields as FieldValues; fromValues(), the partial record of such values;
//   of(), a record's every field present; toColumns() and toString().
#define QUORVEL_COMPANION(Record, PartialRecord, FIELDS)                                                     \
    FIELDS(QUORVEL_COMPANION_MEMBER)                                                                         \
    static const TableInfo& table()                                                                          \
    {                                                                                                        \
        return Record::table();                                                                              \
    }                                                                                                        \
    static QString companionName()                                                                           \
    {                                                                                                        \
        return QStringLiteral(#PartialRecord);                                                               \
    }                                                                                                        \
    FieldValues values() const;                                                                              \
    static PartialRecord fromValues(const FieldValues& values);                                              \
    static PartialRecord of(const Record& record);                                                           \
    ColumnValues toColumns() const                                                                           \
    {                                                                                                        \
        return Companion::toColumns(table(), values());                                                      \
    }                                                                                                        \
    QString toString() const                                                                                 \
    {                                                                                                        \
        return Companion::toString(companionName(), table(), values());                                      \
    }

#define QUORVEL_COLUMN_DESCRIPTION(type, member, initial, ...)                                               \
    RecordFields::column<type>(                                                                              \
        #member,                                                                                             \
        [] {                                                                                                 \
            type fieldInitial = initial;                                                                     \
            return fieldInitial;                                                                             \
        }(),                                                                                                 \
        ColumnInfo{__VA_ARGS__}),
#define QUORVEL_READ_FIELD(type, member, initial, ...)                                                       \
    record.member = RecordFields::Type<type>::read(row, i++);
#define QUORVEL_FIELD_READER(type, member, initial, ...)                                                     \
    [](const auto& r) { return RecordFields::Type<type>::variant(r.member); },
#define QUORVEL_HASH_FIELD(type, member, initial, ...) seed = RecordFields::hash(r.member, seed);
#define QUORVEL_PARTIAL_VALUE(type, member, initial, ...) RecordFields::partial<type>(member),
#define QUORVEL_PARTIAL_FROM(type, member, initial, ...)                                                     \
    partial.member = RecordFields::fromPartial<type>(i < values.size() ? values[i] : std::nullopt);          \
    ++i;
#define QUORVEL_PARTIAL_OF(type, member, initial, ...) partial.member = record.member;

// The functions of a record and its partial record, in one source file.
#define QUORVEL_RECORD_FUNCTIONS(Record, PartialRecord, tableName, FIELDS)                                   \
    const TableInfo& Record::table()                                                                         \
    {                                                                                                        \
        static const TableInfo t{QStringLiteral(tableName), {FIELDS(QUORVEL_COLUMN_DESCRIPTION)}};           \
        return t;                                                                                            \
    }                                                                                                        \
    Record Record::fromRow(const Row& row)                                                                   \
    {                                                                                                        \
        Record record;                                                                                       \
        int i = 0;                                                                                           \
        FIELDS(QUORVEL_READ_FIELD)                                                                           \
        return record;                                                                                       \
    }                                                                                                        \
    QVariant Record::fieldValue(int column) const                                                            \
    {                                                                                                        \
        using Reader = QVariant (*)(const Record&);                                                          \
        static const Reader readers[] = {FIELDS(QUORVEL_FIELD_READER)};                                      \
        return readers[column](*this);                                                                       \
    }                                                                                                        \
    size_t qHash(const Record& r, size_t seed)                                                               \
    {                                                                                                        \
        FIELDS(QUORVEL_HASH_FIELD)                                                                           \
        return seed;                                                                                         \
    }                                                                                                        \
    FieldValues PartialRecord::values() const                                                                \
    {                                                                                                        \
        return {FIELDS(QUORVEL_PARTIAL_VALUE)};                                                              \
    }                                                                                                        \
    PartialRecord PartialRecord::fromValues(const FieldValues& values)                                       \
    {                                                                                                        \
        PartialRecord partial;                                                                               \
        int i = 0;                                                                                           \
        FIELDS(QUORVEL_PARTIAL_FROM)                                                                         \
        return partial;                                                                                      \
    }                                                                                                        \
    PartialRecord PartialRecord::of(const Record& record)                                                    \
    {                                                                                                        \
        PartialRecord partial;                                                                               \
        FIELDS(QUORVEL_PARTIAL_OF)                                                                           \
        return partial;                                                                                      \
    }
