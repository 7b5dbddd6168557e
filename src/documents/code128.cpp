#include "documents/code128.h"

#include <QPainter>
#include <memory>
#include <zint.h>

namespace {

// Quiet zone on each side, in modules: what scanners need to find the start of the symbol.
constexpr int quietZone = 10;

struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

} // namespace

Code128::Code128(const QString& text)
{
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        throw BarcodeError(QStringLiteral("Out of memory for the barcode"));
    symbol->symbology = BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;
    symbol->whitespace_width = quietZone;
    symbol->height = 1; // bars are stretched to the target; only their x and width matter
    const QByteArray utf8 = text.toUtf8();
    const int status = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()), 0);
    if (status >= ZINT_ERROR)
        throw BarcodeError(QString::fromUtf8(symbol->errtxt));
    const zint_vector* vector = symbol->vector;
    if (!vector || vector->width <= 0)
        throw BarcodeError(QStringLiteral("The barcode came out empty"));

    // Whatever scale libzint draws at, the symbol is symbol->width modules plus the quiet zones.
    m_modules = double(symbol->width + 2 * quietZone);
    const double unit = vector->width / m_modules;
    double top = 1e9;
    double bottom = 0;
    for (const zint_vector_rect* rect = vector->rectangles; rect; rect = rect->next) {
        top = std::min(top, double(rect->y));
        bottom = std::max(bottom, double(rect->y + rect->height));
    }
    const double span = bottom > top ? bottom - top : 1;
    for (const zint_vector_rect* rect = vector->rectangles; rect; rect = rect->next) {
        if (rect->colour != -1 && rect->colour != 7) // foreground or black; nothing else is drawn
            continue;
        m_bars.append(
            QRectF(rect->x / unit, (rect->y - top) / span, rect->width / unit, rect->height / span));
    }
    if (m_bars.isEmpty())
        throw BarcodeError(QStringLiteral("The barcode came out empty"));
    m_text = QString::fromUtf8(reinterpret_cast<const char*>(symbol->text));
    if (m_text.isEmpty())
        m_text = text;
}

void Code128::paint(QPainter& painter, const QRectF& target) const
{
    const double scaleX = target.width() / m_modules;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const QRectF& bar : m_bars) {
        painter.drawRect(QRectF(target.left() + bar.left() * scaleX,
                                target.top() + bar.top() * target.height(), bar.width() * scaleX,
                                bar.height() * target.height()));
    }
    painter.restore();
}

QImage Code128::image(const QSize& size) const
{
    QImage out(size, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return out;
}
