#include "documents/cash_up_document.h"

#include "documents/page_canvas.h"
#include "documents/paged_table.h"
#include "util/formatting.h"

#include <QPagedPaintDevice>

namespace {

QStringList cellsOf(const QString& cashier, const QString& method, const CashUpLine& line)
{
    return {cashier,
            method,
            QString::number(line.salesCount),
            fmt::money(line.gross),
            fmt::money(line.discounts),
            fmt::money(line.voids),
            fmt::money(line.returns),
            fmt::money(line.net())};
}

} // namespace

CashUpDocument::CashUpDocument(CashUp cashUp, double countedCash, Header header)
    : m_cashUp(std::move(cashUp)), m_counted(countedCash), m_header(std::move(header))
{
}

QString CashUpDocument::jobName() const
{
    return QStringLiteral("CashUp_") + fmt::date(m_cashUp.day, fmt::pattern::FileDate);
}

QStringList CashUpDocument::tableHeader()
{
    return {QStringLiteral("Cashier"), QStringLiteral("Payment"), QStringLiteral("Sales"), QStringLiteral("Gross"),
            QStringLiteral("Discounts"), QStringLiteral("Voids"), QStringLiteral("Returns"), QStringLiteral("Net")};
}

QList<QStringList> CashUpDocument::tableRows(const CashUp& cashUp)
{
    QList<QStringList> rows;
    for (const CashUpLine& line : cashUp.lines)
        rows.append(cellsOf(line.cashierName, line.paymentMethod, line));
    rows.append(cellsOf(QStringLiteral("Total"), QString(), cashUp.total()));
    return rows;
}

QStringList CashUpDocument::cashLines() const
{
    const double expected = m_cashUp.expectedCash();
    return {QStringLiteral("Expected cash: ") + fmt::money(expected),
            QStringLiteral("Counted cash: ") + fmt::money(m_counted),
            QStringLiteral("Difference: ") + fmt::money(m_counted - expected)};
}

void CashUpDocument::paint(QPagedPaintDevice& device) const
{
    PageCanvas canvas(device);
    if (!canvas.isActive())
        return;
    const double width = canvas.width();
    const QFont nameFont = PageCanvas::font(18, true);
    const QFont titleFont = PageCanvas::font(16, true);
    const QFont body = PageCanvas::font(11);
    const QFont bold = PageCanvas::font(12, true);

    QList<PagedTable::Column> columns;
    const QStringList header = tableHeader();
    for (int c = 0; c < header.size(); ++c)
        // The amounts get the room: "UGX 1,500,000" stays on one line.
        columns.append({header[c], c < 2 ? Qt::AlignLeft : Qt::AlignRight, c == 0 ? 1.8 : (c == 1 ? 1.3 : (c == 2 ? 0.7 : 1.7))});
    PagedTable table(columns, std::make_shared<const QList<QStringList>>(tableRows(m_cashUp)),
                     {PageCanvas::font(9, true), PageCanvas::font(9), 3, 0.5, QColor(0x9E, 0x9E, 0x9E),
                      QColor(0xE0, 0xE0, 0xE0)});
    table.layout(canvas, width);

    double y = 0;
    y += canvas.drawText(m_header.companyName, nameFont, 0, y, width, Qt::AlignHCenter);
    y += canvas.drawText(QStringLiteral("CASH UP"), titleFont, 0, y, width, Qt::AlignHCenter) + canvas.pt(14);
    const QStringList intro{QStringLiteral("Day: ") + fmt::date(m_cashUp.day, fmt::pattern::Date),
                            QStringLiteral("Cashier: ") + m_header.cashierLabel,
                            QStringLiteral("Printed: ") + fmt::date(m_header.printedAt, fmt::pattern::DateTime) +
                                QStringLiteral(" by ") + m_header.printedBy};
    for (const QString& line : intro)
        y += canvas.drawText(line, body, 0, y, width);
    y += canvas.pt(14);

    int next = 0;
    while (true) {
        const int last = next + table.rowsThatFit(next, canvas.height() - y);
        y = table.paint(canvas, 0, y, next, std::min(last, table.rowCount()));
        next = last;
        if (next >= table.rowCount())
            break;
        canvas.newPage();
        y = 0;
    }

    const QStringList cash = cashLines();
    double cashHeight = canvas.pt(18);
    for (const QString& line : cash)
        cashHeight += canvas.textHeight(line, bold, width);
    if (y + cashHeight > canvas.height()) {
        canvas.newPage();
        y = 0;
    }
    y += canvas.pt(18);
    for (const QString& line : cash)
        y += canvas.drawText(line, bold, 0, y, width, Qt::AlignRight);
}
