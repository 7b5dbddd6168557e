#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// The keyboard focus made visible on every screen and dialog: a blue ring drawn around the control
// that has the focus, whenever that focus did not come from a mouse click (Tab, a shortcut, or the
// program putting the cursor somewhere). Text fields, spin boxes and drop-downs mark their focus
// themselves with the theme's green border and get no ring.
//
// One ring serves the whole application: install() once (the theme does) and it follows the focus
// from window to window, the control's moves, resizes and scrolling included.
class FocusRing final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FocusRing)
public:
    static void install();
    // The ring, once installed (tests look at it).
    static FocusRing* instance();

    // The control the ring is drawn around, or none while no ring shows.
    QWidget* target() const;
    // The ring itself: a widget over the target's window, or none.
    QWidget* ringWidget() const { return m_ring; }
    // Whether a control marks its own focus and gets no ring.
    static bool marksOwnFocus(const QWidget* widget);

    static constexpr int gap = 3; // between the control and the ring

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FocusRing(QObject* parent);
    void follow(QWidget* widget);
    void release();
    void place();
    void hideRing();

    QPointer<QWidget> m_target;
    QPointer<QWidget> m_ring;           // a child of the target's window
    QList<QPointer<QWidget>> m_watched; // the target and its ancestors
};
