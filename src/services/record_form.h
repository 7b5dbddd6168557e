#pragma once

#include "database/records.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>
#include <type_traits>
#include <variant>

// The entries of a record's editor as people typed or picked them, and the rules of the record's
// description (schema.h: EditorRule, required, missing, defaults) that turn them into the record's
// values. No widget in here: the drug editor fills these entries and shows what the checks say;
// the catalogue import fills them from a file's cells.
//
// Every field with an editor rule has one entry: a text for Line, WholeNumber, Money and
// Choice (an entry counts as empty only when it holds no characters at all); the picked row's
// id, or null, for Pick; the day, or null, for Date.
class FormEntries {
public:
    struct Message {
        int column = -1;
        QString text;

        Message() = default;
        Message(int field, QString message) : column(field), text(std::move(message)) {}
        template <class E>
        requires std::is_enum_v<E> Message(E field, QString message) : Message(int(field), std::move(message))
        {
        }
        bool operator==(const Message&) const = default;
    };
    // The outcomes of a save that stores nothing, in the order they are tried.
    struct FieldErrors {
        QList<Message> messages;
    };
    struct Unpicked { // a required day never picked: asked for once every field passes
        Message message;
    };

    // The entries of a new record: empty, or the column's default where it has a constant one.
    explicit FormEntries(const TableInfo& table);

    const TableInfo& table() const { return *m_table; }
    // The entered columns in the editor's order: by form row, then by place.
    const QList<int>& fields() const { return m_fields; }
    static QList<int> fields(const TableInfo& table);

    const QVariant& entry(int column) const { return m_entries[column]; }
    QString text(int column) const { return m_entries[column].toString(); }
    void setEntry(int column, const QVariant& entry) { m_entries[column] = entry; }
    // The entry that shows a stored value: numbers as written (prices as the shortest round-trip
    // decimal with a fractional part, 1500 -> "1500.0"), an empty text for NULL.
    void setStored(int column, const QVariant& value);

    // Required entries left empty, with the field's own message ("Please enter drug name").
    QList<Message> fieldMessages() const;
    // Numbers that cannot be read ("Enter a number, e.g. 12500") and negative prices.
    QList<Message> numberMessages() const;
    // Required days never picked ("Please select expiry date").
    QList<Message> unpickedMessages() const;
    // The whole save decision: the field and number checks, then the days; then every entered
    // field present, texts exactly as typed, an empty entry stored as the column's default or as
    // NULL where it has one.
    std::variant<FieldErrors, Unpicked, FieldValues> checkValues() const;

    // What a WholeNumber entry accepts: digits and thousands separators only, so no negative or
    // fractional stock.
    static QString wholeNumberPattern() { return QStringLiteral("[0-9,]*"); }
    static bool isWholeNumberEntry(const QString& text);
    // Number readers of the form (Fmt::readWhole, Fmt::readDecimal); std::nullopt when the text
    // cannot be read.
    static std::optional<qint64> readInteger(const QString& text);
    static std::optional<double> readDecimal(const QString& text);

private:
    const TableInfo* m_table;
    QList<int> m_fields;
    QVariantList m_entries; // one per column of the table; the entered ones are used
};

// The entries of one kind of record, with its columns by name and its partial record as the
// outcome of a save.
template <class Record> class RecordForm final : public FormEntries {
public:
    using Column = typename Record::Column;
    using Outcome = std::variant<FieldErrors, Unpicked, typename Record::Companion>;

    RecordForm() : FormEntries(Record::table()) {}
    // Entries of this record's table, as a generic editor hands them back.
    explicit RecordForm(const FormEntries& entries) : FormEntries(entries) {}
    // The add-mode entries, or the entries of a stored record.
    static RecordForm forAdd() { return {}; }
    static RecordForm of(const Record& record)
    {
        RecordForm form;
        for (int column : form.fields())
            form.setStored(column, record.fieldValue(column));
        return form;
    }

    using FormEntries::entry;
    using FormEntries::setEntry;
    using FormEntries::text;
    const QVariant& entry(Column column) const { return entry(int(column)); }
    QString text(Column column) const { return text(int(column)); }
    void setEntry(Column column, const QVariant& value) { setEntry(int(column), value); }

    Outcome check() const
    {
        auto outcome = checkValues();
        if (auto* errors = std::get_if<FieldErrors>(&outcome))
            return std::move(*errors);
        if (auto* unpicked = std::get_if<Unpicked>(&outcome))
            return std::move(*unpicked);
        return Record::Companion::fromValues(std::get<FieldValues>(outcome));
    }
};

using DrugForm = RecordForm<Drug>;
