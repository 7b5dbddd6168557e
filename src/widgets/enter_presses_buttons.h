#pragma once

#include <QObject>

// Enter (and the keypad's Enter) presses the focused push or tool button everywhere in the
// application, as Space does: Qt does so only inside dialogs, so outside them a button reached
// with Tab could not be pressed with the key a cashier's hand is on.
class EnterPressesButtons final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EnterPressesButtons)
public:
    // Once per application; later calls do nothing.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EnterPressesButtons() = default;
};
