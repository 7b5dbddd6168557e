#pragma once

#include <QAbstractButton>

class QVariantAnimation;

// An on/off switch: a rounded track with a sliding knob, green when on. A checkable button, so
// it works with the keyboard (Space), emits toggled(bool) and reads as a checkable control to
// assistive technology. Give it an accessible name (the label of its row).
class ToggleSwitch final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToggleSwitch)
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    void animateFrom(qreal from, bool on);

    qreal m_position = 0; // 0 off .. 1 on
    QVariantAnimation* m_slide = nullptr;
};
