#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

// Reads finished documents back the way a user's programs would: PDFs through poppler's
// pdftotext/pdfinfo, workbooks through openpyxl (Debian's /usr/bin/python3).
namespace Readers {

// The text of the PDF as `pdftotext -layout` gives it; pages are separated by form feeds.
QString pdfText(const QByteArray& pdf);
int pdfPageCount(const QByteArray& pdf);
// The first page's size in points, from pdfinfo.
QSizeF pdfPageSize(const QByteArray& pdf);
// Where the word first stands on the first page, in points from the page's top left (pdftotext
// -bbox); a null rectangle when it is not there.
QRectF pdfWordBox(const QByteArray& pdf, const QString& word);
// Renders the pages to PNG files "<prefix>-N.png" (for looking at a document while working on it).
void pdfToPng(const QByteArray& pdf, const QString& prefix, int dpi = 60);

// The texts of the QR codes on the PDF's pages, as zbarimg (Debian's zbar-tools) reads them off the
// pages rendered at `dpi`, as a phone's camera would read the printed receipt.
QStringList qrCodes(const QByteArray& pdf, int dpi = 150);
// The barcodes a scanner reads off the PDF's first page (printed at 300 dpi, read with zbar).
QStringList barcodesIn(const QByteArray& pdf);

// True when each needle is found after the previous one.
bool inOrder(const QString& text, const QStringList& needles, QString* missing = nullptr);

struct XlsxCellValue {
    QString type;     // openpyxl's Python type name: "str", "int", "float", "NoneType"
    QString dataType; // openpyxl's data_type: "s" text, "n" number, "f" formula ...
    QVariant value;
};
struct XlsxSheet {
    QString name;
    QList<QList<XlsxCellValue>> rows; // rows holding at least one value, in order
};
// Every sheet of the workbook, in workbook order. Fails the calling test through the returned
// error text when openpyxl cannot read the file.
QList<XlsxSheet> readXlsx(const QString& path, QString* error = nullptr);
QList<XlsxSheet> readXlsx(const QByteArray& bytes, QString* error = nullptr);

} // namespace Readers
