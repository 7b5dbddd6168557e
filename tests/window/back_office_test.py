"""The back office in the real window: inventory, stock take, as the stock manager uses them."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from quorvel_window import App, WindowTestFailure, run, window  # noqa: E402


def expect(condition, message):
    if not condition:
        raise WindowTestFailure(message)


@window(size=(1024, 768), user="stockmanager")
def test_right_click_on_the_third_row_of_inventory(app: App):
    app.open_screen("Inventory")
    table = app.find("Drugs", role="table", timeout=20)
    app.wait_until(lambda: app.row_count(table) >= 3, "three rows in the inventory")
    name = app.cell(table, 2, 0).name
    app.click_row(table, 2, button=3)
    app.find("Stock Card", role="menu item").click()
    app.find("Stock Card", role="label")
    line = app.wait_for_text("Batch", role="label")
    expect(name.split(",")[0] in line.name, f"the stock card is of {line.name!r}, the third row is {name!r}")


if __name__ == "__main__":
    run(globals())
