#pragma once

#include <QWidget>

class QVariantAnimation;

// The slide-in drawer of narrow windows: a dimming scrim over the host and a white panel at the
// left edge that holds one widget (the sidebar). Clicking the scrim or pressing Escape closes it.
class NavigationDrawer final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NavigationDrawer)
public:
    explicit NavigationDrawer(QWidget* host);

    // The drawer takes the widget into its panel (reparenting it); the panel is as wide as it.
    void setPanelWidget(QWidget* widget);
    QWidget* panel() const { return m_panel; }

    bool isOpen() const { return m_open; }
    void open();
    // Closes at once as far as the program is concerned (isOpen() is false on return); the slide
    // out is only drawn afterwards. animated=false hides it immediately.
    void close(bool animated = true);

Q_SIGNALS:
    void openChanged(bool open);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setProgress(qreal progress);
    void placePanel();

    QWidget* m_panel = nullptr;
    QVariantAnimation* m_slide = nullptr;
    qreal m_progress = 0;
    bool m_open = false;
};
