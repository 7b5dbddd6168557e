#pragma once

#include "platform/print_service.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// The tabular report of the PDF export: a title, one line under it (the period or the
// generation time), then a table with a bold heading row and one text row per record, flowing
// over as many A4 pages as it needs. The heading row is repeated on every page, and a report of
// more than one page carries "Page n of m" at the foot of each page.
class TableReportDocument final : public PrintableDocument {
public:
    TableReportDocument(QString title, QString line, QStringList header, QList<QStringList> rows);

    // Numbers read better aligned to the right; every column is left-aligned unless set here.
    void setColumnAlignment(int column, Qt::Alignment alignment);
    // Tables of many columns (movements with their reasons and users) read better across a
    // landscape page than wrapped letter by letter in a portrait one.
    void setLandscape(bool landscape) { m_landscape = landscape; }

    QPageLayout pageLayout() const override;

    const QString& title() const { return m_title; }
    const QString& line() const { return m_line; }
    const QStringList& header() const { return m_header; }
    const QList<QStringList>& rows() const { return *m_rows; }

    void paint(QPagedPaintDevice& device) const override;

private:
    QString m_title;
    QString m_line;
    QStringList m_header;
    QList<Qt::Alignment> m_alignments;
    std::shared_ptr<const QList<QStringList>> m_rows;
    bool m_landscape = false;
};
