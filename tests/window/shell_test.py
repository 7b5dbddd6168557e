"""The application window as it opens on a till's screen: whole on it, and where it was left."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from quorvel_window import App, WindowTestFailure, run, window  # noqa: E402


def expect(condition, message):
    if not condition:
        raise WindowTestFailure(message)


def on_screen(app: App, control):
    x, y, w, h = control.rect()
    width, height = app.size
    return x >= 0 and y >= 0 and x + w <= width and y + h <= height


@window(size=(1024, 768), user="cashier")
def test_a_small_screen_holds_the_whole_window(app: App):
    x, y, w, h = app.window_geometry()
    expect(x >= 0 and y >= 0 and x + w <= 1024 and y + h <= 768, f"the window lies at {x},{y} {w}x{h}")
    expect(w >= 1000, f"the window is {w} wide on a 1024 screen: not maximised")
    app.open_screen("Sales")
    for name in ("Complete Sale", "Print", "Cash Up", "Sales History", "New Sale"):
        control = app.find(name, role="push button")
        expect(on_screen(app, control), f'"{name}" lies outside the screen at {control.rect()}')


@window(size=(1920, 1080), user="admin")
def test_the_window_opens_where_it_was_left(app: App):
    x, y, w, h = app.window_geometry()
    expect((w, h) == (1280, 800), f"a first start on 1920x1080 opens {w}x{h}")
    app.resize_window(1500, 900)
    app.wait_until(lambda: app.window_geometry()[2:] == (1500, 900), "the window to take its new size")
    app.quit()
    app.launch()
    x, y, w, h = app.window_geometry()
    expect((w, h) == (1500, 900), f"the window opened at {w}x{h}, not the size it was left at")


@window(size=(1024, 768), user="admin")
def test_drop_downs_show_their_last_entry(app: App):
    app.open_screen("Settings")
    app.find("System", role="page tab").click()
    # The longest list, below the fold at 768 px: the wheel brings it into sight.
    box = app.find("15 minutes", role="combo box")
    x, y, w, h = app.window_geometry()

    def in_sight():
        _, top, _, height = box.rect()
        if top + height <= y + h:
            return True
        app.click_at(x + w // 2, y + h // 2, button=5)  # one turn of the wheel down
        return False

    app.wait_until(in_sight, "the box to scroll into sight")
    box.click()
    items = app.wait_until(lambda: [child for child in box.children() if child.role == "list"], "its list")[0]
    last = app.find("Never", role="list item", within=items)
    app.wait_until(lambda: "showing" in last.states(), "the list to open")
    x, y, w, h = items.rect()
    lx, ly, lw, lh = last.rect()
    expect(ly + lh <= y + h, f'"Never" ends at {ly + lh}, below the list\'s end at {y + h}')
    app.key("Escape")


if __name__ == "__main__":
    run(globals())
