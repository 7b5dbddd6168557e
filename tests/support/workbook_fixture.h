#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Small XLSX files built from their XML parts, so that a test says exactly what the workbook
// holds: shared or inline strings, formulas with cached values, date styles, the 1904 system.
namespace WorkbookFixture {

struct Sheet {
    QString name;
    QString rowsXml; // the <row> elements of <sheetData>
};

struct Options {
    QList<Sheet> sheets;
    QStringList sharedStrings; // <si><t>..</t></si> each; raw XML when it starts with "<"
    QString customFormats;     // <numFmt .../> elements
    QStringList cellFormats{"<xf numFmtId=\"0\"/>"}; // the cellXfs, style index = position
    bool date1904 = false;
};

// The zip bytes of the workbook.
QByteArray build(const Options& options);
// Writes any parts given by name into a zip file (for broken workbooks).
QByteArray zip(const QMap<QString, QByteArray>& parts);
// Writes the bytes to a file in the folder and gives its path.
QString save(const QString& folder, const QString& name, const QByteArray& bytes);

} // namespace WorkbookFixture
