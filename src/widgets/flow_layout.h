#pragma once

#include <QLayout>
#include <QList>

// Lays its items left to right and wraps them onto new lines when the width runs out (legends,
// chips). Spacing between items and between lines is set separately.
class FlowLayout final : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int itemSpacing = 16, int lineSpacing = 8);
    ~FlowLayout() override;

    int itemSpacing() const { return m_itemSpacing; }
    int lineSpacing() const { return m_lineSpacing; }

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int place(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_itemSpacing;
    int m_lineSpacing;
};
