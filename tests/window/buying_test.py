"""Buying in the real window, as the stock manager does it: a reorder suggestion typed over and made
into an order, the order sent, then part of it received on the deliveries screen; the stock and what
is still on order read from the inventory."""

import datetime
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from quorvel_window import App, WindowTestFailure, run, window  # noqa: E402


def expect(condition, message):
    if not condition:
        raise WindowTestFailure(message)


def column(app, table, heading):
    headings = app.headers(table)
    expect(heading in headings, f"no column {heading!r} in {table}: {headings}")
    return headings.index(heading)


def row_where(app, table, heading, text):
    """The first row whose cell under `heading` reads `text` (None when there is none)."""
    k = column(app, table, heading)
    for row, cells in enumerate(app.cells(table)):
        if cells[k] == text:
            return row
    return None


def inventory_shows(app, drug, holds, what):
    """Waits until the quantity cells of the drug's batches, as the inventory announces them
    ("1,250, low stock, 200 on order"), satisfy holds(cells)."""
    app.open_screen("Inventory")
    table = app.find("Drugs", role="table", timeout=20)
    name, quantity = column(app, table, "Name"), column(app, table, "Quantity")

    def quantities():
        return [cells[quantity] for cells in app.cells(table) if cells[name].startswith(drug)]

    try:
        app.wait_until(lambda: quantities() and holds(quantities()), what)
    except WindowTestFailure as failure:
        raise WindowTestFailure(f"{failure}; the inventory shows {drug} as {quantities()}") from None


def choose_order(app, supplier, drug):
    """Selects the supplier's order by keys from the first row (the list may scroll), and waits for
    its lines to show the drug."""
    orders = app.find("Purchase orders", role="table")
    app.wait_until(lambda: row_where(app, orders, "Supplier", supplier) is not None, f"the order to {supplier}")
    app.click_row(orders, 0)
    app.key(*["Down"] * row_where(app, orders, "Supplier", supplier))
    lines = app.find("Order lines", role="table")
    app.wait_until(lambda: any(cells[0] == drug for cells in app.cells(lines)), f"{drug} among the order's lines")
    return orders


def status_of(app, orders, supplier):
    return app.cells(orders)[row_where(app, orders, "Supplier", supplier)][column(app, orders, "Status")]


def units(text):
    """The number that starts a quantity as the window announces it ("1,250, low stock")."""
    return int(text.split(", ")[0].replace(",", ""))


def open_tab(app, label):
    app.find(label, role="page tab").click()


@window(size=(1366, 768), user="stockmanager")
def test_suggestion_to_order_to_delivery(app: App):
    app.open_screen("Buying")
    suggestions = app.find("Reorder suggestions", role="table", timeout=20)
    app.wait_until(lambda: app.row_count(suggestions) > 0, "the reorder suggestions")
    first = app.cells(suggestions)[0]
    drug = first[column(app, suggestions, "Drug")]
    supplier = first[column(app, suggestions, "Supplier")]
    stock = units(first[column(app, suggestions, "Stock")])
    expect(first[column(app, suggestions, "On Order")] == "0", f"{drug} is on order already: {first}")
    # The supplier's other drugs, which the same order brings.
    others = [cells[column(app, suggestions, "Drug")] for cells in app.cells(suggestions)[1:]
              if cells[column(app, suggestions, "Supplier")] == supplier]
    expect(others, f"{supplier} is asked for {drug} only: the flow receives part of an order")

    # The suggested quantity typed over, then every suggestion made into draft orders.
    # By keys from the drug's name: the quantity lies to the right, out of sight in a narrow window.
    app.click_row(suggestions, 0, column(app, suggestions, "Drug"))
    app.key(*["Right"] * (column(app, suggestions, "Quantity") - column(app, suggestions, "Drug")))
    app.type("200")
    app.key("Return")
    app.wait_until(lambda: app.cell(suggestions, 0, column(app, suggestions, "Quantity")).name == "200",
                   "the typed quantity")
    app.key("ctrl+Return")
    orders = choose_order(app, supplier, drug)
    expect(status_of(app, orders, supplier) == "Draft", "the new order is not a draft")
    app.find("Mark as Sent", role="push button").click()
    app.wait_until(lambda: status_of(app, orders, supplier) == "Sent", "the order marked as sent")

    # Sent, it is on order where the stock shows.
    inventory_shows(app, drug, lambda cells: all(c.endswith(", 200 on order") for c in cells),
                    f"{drug} shown with 200 on order")

    # Received against the order: its lines come filled in; the drug's line is confirmed with its
    # batch and expiry, the others did not come. By keys: the lines and their buttons lie below the
    # fold of a 768-pixel screen.
    app.open_screen("Buying")
    open_tab(app, "Purchase Orders")
    choose_order(app, supplier, drug)
    app.find("Receive Delivery", role="push button").click()
    delivered = app.find("Delivery lines", role="table", timeout=20)
    app.wait_until(lambda: app.row_count(delivered) == 1 + len(others), "the order's lines on the delivery")
    app.wait_focus("Delivery lines", role="table")
    expect(app.cells(delivered)[0][0] == drug, f"the delivery's first line is not {drug}: {app.cells(delivered)}")
    for left in range(len(others), 0, -1):
        app.key("ctrl+End", "Delete")
        app.wait_until(lambda: app.row_count(delivered) == left, "a line that did not come removed")
    app.key("ctrl+Home", "Return")
    app.wait_focus("Batch Number *", role="text")
    app.type("WIN-77")
    app.key("Return")
    app.type((datetime.date.today() + datetime.timedelta(days=730)).strftime("%d/%m/%Y"))
    app.key("Return")
    app.find("Reference *", role="text").click()
    app.type("DN-WIN-1")
    app.key("ctrl+Return")
    app.wait_for_text("received", role="label")
    app.wait_until(lambda: app.row_count(app.find("Delivery lines", role="table")) == 0, "the delivery stored")

    # The stock has the new batch; nothing of the drug is on order any more.
    inventory_shows(app, drug,
                    lambda cells: sum(map(units, cells)) == stock + 200 and not any("on order" in c for c in cells),
                    f"{drug} holding {stock} + 200 units, none on order")

    # The order waits for the rest.
    app.open_screen("Buying")
    open_tab(app, "Purchase Orders")
    status = status_of(app, choose_order(app, supplier, drug), supplier)
    expect(status == "Partly received", f"the order is {status!r} after part of it came")
    inventory_shows(app, others[0], lambda cells: all(c.endswith(" on order") for c in cells),
                    f"{others[0]} still on order")


if __name__ == "__main__":
    run(globals())
