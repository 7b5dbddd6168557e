#pragma once

#include "documents/text_table.h"

#include "util/palette.h"
#include <QColor>
#include <QFont>
#include <QList>
#include <QRawFont>
#include <QString>
#include <QStringList>
#include <memory>

class PageCanvas;
class PageMetrics;
class WorkProgress;

// A bordered text table that can be split across pages: the document decides where each page's
// slice of rows goes and the table paints the heading row and the slice there. Cells that do not
// fit their column wrap onto more lines, so nothing is ever cut off.
//
// Built for long reports: rows are painted directly with QPainter (no QTextDocument), plain
// Latin text is measured and drawn as glyph runs without going through the text shaper (half
// the cost of a 100,000-row report), and wrapping happens only for the cells that need it. The
// layout keeps a few numbers per cell, not the cells' shapes, and any slice of rows can be
// painted on its own, in any order and on any thread (one at a time).
class PagedTable final {
public:
    struct Column {
        QString title;
        Qt::Alignment alignment = Qt::AlignLeft;
        // Share of the table width. When every column has weight 0 the widths follow the content.
        double weight = 0;
    };
    struct Style {
        QFont headerFont;
        QFont cellFont;
        double paddingPt = 4;
        double borderWidthPt = 0.5;
        QColor borderColor = QColor::fromRgb(Palette::ruleGrey);
        QColor headerBackground = QColor::fromRgb(Palette::border);
    };

    PagedTable(QList<Column> columns, std::shared_ptr<const TextTable> rows, Style style);

    // Fixes column widths and row heights for the metrics' resolution and the given table width.
    // Reports rows measured to the progress (twice over: widths, then heights) and stops when it
    // is cancelled.
    void layout(const PageMetrics& metrics, double width, WorkProgress* progress = nullptr);

    int rowCount() const { return int(m_rows->rowCount()); }
    double headerHeight() const { return m_headerHeight; }
    double rowHeight(int row) const { return m_rowHeights[row]; }
    // How many rows from `first` fit below the heading row in `available` device pixels (the
    // heading row included). At least one, so that a row taller than a page still gets printed.
    int rowsThatFit(int first, double available) const;

    // Paints the heading row at y, then rows [first, last) below it; gives the bottom edge.
    double paint(PageCanvas& canvas, double x, double y, int first, int last) const;

private:
    QString cell(int row, int column) const;
    // Glyphs and their kerned advances for text that needs no shaping; false for anything else.
    bool plainGlyphs(const QString& text, QList<quint32>& glyphs, QList<QPointF>& advances) const;
    bool needsWrap(int row, int column) const;
    void paintCell(PageCanvas& canvas, const QString& text, const QFont& font, double ascent, int column,
                   double x, double y, double advance, bool wrap, bool cellText) const;

    QList<Column> m_columns;
    QRawFont m_cellGlyphs; // the cell font at the device's resolution
    std::shared_ptr<const TextTable> m_rows;
    Style m_style;

    // Filled by layout(), in device pixels.
    double m_padding = 0;
    double m_lineHeight = 0;
    double m_ascent = 0;
    QList<double> m_widths;
    QList<double> m_headerAdvance;
    QList<float> m_advance; // per cell, row-major; -1 when the cell must wrap
    QList<double> m_rowHeights;
    double m_headerHeight = 0;
    double m_headerLineHeight = 0;
    double m_headerAscent = 0;
};
