#pragma once

#include <QList>
#include <QPageSize>
#include <QSizeF>
#include <QString>

// The paper sizes a printer's driver offers: the sizes it lists, and whether (and within which
// bounds) it takes a page of any size.
struct PrinterPapers {
    QList<QPageSize> listed;
    bool acceptsCustom = false;
    QSizeF customMinMm; // the smallest and largest custom page, when the driver says
    QSizeF customMaxMm;
};

// The page a document of one size is printed on by one printer.
struct PaperChoice {
    enum class Kind {
        AsWanted, // the page as the document has it (the driver takes any size, or lists none)
        Listed,   // a size the driver lists: the same size, or the nearest roll of the same width
        Missing,  // the driver lists sizes, none of them of the document's width
    };
    Kind kind = Kind::AsWanted;
    QPageSize size; // the page to print on; the document's page when Missing

    // Chooses the paper: the listed size that equals the document's page; else the page itself when
    // the driver takes custom sizes; else, among the listed sizes of the same width, the shortest
    // that holds the page, or the tallest when none does (a receipt continues on the next piece of
    // roll, at full size, never scaled to fit). Sizes within a millimetre count as equal.
    static PaperChoice choose(const QPageSize& wanted, const PrinterPapers& papers);

    // "A4" for a named sheet, "80 mm" for a roll.
    static QString describeWidth(const QPageSize& page);
    // "This printer has no 80 mm paper".
    static QString missingText(const QPageSize& page);
};
