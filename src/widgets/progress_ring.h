#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// A small spinning arc for "working…" states (inside a button while it waits, in an empty table
// while it loads). It spins only while visible.
class ProgressRing final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgressRing)
public:
    explicit ProgressRing(const QColor& color, int diameter = 20, QWidget* parent = nullptr);

    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_color;
    qreal m_angle = 0;
    QVariantAnimation* m_spin = nullptr;
};
