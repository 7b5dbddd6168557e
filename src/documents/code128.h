#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <stdexcept>

class QPainter;

// A text that cannot be drawn as Code 128 (empty, too long, characters outside Latin-1); the
// text is libzint's own reason.
class BarcodeError final : public std::runtime_error {
public:
    explicit BarcodeError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// A Code 128 symbol as libzint lays it out: its bars in module units (one module wide is the
// narrowest bar), ready to be scaled onto any painter, and the human-readable text to print
// under it.
class Code128 final {
public:
    // Throws BarcodeError when libzint refuses the text.
    explicit Code128(const QString& text);

    const QString& text() const { return m_text; }
    // Width of the symbol in modules, quiet zones included.
    double modules() const { return m_modules; }
    // The bars, x and width in modules, spanning 0..1 in height.
    const QList<QRectF>& bars() const { return m_bars; }

    // Paints the bars, black on whatever is there, stretched over the target. The quiet zones
    // are part of the symbol, so the target needs no margin of its own.
    void paint(QPainter& painter, const QRectF& target) const;
    // The bars on white in an image of the given size (no text).
    QImage image(const QSize& size) const;

private:
    QString m_text;
    double m_modules = 0;
    QList<QRectF> m_bars;
};
