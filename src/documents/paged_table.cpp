#include "documents/paged_table.h"

#include "documents/page_canvas.h"
#include "documents/work_progress.h"

#include <QGlyphRun>
#include <QPagedPaintDevice>
#include <QPen>
#include <algorithm>
#include <numeric>

namespace {

// Characters drawn one glyph each, left to right, with nothing for a shaper to do: printable
// ASCII and Latin-1/Latin Extended letters. Anything else (other scripts, combining marks,
// controls) goes through the full text engine.
bool isPlainLatin(const QString& text)
{
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u > 0x24F)
            return false;
    }
    return true;
}

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// The widest word of a heading, so that a squeezed column never breaks its title mid-word.
double widestWord(const QFontMetricsF& fm, const QString& text)
{
    double widest = 0;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, fm.horizontalAdvance(word));
    return widest;
}

// Column widths from the content: columns narrower than an even share keep their natural width,
// the wide ones share the rest in proportion to their natural widths, never below their minimum.
QList<double> contentWidths(const QList<double>& natural, const QList<double>& minimum, double total)
{
    const int n = int(natural.size());
    const double sum = std::accumulate(natural.begin(), natural.end(), 0.0);
    QList<double> widths(n, 0.0);
    if (sum <= 0)
        return QList<double>(n, total / std::max(1, n));
    if (sum <= total) {
        for (int c = 0; c < n; ++c)
            widths[c] = natural[c] + (total - sum) * natural[c] / sum;
        return widths;
    }
    QList<bool> fixed(n, false);
    double remaining = total;
    int open = n;
    for (bool changed = true; changed && open > 0;) {
        changed = false;
        const double share = remaining / open;
        for (int c = 0; c < n; ++c) {
            if (!fixed[c] && natural[c] <= share) {
                fixed[c] = true;
                widths[c] = natural[c];
                remaining -= natural[c];
                --open;
                changed = true;
            }
        }
    }
    double openNatural = 0;
    for (int c = 0; c < n; ++c)
        if (!fixed[c])
            openNatural += natural[c];
    for (int c = 0; c < n; ++c)
        if (!fixed[c])
            widths[c] = std::max(minimum[c], remaining * natural[c] / openNatural);
    // Minimums may have pushed the sum over the total: take the excess from the widest columns.
    double excess = std::accumulate(widths.begin(), widths.end(), 0.0) - total;
    while (excess > 0.01) {
        const int widest = int(std::max_element(widths.begin(), widths.end()) - widths.begin());
        const double cut = std::min(excess, widths[widest] * 0.5);
        widths[widest] -= cut;
        excess -= cut;
    }
    return widths;
}

} // namespace

PagedTable::PagedTable(QList<Column> columns, std::shared_ptr<const TextTable> rows, Style style)
    : m_columns(std::move(columns)), m_rows(std::move(rows)), m_style(std::move(style))
{
    if (!m_rows)
        m_rows = std::make_shared<const TextTable>(int(m_columns.size()));
}

QString PagedTable::cell(int row, int column) const
{
    return m_rows->cell(row, column).toString();
}

bool PagedTable::plainGlyphs(const QString& text, QList<quint32>& glyphs, QList<QPointF>& advances) const
{
    if (!m_cellGlyphs.isValid() || !isPlainLatin(text))
        return false;
    glyphs = m_cellGlyphs.glyphIndexesForString(text);
    if (glyphs.size() != text.size() ||
        glyphs.contains(0u)) // a character the font lacks: let Qt find a fallback
        return false;
    advances = m_cellGlyphs.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
    return advances.size() == glyphs.size();
}

bool PagedTable::needsWrap(int row, int column) const
{
    return m_advance[qsizetype(row) * m_columns.size() + column] < 0;
}

