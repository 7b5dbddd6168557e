#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

class PreferenceStore;

// Receipts of stored sales that did not print, noted by receipt number, so that the sales history
// says so and a copy is printed from there; a copy that prints clears the note. Kept in this
// till's preference store, outside the database file (whose tables change only through its
// versioned steps): the note is for the counter whose printer failed.
class UnprintedReceipts final {
public:
    struct Note {
        QDateTime at;
        QString reason;
    };

    explicit UnprintedReceipts(PreferenceStore& store) : m_store(store) {}

    void note(const QString& receiptNumber, const QString& reason, const QDateTime& at);
    void clear(const QString& receiptNumber);
    std::optional<Note> noteFor(const QString& receiptNumber) const;

private:
    PreferenceStore& m_store;
};
