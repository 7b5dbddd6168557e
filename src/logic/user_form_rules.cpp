#include "logic/user_form_rules.h"

#include "database/schema.h"

#include <QRegularExpression>

namespace UserForm {
namespace {

// The length rule the users table holds for the column, as a sentence about `what`, or an empty
// text when the value keeps it. Checked here so that the store never has to refuse it.
QString lengthCheck(const QString& text, const char* column, const char* what)
{
    const ColumnInfo* info = Schema::users().column(QLatin1String(column));
    if (!info)
        return {};
    if (info->minLength && text.size() < *info->minLength)
        return QStringLiteral("%1 must be at least %2 characters")
            .arg(QLatin1String(what))
            .arg(*info->minLength);
    if (info->maxLength && text.size() > *info->maxLength)
        return QStringLiteral("%1 must be at most %2 characters")
            .arg(QLatin1String(what))
            .arg(*info->maxLength);
    return {};
}

} // namespace

QString checkUsername(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("Please enter username");
    return lengthCheck(text, "username", "Username");
}

QString checkPassword(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("Please enter password");
    if (text.size() < 6)
        return QStringLiteral("Password must be at least 6 characters");
    return {};
}

QString checkConfirmation(const QString& text, const QString& password)
{
    if (text.isEmpty())
        return QStringLiteral("Please confirm password");
    if (text != password)
        return QStringLiteral("Passwords do not match");
    return {};
}

QString checkFullName(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("Please enter full name");
    return lengthCheck(text, "full_name", "Full name");
}

QString checkEmail(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("Please enter email");
    if (!isValidEmail(text))
        return QStringLiteral("Please enter a valid email");
    return lengthCheck(text, "email", "Email");
}

QString checkPhone(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("Please enter phone number");
    return lengthCheck(text, "phone", "Phone number");
}

bool isValidEmail(const QString& text)
{
    // Word characters are spelled out as ASCII: \w would also take non-ASCII letters and digits.
    // anchoredPattern ends at the very end of the text, where "$" would also accept a final line break.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("[A-Za-z0-9_.-]+@([A-Za-z0-9_-]+\\.)+[A-Za-z0-9_-]{2,4}")));
    return pattern.match(text).hasMatch();
}

} // namespace UserForm
