#pragma once

#include <QLabel>

// A one-line label that cuts its text with an ellipsis ("…") when it is wider than the space it
// gets, instead of growing or clipping. text() keeps the full text; the full text is also the
// accessible name and, when cut, the tooltip.
class ElidedLabel final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ElidedLabel)
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    QString fullText() const { return m_fullText; }
    // The text as drawn at the current width.
    QString displayedText() const;
    bool isElided() const { return displayedText() != m_fullText; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refreshToolTip();
    QString m_fullText;
};