void PagedTable::layout(const PageMetrics& canvas, double width, WorkProgress* progress)
{
    const int columns = int(m_columns.size());
    const int rows = rowCount();
    // Progress runs over both passes: natural widths first, then the row heights.
    const qint64 steps = 2 * qint64(rows);
    reportProgress(progress, 0, steps);
    m_padding = canvas.pt(m_style.paddingPt);
    const QFontMetricsF cellMetrics = canvas.metrics(m_style.cellFont);
    const QFontMetricsF headerMetrics = canvas.metrics(m_style.headerFont);
    m_lineHeight = cellMetrics.height();
    m_ascent = cellMetrics.ascent();
    m_headerLineHeight = headerMetrics.height();
    m_headerAscent = headerMetrics.ascent();
    m_cellGlyphs = QRawFont::fromFont(QFont(m_style.cellFont, canvas.device()));

    // Natural widths: one measurement per cell, kept for the right-aligned painting later.
    m_advance.resize(qsizetype(rows) * columns);
    QList<double> natural(columns, 0.0);
    QList<double> minimum(columns, 0.0);
    m_headerAdvance.resize(columns);
    for (int c = 0; c < columns; ++c) {
        m_headerAdvance[c] = headerMetrics.horizontalAdvance(m_columns[c].title);
        natural[c] = m_headerAdvance[c];
        minimum[c] = std::max(widestWord(headerMetrics, m_columns[c].title),
                              cellMetrics.horizontalAdvance(QStringLiteral("0000"))) +
                     2 * m_padding;
    }
    QList<quint32> glyphs;
    QList<QPointF> advances;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            double advance = 0;
            const QStringView view = m_rows->cell(r, c);
            if (!view.isEmpty()) {
                const QString text = view.toString();
                if (plainGlyphs(text, glyphs, advances)) {
                    for (const QPointF& step : advances)
                        advance += step.x();
                } else {
                    advance = cellMetrics.horizontalAdvance(text);
                }
            }
            m_advance[qsizetype(r) * columns + c] = float(advance);
            natural[c] = std::max(natural[c], advance);
        }
        if ((r & 1023) == 1023)
            reportProgress(progress, r + 1, steps);
    }
    m_totalsAdvance.fill(0, columns);
    for (int c = 0; c < columns && hasTotals(); ++c) {
        m_totalsAdvance[c] = headerMetrics.horizontalAdvance(m_totals.value(c));
        natural[c] = std::max(natural[c], m_totalsAdvance[c]);
    }
    // A hair of slack so that a column set to its natural width never wraps over rounding.
    const double slack = canvas.pt(0.5);
    for (double& w : natural)
        w += 2 * m_padding + slack;

    const double weightSum = std::accumulate(m_columns.begin(), m_columns.end(), 0.0,
                                             [](double s, const Column& col) { return s + col.weight; });
    if (weightSum > 0) {
        m_widths.resize(columns);
        for (int c = 0; c < columns; ++c)
            m_widths[c] = width * m_columns[c].weight / weightSum;
    } else {
        m_widths = contentWidths(natural, minimum, width);
    }

    // Heights: a single line unless a cell is wider than its column or holds a line break.
    m_headerHeight = m_headerLineHeight;
    for (int c = 0; c < columns; ++c) {
        const double inner = m_widths[c] - 2 * m_padding;
        if (m_headerAdvance[c] > inner || hasLineBreak(m_columns[c].title)) {
            m_headerAdvance[c] = -1;
            m_headerHeight =
                std::max(m_headerHeight, canvas.textHeight(m_columns[c].title, m_style.headerFont, inner));
        }
    }
    m_headerHeight += 2 * m_padding;
    m_totalsHeight = 0;
    if (hasTotals()) {
        m_totalsHeight = m_headerLineHeight;
        for (int c = 0; c < columns; ++c) {
            const double inner = m_widths[c] - 2 * m_padding;
            if (m_totalsAdvance[c] > inner || hasLineBreak(m_totals.value(c))) {
                m_totalsAdvance[c] = -1;
                m_totalsHeight =
                    std::max(m_totalsHeight, canvas.textHeight(m_totals.value(c), m_style.headerFont, inner));
            }
        }
        m_totalsHeight += 2 * m_padding;
    }

    m_rowHeights.resize(rows);
    for (int r = 0; r < rows; ++r) {
        double height = m_lineHeight;
        for (int c = 0; c < columns; ++c) {
            float& advance = m_advance[qsizetype(r) * columns + c];
            const double inner = m_widths[c] - 2 * m_padding;
            const QStringView text = m_rows->cell(r, c);
            if (advance > inner || (advance > 0 && (text.contains(u'\n') || text.contains(u'\r')))) {
                advance = -1;
                height = std::max(height, canvas.textHeight(cell(r, c), m_style.cellFont, inner));
            }
        }
        m_rowHeights[r] = height + 2 * m_padding;
        if ((r & 1023) == 1023)
            reportProgress(progress, rows + r + 1, steps);
    }
    reportProgress(progress, steps, steps);
}

