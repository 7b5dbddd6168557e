#pragma once

#include "util/app_error.h"

#include <QStringList>

// A database operation that failed; the text says why.
class DatabaseError : public AppError {
public:
    explicit DatabaseError(const QString& text, int sqliteCode = 0) : AppError(text), m_sqliteCode(sqliteCode)
    {
    }
    // SQLite's extended result code when SQLite reported the error, else 0.
    int sqliteCode() const { return m_sqliteCode; }

private:
    int m_sqliteCode = 0;
};

// A partial record refused by the validation layer; nothing was written. Its text holds the
// record's textual form; a screen shows only the refused fields ("Not stored: Name: Must at most be
// 200 characters long.").
class ValidationError final : public DatabaseError {
public:
    ValidationError(const QString& text, const QStringList& fieldLines)
        : DatabaseError(text), m_fieldLines(fieldLines)
    {
    }
    QString displayText() const override;

private:
    QStringList m_fieldLines; // "field: message"
};

// The connection to the server was lost while a COMMIT (or a write of its own) was on the way: it
// may have been done or not. Whoever wrote asks the server before saying either (a sale looks for
// its receipt number), and a retry of the same write finds what was done.
class OutcomeUnknown final : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// A file refused as a backup; the text is a whole sentence for the person who chose it.
class BackupRefused final : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// A write refused because the screen is locked: nothing was stored. Whatever was open stays, and
// is done again once the screen is unlocked.
class SessionLocked final : public DatabaseError {
public:
    SessionLocked() : DatabaseError(QStringLiteral("The screen is locked: nothing was stored")) {}
};

// A database made by a later release of the application: this one never writes it. It opens
// read-only, and a restore or a move to a server refuses it, all with this one sentence.
class NewerSchema final : public DatabaseError {
public:
    NewerSchema() : DatabaseError(sentence()) {}
    static QString sentence()
    {
        return QStringLiteral("This database was made by a newer version of Quorvel Pharmacy");
    }
};

// A sale refused because a line asks for more units than the batch holds; nothing was stored. The
// text is shown as it is, and the cart stays for the quantity to be mended.
class NotEnoughStock final : public DatabaseError {
public:
    NotEnoughStock(const QString& drugName, qint64 unitsLeft)
        : DatabaseError(QStringLiteral("Not enough stock for %1 (%2 left)").arg(drugName).arg(unitsLeft))
    {
    }
};
