#include "views/users/user_form_rules.h"

#include <QRegularExpression>

namespace UserForm {

QString checkUsername(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("Please enter username");
    if (text.size() < 3)
        return QStringLiteral("Username must be at least 3 characters");
    return {};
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
    return {};
}

QString checkEmail(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("Please enter email");
    if (!isValidEmail(text))
        return QStringLiteral("Please enter a valid email");
    return {};
}

QString checkPhone(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("Please enter phone number");
    return {};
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
