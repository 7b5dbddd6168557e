#pragma once

#include <QString>
#include <stdexcept>

// Errors travel as exceptions carrying the text that screens show after their own prefix.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& text, int sqliteCode = 0)
        : std::runtime_error(text.toStdString()), m_text(text), m_sqliteCode(sqliteCode)
    {
    }
    const QString& text() const { return m_text; }
    // SQLite's extended result code when SQLite reported the error, else 0.
    int sqliteCode() const { return m_sqliteCode; }

private:
    QString m_text;
    int m_sqliteCode = 0;
};

// A partial record refused by the validation layer; nothing was written.
class ValidationError final : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// A file refused as a backup; the text is a whole sentence for the person who chose it.
class BackupRefused final : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// The text of any exception, for messages and console lines.
inline QString errorText(const std::exception& e)
{
    if (auto* db = dynamic_cast<const DatabaseError*>(&e))
        return db->text();
    return QString::fromStdString(e.what());
}
