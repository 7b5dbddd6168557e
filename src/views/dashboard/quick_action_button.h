#pragma once

#include <QAbstractButton>
#include <QColor>

// One row of the dashboard's "Quick Actions" card: the icon in a tinted circle, the label in
// semi-bold text of the action's colour and an arrow at the far end, on a lightly tinted, thinly
// bordered rounded panel. A plain button underneath, so it takes keyboard focus, answers Space and
// Enter, and reads as its label to assistive technology.
class QuickActionButton final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickActionButton)
public:
    static constexpr int rowHeight = 46;

    QuickActionButton(const QString& label, const QString& iconName, const QColor& color,
                      QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    QString iconName() const { return m_iconName; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_iconName;
    QColor m_color;
};
