#pragma once

#include "documents/spreadsheet_reader.h"

// The most a catalogue file may hold. Past them a file is refused with a sentence that names the
// limit, so that a broken or hostile file (a cell in the sheet's last column, a text table of
// millions of entries, a field that never ends) ends in a message, never in all the memory: what a
// reader keeps stays within about a hundred MiB whatever the file holds.
class ImportLimits final {
public:
    static constexpr int columns = 200;
    static constexpr qint64 rows = 100'000;
    static constexpr qint64 cells = 2'000'000;
    static constexpr qsizetype cellCharacters = 1'000'000;
    static constexpr qint64 characters = 24'000'000; // the text of every cell together
    static constexpr qint64 sharedTexts = 1'000'000; // a workbook's table of texts
    static constexpr qint64 sharedCharacters = 16'000'000;

    // "sheet" for a workbook, "file" for CSV: the word of the refusals.
    explicit ImportLimits(const char* whole) : m_whole(QString::fromLatin1(whole)) {}

    // Whether a cell at the zero-based column is kept: an empty one past the last column read is
    // left out, a filled one there refuses the file (ImportError).
    bool keeps(int column, const SheetCell& cell, qint64 rowNumber) const;
    // Counts the row about to be given out (empty rows count for nothing); throws ImportError once
    // the file holds more than the limits allow.
    void count(const SheetRow& row);
    // Refusals of what a reader finds before it has a row.
    static void checkCellLength(qsizetype length, qint64 rowNumber);

private:
    QString m_whole;
    qint64 m_rows = 0;
    qint64 m_cells = 0;
    qint64 m_characters = 0;
};
