#pragma once

#include <QString>

// The field checks of the account dialogs, the users table's length rules among them. Each gives the
// message to show beneath the field, or an empty text when the value passes. Values are checked exactly as
// typed (nothing is trimmed) and lengths count UTF-16 code units.
namespace UserForm {

QString checkUsername(const QString& text);
QString checkPassword(const QString& text);
QString checkConfirmation(const QString& text, const QString& password);
QString checkFullName(const QString& text);
QString checkEmail(const QString& text);
QString checkPhone(const QString& text);

// The whole text is: one or more ASCII letters, digits, underscores, hyphens or dots; "@"; one or
// more groups of letters, digits, underscores and hyphens each closed by a dot; a last group of
// 2 to 4 of those characters. Case-sensitive; a blank or a line break anywhere fails.
bool isValidEmail(const QString& text);

} // namespace UserForm
