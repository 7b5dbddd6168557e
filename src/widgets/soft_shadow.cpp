#include "widgets/soft_shadow.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace SoftShadow {
namespace {

// One pass of a box blur over premultiplied ARGB rows (horizontal) or columns (vertical).
void boxBlur(QImage& image, int radius, bool horizontal)
{
    const int w = image.width();
    const int h = image.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    const int window = 2 * radius + 1;
    QList<quint32> line(length);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> QRgb& {
            return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(l))[i]
                              : reinterpret_cast<QRgb*>(image.scanLine(i))[l];
        };
        for (int i = 0; i < length; ++i)
            line[i] = at(i);
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            if (i < 0 || i >= length)
                return;
            const QRgb p = line[i];
            sum[0] += sign * qAlpha(p);
            sum[1] += sign * qRed(p);
            sum[2] += sign * qGreen(p);
            sum[3] += sign * qBlue(p);
        };
        for (int i = -radius; i <= radius; ++i)
            add(i, 1);
        for (int i = 0; i < length; ++i) {
            at(i) = qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
            add(i - radius, -1);
            add(i + radius + 1, 1);
        }
    }
}

QImage shadowImage(const QSize& tile, qreal radius, int blur, const QColor& color)
{
    static QHash<QString, QImage> cache;
    const QString key = QStringLiteral("%1x%2:%3:%4:%5")
                            .arg(tile.width())
                            .arg(tile.height())
                            .arg(radius)
                            .arg(blur)
                            .arg(color.rgba());
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QImage image(tile + QSize(2 * blur, 2 * blur), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(blur, blur, tile.width(), tile.height()), radius, radius);
    }
    // Three box passes come close to a gaussian.
    const int pass = qMax(1, blur / 3);
    for (int i = 0; i < 3; ++i) {
        boxBlur(image, pass, true);
        boxBlur(image, pass, false);
    }
    if (cache.size() > 64)
        cache.clear();
    cache.insert(key, image);
    return image;
}

} // namespace

void paint(QPainter& painter, const QRectF& tile, qreal radius, int blur, qreal offsetY, const QColor& color)
{
    if (tile.isEmpty())
        return;
    const QImage image = shadowImage(tile.size().toSize(), radius, blur, color);
    painter.drawImage(QPointF(tile.left() - blur, tile.top() - blur + offsetY), image);
}

} // namespace SoftShadow
