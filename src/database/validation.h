#pragma once

#include "database/records.h"

#include <QStringList>

// The checks made before every insert and update of a partial record.
namespace Validation {

// No control character (NUL, escape; tabs and line breaks are allowed) and no mark that reverses
// the text's direction: what every typed name, number and note must be to be stored.
bool isPlainText(const QString& text);

// One line per refused field, "field: message" (for example "name: Must at least be 2 characters
// long."); empty when the values pass.
QStringList failures(const TableInfo& table, const FieldValues& values, bool isInsert);

template <class Companion> QStringList failures(const Companion& c, bool isInsert)
{
    return failures(Companion::table(), c.values(), isInsert);
}

// Throws ValidationError with the full text when any present field (or, on insert, any missing
// required field) is refused. companionText is the partial record's textual form.
void check(const TableInfo& table, const FieldValues& values, bool isInsert, const QString& companionText);

template <class Companion> void check(const Companion& c, bool isInsert)
{
    check(Companion::table(), c.values(), isInsert, c.toString());
}

} // namespace Validation
