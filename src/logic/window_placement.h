#pragma once

#include <QRect>
#include <QSize>

// Where the application window opens the first time on a computer (afterwards it opens where it
// was left): 1280x800 in the middle of the screen, or maximised on a screen that cannot hold that
// with its frame (a 1024x768 or 1366x768 till), so that nothing of it lies off the screen.
namespace WindowPlacement {

inline constexpr QSize preferredSize{1280, 800};

struct Placement {
    QRect geometry; // of the window's contents
    bool maximised = false;

    bool operator==(const Placement&) const = default;
};

// `available`: the screen's room for windows; `frame`: what the window manager adds around the
// contents (title bar and borders).
Placement firstPlacement(const QRect& available, const QSize& frame);

} // namespace WindowPlacement
