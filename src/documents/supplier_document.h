#pragma once

#include "documents/printable_document.h"
#include "documents/report_letterhead.h"

#include <QList>
#include <QString>
#include <QStringList>

// A document the pharmacy sends a supplier: a purchase order or a return note. The pharmacy's
// letterhead, the title and number, the supplier's block beside the document's details, a table
// of lines flowing over as many A4 pages as it needs (its heading repeated, a totals line at its
// end), then the notes and the signature lines, and "Page n of m" with the number at every foot.
class SupplierDocument final : public PrintableDocument {
public:
    struct Content {
        ReportLetterhead letterhead;
        QString title;             // "PURCHASE ORDER"
        QString number;            // "PO-00012"
        QStringList supplierLines; // the first is the supplier's name
        QStringList detailLines;   // "Date: 04/01/2026", ...
        QStringList header;
        QList<double> columnWeights; // shares of the width, one per column
        QList<int> rightAligned;     // columns of figures
        QList<QStringList> rows;
        QStringList totals; // one text per column; empty: no totals line
        QStringList notes;
        QStringList signatures; // one signature line each: "Ordered by", "Received by"

        bool operator==(const Content&) const = default;
    };

    explicit SupplierDocument(Content content) : m_content(std::move(content)) {}

    const Content& content() const { return m_content; }
    // The job name and the PDF's file name without ".pdf": the number ("PO-00012").
    QString jobName() const { return m_content.number; }

    std::unique_ptr<DocumentPages> layOut(const PageMetrics& metrics,
                                          WorkProgress* progress = nullptr) const override;

private:
    Content m_content;
};