int PagedTable::rowsThatFit(int first, double available) const
{
    double used = m_headerHeight;
    int last = first;
    while (last < rowCount() && used + m_rowHeights[last] <= available) {
        used += m_rowHeights[last];
        ++last;
    }
    return std::max(1, last - first);
}

void PagedTable::paintCell(PageCanvas& canvas, const QString& text, const QFont& font, double ascent,
                           int column, double x, double y, double advance, bool wrap, bool cellText) const
{
    const double inner = m_widths[column] - 2 * m_padding;
    const Qt::Alignment alignment = m_columns[column].alignment;
    if (wrap) {
        canvas.drawText(text, font, x + m_padding, y + m_padding, inner, alignment);
        return;
    }
    double left = x + m_padding;
    if (alignment & Qt::AlignRight)
        left += inner - advance;
    else if (alignment & Qt::AlignHCenter)
        left += (inner - advance) / 2;
    const QPointF baseline(left, y + m_padding + ascent);
    QList<quint32> glyphs;
    QList<QPointF> advances;
    if (cellText && plainGlyphs(text, glyphs, advances)) {
        QList<QPointF> positions(glyphs.size());
        double pen = 0;
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            positions[i] = QPointF(pen, 0);
            pen += advances[i].x();
        }
        QGlyphRun run;
        run.setRawFont(m_cellGlyphs);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        canvas.painter().drawGlyphRun(baseline, run);
        return;
    }
    canvas.painter().drawText(baseline, text);
}

double PagedTable::paint(PageCanvas& canvas, double x, double y, int first, int last, bool withTotals) const
{
    QPainter& painter = canvas.painter();
    const int columns = int(m_columns.size());
    const double tableWidth = std::accumulate(m_widths.begin(), m_widths.end(), 0.0);
    const double top = y;

    painter.fillRect(QRectF(x, y, tableWidth, m_headerHeight), m_style.headerBackground);
    painter.setFont(m_style.headerFont);
    double cx = x;
    for (int c = 0; c < columns; ++c) {
        paintCell(canvas, m_columns[c].title, m_style.headerFont, m_headerAscent, c, cx, y,
                  m_headerAdvance[c], m_headerAdvance[c] < 0, false);
        painter.setFont(m_style.headerFont);
        cx += m_widths[c];
    }
    y += m_headerHeight;

    QList<double> rules;
    rules.reserve(last - first + 1);
    rules.append(y);
    painter.setFont(m_style.cellFont);
    for (int r = first; r < last; ++r) {
        cx = x;
        for (int c = 0; c < columns; ++c) {
            const QStringView view = m_rows->cell(r, c);
            if (!view.isEmpty()) {
                const bool wrap = needsWrap(r, c);
                paintCell(canvas, view.toString(), m_style.cellFont, m_ascent, c, cx, y,
                          m_advance[qsizetype(r) * columns + c], wrap, true);
                if (wrap)
                    painter.setFont(m_style.cellFont);
            }
            cx += m_widths[c];
        }
        y += m_rowHeights[r];
        rules.append(y);
    }
    if (withTotals && hasTotals()) {
        painter.fillRect(QRectF(x, y, tableWidth, m_totalsHeight), m_style.headerBackground);
        painter.setFont(m_style.headerFont);
        cx = x;
        for (int c = 0; c < columns; ++c) {
            const QString text = m_totals.value(c);
            if (!text.isEmpty()) {
                paintCell(canvas, text, m_style.headerFont, m_headerAscent, c, cx, y, m_totalsAdvance[c],
                          m_totalsAdvance[c] < 0, false);
                painter.setFont(m_style.headerFont);
            }
            cx += m_widths[c];
        }
        y += m_totalsHeight;
        rules.append(y);
    }

    // The grid: one stroke per rule rather than four per cell keeps long reports small and fast.
    QPen pen(m_style.borderColor);
    pen.setWidthF(canvas.pt(m_style.borderWidthPt));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(x, top, tableWidth, y - top));
    for (int i = 0; i + 1 < rules.size(); ++i)
        painter.drawLine(QPointF(x, rules[i]), QPointF(x + tableWidth, rules[i]));
    cx = x;
    for (int c = 0; c + 1 < columns; ++c) {
        cx += m_widths[c];
        painter.drawLine(QPointF(cx, top), QPointF(cx, y));
    }
    painter.setPen(Qt::black);
    return y;
}
