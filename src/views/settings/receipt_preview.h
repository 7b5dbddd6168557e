#pragma once

#include "logic/settings_state.h"

#include <QFrame>
#include <QImage>

class QVBoxLayout;

// The white 300-pixel box of the receipt tab that shows, centred, the lines a receipt would print
// with the settings as they stand on the screen.
class ReceiptPreview final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReceiptPreview)
public:
    static constexpr int boxWidth = 300;
    static constexpr int logoSide = 56;

    explicit ReceiptPreview(QWidget* parent = nullptr);

    // Redraws from the lines; the logo picture stands in for the placeholder when not null.
    void setLines(const QList<ReceiptPreviewLine>& lines, const QImage& logo);
    const QList<ReceiptPreviewLine>& lines() const { return m_lines; }
    // The texts shown, top to bottom, with "[logo]" and "---" for the logo and the rules (tests).
    QStringList shownTexts() const;
    bool showsLogoPicture() const { return m_showsPicture; }

private:
    QVBoxLayout* m_layout;
    QList<ReceiptPreviewLine> m_lines;
    bool m_showsPicture = false;
};
