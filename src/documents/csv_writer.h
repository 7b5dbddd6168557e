#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// CSV files as spreadsheets open them: UTF-8 with a byte-order mark (so Excel reads the accents),
// every field quoted by libcsv (quotes doubled, line breaks and delimiters kept inside), rows
// ended by CRLF, "," between fields.
namespace CsvFile {

QByteArray bytes(const QStringList& header, const QList<QStringList>& rows);

// A spreadsheet opening a CSV file runs a field that starts with "=", "+", "-", "@", a tab or a
// carriage return as a formula ("=cmd|' /C calc'!A0"). Such a text is written with a leading
// apostrophe, which spreadsheets show as "this is text"; a text that already starts with an
// apostrophe gets one more, so that unguard() gives back exactly what was guarded.
QString guard(const QString& text);
// Undoes guard() for a text read back from a CSV file.
QString unguard(const QString& text);

} // namespace CsvFile
