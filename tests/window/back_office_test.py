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


@window(size=(1024, 768), user="stockmanager")
def test_a_scanned_pack_is_found_and_counted(app: App):
    barcode, batch = app.sql("SELECT barcode, batch_number FROM drugs WHERE barcode IS NOT NULL "
                             "GROUP BY barcode HAVING COUNT(*) = 1 ORDER BY barcode LIMIT 1")[0]
    search_name = "Search drugs by name, batch number..."
    # Stock take: the scan goes to its batch's count, ready for the figure.
    app.open_screen("Stock Take")
    app.find(search_name, role="text").click()
    app.scan(barcode)
    table = app.wait_focus("Stock take", role="table")
    app.type("11")
    app.key("Return")
    app.wait_for_text("1 of ", role="label")
    counted = [row for row in app.cells(table) if row[1] == batch]
    expect(counted and "11" in counted[0], f"the count of batch {batch} reads {counted}")
    # Inventory: the scan lists its batch, with the keyboard on it.
    app.open_screen("Inventory")
    app.find(search_name, role="text").click()
    app.scan(barcode)
    drugs = app.wait_focus("Drugs", role="table")
    app.wait_until(lambda: app.row_count(drugs) == 1, "the scanned pack's batch alone")
    expect(app.cell(drugs, 0, 1).name == batch, f"Inventory lists {app.cell(drugs, 0, 1).name}, not {batch}")


if __name__ == "__main__":
    run(globals())
