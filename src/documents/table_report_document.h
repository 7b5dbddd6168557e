#pragma once

#include "documents/printable_document.h"
#include "documents/report_letterhead.h"
#include "documents/text_table.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// The tabular report of the PDF export: the pharmacy's name and address, a title, one line under
// it (the period or the generation time), then a table with a bold heading row, one text row per
// record and, where the report has them, a bold totals line at its end, flowing over as many A4
// pages as it needs. The heading row is repeated on every page, and every page carries
// "Page n of m" at its foot (the pages are counted when the report is laid out, so painting any
// one page costs no more than that page). Reports of hundreds of thousands of rows are laid out
// with a few numbers per row and painted page by page.
class TableReportDocument final : public PrintableDocument {
public:
    TableReportDocument(QString title, QString line, QStringList header, QList<QStringList> rows);
    TableReportDocument(QString title, QString line, QStringList header,
                        std::shared_ptr<const TextTable> rows);

    // Numbers read better aligned to the right; every column is left-aligned unless set here.
    void setColumnAlignment(int column, Qt::Alignment alignment);
    // Tables of many columns (movements with their reasons and users) read better across a
    // landscape page than wrapped letter by letter in a portrait one.
    void setLandscape(bool landscape) { m_landscape = landscape; }
    void setLetterhead(ReportLetterhead letterhead) { m_letterhead = std::move(letterhead); }
    // One text per column ("Total", "", "UGX 12,500"); none by default.
    void setTotals(QStringList totals) { m_totals = std::move(totals); }
    const ReportLetterhead& letterhead() const { return m_letterhead; }
    const QStringList& totals() const { return m_totals; }

    QPageLayout pageLayout() const override;

    const QString& title() const { return m_title; }
    const QString& line() const { return m_line; }
    const QStringList& header() const { return m_header; }
    const TextTable& rows() const { return *m_rows; }

    std::unique_ptr<DocumentPages> layOut(const PageMetrics& metrics,
                                          WorkProgress* progress = nullptr) const override;

private:
    QString m_title;
    QString m_line;
    QStringList m_header;
    QList<Qt::Alignment> m_alignments;
    std::shared_ptr<const TextTable> m_rows;
    bool m_landscape = false;
    ReportLetterhead m_letterhead;
    QStringList m_totals;
};
