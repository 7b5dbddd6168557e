#pragma once

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QVector>
#include <optional>

class QPainter;

// A QR code made by libqrencode (error correction level M, byte mode), as modules to paint: the
// fiscal receipt's code, whose text the fiscal service gives.
class QrCode final {
public:
    // None when the text cannot be encoded (too long for any QR version).
    static std::optional<QrCode> encode(const QString& text);

    int size() const { return m_size; } // modules per side, without the quiet zone
    bool isDark(int x, int y) const { return m_modules[y * m_size + x]; }
    // Paints the code with its quiet zone of four modules filling the square `area` (dark on
    // white, crisp edges), as vector shapes on any device.
    void paint(QPainter& painter, const QRectF& area) const;

    static constexpr int quietZone = 4;

private:
    int m_size = 0;
    QVector<bool> m_modules;
};
