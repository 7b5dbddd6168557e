#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class QGridLayout;
class QLabel;
class ElidedLabel;

// The summary card that the sales, profit and stock views share: the icon on a rounded square of
// its accent colour at 10 %, the value (24 px bold), then the caption (14 px grey), on a white card.
class SummaryCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SummaryCard)
public:
    SummaryCard(const QString& caption, const QString& iconName, const QColor& accent,
                QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    QString value() const;
    QColor accent() const { return m_accent; }

    void setValue(const QString& value);
    void setCaption(const QString& caption);
    void setAccent(const QColor& accent);
    void setIcon(const QString& iconName);

    static constexpr int valuePixelSize = 24;
    // On a narrow window the value gives up a few pixels of size before it would be cut.
    static constexpr int smallestValuePixelSize = 18;

    // The width at which neither the value (at that size) nor the caption is cut.
    int widthFor(int valuePixelSize) const;
    // The largest value size, down to the smallest, at which the value fits `width`.
    int fittingPixelSize(int width) const;
    int valueFontPixelSize() const;
    void setValuePixelSize(int pixelSize);

private:
    void refreshIcon();
    void refreshAccessibleText();

    QString m_caption;
    QString m_iconName;
    QColor m_accent;
    QLabel* m_icon = nullptr;
    ElidedLabel* m_value = nullptr;
    ElidedLabel* m_captionLabel = nullptr;
};

// The cards of a view side by side in one row, of equal widths and 16 px apart, their values all
// of one size. When the window is too narrow for every value to show whole even at the smaller
// size, the row folds into two columns rather than cutting the figures.
class SummaryCardRow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SummaryCardRow)
public:
    static constexpr int spacing = 16;

    explicit SummaryCardRow(QWidget* parent = nullptr);

    void addCard(SummaryCard* card);
    const QList<SummaryCard*>& cards() const { return m_cards; }
    int columnCount() const { return m_columns; }

    // Refolds after a value changed its width.
    void refold();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int columns);
    void fitValues();

    QList<SummaryCard*> m_cards;
    QGridLayout* m_grid = nullptr;
    int m_columns = 0;
};
