#pragma once

#include <QPointer>
#include <QWidget>

class QDialog;

// Shows a dialog inside the application window, over a dimming scrim:
//
//     auto* dialog = new AddUserDialog(...);
//     DialogOverlay::open(dialog, this);   // returns at once; react to the dialog's signals
//
// The dialog is modal to the window: the scrim takes every click on the screen underneath, and Tab
// moves only between the dialog's controls. It is centred, never wider or taller than the window
// allows (a dialog whose content scrolls simply gets less height), and follows the window's size.
// Escape or a click on the scrim outside the dialog rejects it, like "Cancel". Once the dialog has
// finished, the overlay gives the focus back and deletes itself and the dialog. When `anchor` is
// destroyed first, the dialog is rejected.
//
// The focus starts on the dialog's focus proxy when it has one, else on its first control.
// The dialog's preferred size is its sizeHint() (its heightForWidth() when its layout wraps text).
// Tests find an open dialog with window->findChild<MyDialog*>().
class DialogOverlay final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DialogOverlay)
public:
    static constexpr int margin = 24; // the least room kept between dialog and window edge

    // Takes ownership of the dialog and shows it over the window that holds `anchor`.
    static DialogOverlay* open(QDialog* dialog, QWidget* anchor);

    QDialog* dialog() const { return m_dialog; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    DialogOverlay(QDialog* dialog, QWidget* window);
    void place();
    void finish();

    QDialog* m_dialog;
    QPointer<QWidget> m_previousFocus;
    bool m_placePending = false;
};
