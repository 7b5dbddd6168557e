"""The counter's main flows in the real window, by keyboard, scanner and pointer."""

import os
import sqlite3
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from quorvel_window import PASSWORDS, App, WindowTestFailure, run, window  # noqa: E402

SEARCH = "Search drugs by name, barcode, or batch..."


def sellable_barcodes(app: App, count=1, least_stock=5):
    """Barcodes that name exactly one batch with stock that has not expired."""
    rows = app.sql(
        "SELECT barcode FROM drugs WHERE barcode IS NOT NULL AND quantity >= ? "
        "AND expiry_date > CAST(strftime('%s', 'now', '+60 days') AS INTEGER) "
        "GROUP BY barcode HAVING COUNT(*) = 1 ORDER BY barcode LIMIT ?", (least_stock, count))
    if len(rows) < count:
        raise WindowTestFailure("the demo pharmacy has too few drugs with a barcode")
    return [row[0] for row in rows]


def expect(condition, message):
    if not condition:
        raise WindowTestFailure(message)


@window(size=(1024, 768), user="cashier")
def test_scan_after_coming_back_to_sales(app: App):
    # Sales, away to the dashboard and back, all from the sidebar: the scanner must still land.
    app.open_screen("Sales")
    app.wait_focus(SEARCH, role="text")
    app.open_screen("Dashboard")
    app.wait_gone("Point of Sale", role="label")
    app.open_screen("Sales")
    app.find("Cart Items (0)", role="label")
    app.wait_focus(SEARCH, role="text")
    app.scan(sellable_barcodes(app)[0])
    app.wait_for_text("Cart Items (1)", role="label")
    expect(app.exists("Point of Sale", role="label"), "the scan left the sales screen")


@window(size=(1024, 768), user="cashier")
def test_unknown_code_then_a_good_one(app: App):
    app.open_screen("Sales")
    search = app.wait_focus(SEARCH, role="text")
    app.scan("6001234500094")
    app.wait_for_text("Barcode 6001234500094 is not in the catalogue")
    expect(search.selected_text() == "6001234500094", f"the unknown code is not selected: {search.text()!r}")
    app.scan(sellable_barcodes(app)[0])
    app.wait_for_text("Cart Items (1)", role="label")
    expect(search.text() == "", f"the search field still holds {search.text()!r}")


@window(size=(1024, 768), user="cashier")
def test_enter_in_the_receipt_preview_prints(app: App):
    app.open_screen("Sales")
    app.wait_focus(SEARCH, role="text")
    app.scan(sellable_barcodes(app)[0])
    app.wait_for_text("Cart Items (1)", role="label")
    app.key("ctrl+p")
    app.find("Receipt_Preview", role="dialog")
    app.wait_focus("Print...", role="push button")
    app.key("Return")
    # The system's print dialog: whatever it offers, Enter reached "Print...".
    app.find("Print", role="dialog")
    app.key("Escape")
    app.wait_gone("Print", role="dialog")
    app.find("Receipt_Preview", role="dialog")


@window(size=(1024, 768), user="cashier")
def test_cash_sale_with_change_by_keyboard(app: App):
    barcode, price = app.sql(
        "SELECT barcode, selling_price FROM drugs WHERE barcode IS NOT NULL AND quantity >= 5 AND selling_price < 10000 "
        "AND expiry_date > CAST(strftime('%s', 'now', '+60 days') AS INTEGER) "
        "GROUP BY barcode HAVING COUNT(*) = 1 ORDER BY barcode LIMIT 1")[0]
    change = f"UGX {10000 - price:,.0f}"
    sales_before = app.sql("SELECT COUNT(*) FROM sales")[0][0]
    app.open_screen("Sales")
    app.wait_focus(SEARCH, role="text")
    app.scan(barcode)
    app.wait_for_text("Cart Items (1)", role="label")
    app.key("F6")
    app.wait_focus("Amount Tendered (UGX)", role="text")
    app.type("10000")
    app.find(f"Change: {change}", role="label")
    app.key("Return")
    preview = app.find(contains="Receipt_RCP", role="dialog")
    app.key("Escape")
    app.wait_gone(preview.name, role="dialog")
    app.find("Cart Items (0)", role="label")
    # Still in sight for counting out the money, and the cursor waits for the next customer.
    app.find(f"Change: {change}", role="label")
    app.wait_focus(SEARCH, role="text")
    expect(app.sql("SELECT COUNT(*) FROM sales")[0][0] == sales_before + 1, "the sale was not stored")
    print("a cash sale with 10,000 tendered, the preview closed:", app.keys_so_far())


@window(size=(1024, 768), user="cashier")
def test_mobile_sale_of_twenty_by_keys(app: App):
    # Two drugs scanned, the second line set to 20, Mobile Money, complete, print: keys alone.
    one, two = sellable_barcodes(app, count=2, least_stock=25)
    last_sale = app.sql("SELECT COALESCE(MAX(id), 0) FROM sales")[0][0]
    app.open_screen("Sales")
    app.wait_focus(SEARCH, role="text")
    app.scan(one)
    app.wait_for_text("Cart Items (1)", role="label")
    app.scan(two)
    app.wait_for_text("Cart Items (2)", role="label")
    app.key("Up")
    app.type("20")
    app.key("Return")
    app.key("F7")
    app.key("F9")
    app.find(contains="Receipt_RCP", role="dialog")
    app.wait_focus("Print...", role="push button")
    app.key("Return")
    app.find("Print", role="dialog")
    print("scan two, one line to 20, Mobile, complete, print:", app.keys_so_far())
    rows = app.sql(
        "SELECT s.payment_method, d.barcode, i.quantity FROM sales s JOIN sale_items i ON i.sale_id = s.id "
        "JOIN drugs d ON d.id = i.drug_id WHERE s.id > ? ORDER BY i.id", (last_sale,))
    expect(sorted(rows) == sorted([("Mobile Money", one, 1), ("Mobile Money", two, 20)]),
           f"the sale stored {rows}")
    app.key("Escape")


@window(size=(1024, 768), user="cashier")
def test_enter_presses_the_focused_button(app: App):
    app.open_screen("Sales")
    app.wait_focus(SEARCH, role="text")
    app.tab_to("Sales History", role="push button", backwards=True)
    app.key("Return")
    app.wait_focus("Search by receipt number, customer name or phone", role="text")


HISTORY_SEARCH = "Search by receipt number, customer name or phone"


@window(size=(1024, 768), user="cashier")
def test_history_search_then_return(app: App):
    app.open_screen("Sales")
    app.find("Sales History", role="push button").click()
    search = app.wait_focus(HISTORY_SEARCH, role="text")
    table = app.find("Sales", role="table")
    app.wait_until(lambda: app.row_count(table) >= 2 and app.cell(table, 1, 0).name, "two of today's sales")
    first, second = app.cell(table, 0, 0).name, app.cell(table, 1, 0).name
    # One sale open, then another searched for: the details and their actions follow the list.
    app.click_row(table, 0, column=1)
    app.wait_for_text("Receipt #" + first, role="label")
    search.click()
    app.key("ctrl+a")
    app.type(second)
    app.wait_until(lambda: app.row_count(table) == 1, "the search to list one sale")
    app.wait_for_text("Receipt #" + second, role="label")
    app.find("Return Items", role="push button").click()
    app.find("Return Items: Receipt #" + second, role="label")
    expect(not app.exists(contains=first), "the return opened on the sale listed before")



@window(size=(1024, 768), user="cashier")
def test_return_of_one_line_by_receipt_scan(app: App):
    # The customer brings back one unit of the first line of a two-line receipt.
    sale_id, receipt = app.sql(
        "SELECT s.id, s.receipt_number FROM sales s JOIN sale_items i ON i.sale_id = s.id "
        "WHERE s.is_cancelled = 0 GROUP BY s.id HAVING COUNT(*) = 2 ORDER BY s.id DESC LIMIT 1")[0]
    app.open_screen("Sales")
    app.wait_focus(SEARCH, role="text")
    app.scan(receipt)
    app.wait_for_text("Receipt #" + receipt, role="label")
    app.wait_focus("Sales", role="table")
    app.key("Tab", "Tab", "Tab")
    app.wait_focus("Return Items", role="push button")
    app.key("Return")
    dialog = app.find("Return Items: Receipt #" + receipt, role="dialog")
    first = app.focused()
    expect(first.role == "spin button", f"the return opened with the focus on {first}")
    app.key("Up")
    app.tab_to("Reason *", role="text")
    app.type("Wrong strength")
    app.key("Tab")
    app.type("admin")
    app.key("Tab")
    app.type(PASSWORDS["admin"])
    app.key("Return")
    app.wait_gone(dialog.name, role="dialog")
    app.find(contains="Receipt_", role="dialog")
    app.wait_focus("Print...", role="push button")
    app.key("Return")
    app.find("Print", role="dialog")
    print("a return of one line by receipt scan, the slip printed:", app.keys_so_far(),
          "(with the reason, the administrator's name and password typed)")
    voided, = app.sql("SELECT is_cancelled FROM sales WHERE id = ?", (sale_id,))[0]
    expect(voided == 1, "the returned sale is not voided")
    logged = app.sql("SELECT details FROM activity_logs WHERE action = 'Return Sale' AND details LIKE ?",
                     (f"Sale #{sale_id} (%",))
    expect(len(logged) == 1 and "Return (Wrong strength); kept items in Sale #" in logged[0][0],
           f"the return was logged as {logged}")
    app.key("Escape")


@window(size=(1024, 768), user="cashier")
def test_void_and_return_dialogs_fit_a_small_screen(app: App):
    # Today's sale of the most lines: the tallest return.
    receipt = app.sql(
        "SELECT s.receipt_number FROM sales s JOIN sale_items i ON i.sale_id = s.id WHERE s.is_cancelled = 0 "
        "AND s.sale_date >= CAST(strftime('%s', 'now', 'start of day') AS INTEGER) "
        "GROUP BY s.id ORDER BY COUNT(*) DESC, s.id LIMIT 1")[0][0]
    app.open_screen("Sales")
    app.find("Sales History", role="push button").click()
    app.wait_focus(HISTORY_SEARCH, role="text")
    app.scan(receipt)
    app.wait_for_text("Receipt #" + receipt, role="label")
    for action in ("Void Sale", "Return Items"):
        app.find(action, role="push button").click()
        dialog = app.find(contains=action + ": Receipt #", role="dialog")
        # The reason, the approval and the buttons in sight without scrolling (a long sale's lines
        # may scroll in their own list).
        dx, dy, dw, dh = dialog.rect()
        cancel = app.find("Cancel", role="push button", within=dialog).rect()
        expect(cancel[1] + cancel[3] <= dy + dh, f'"Cancel" of "{action}" lies outside the dialog')
        for name, role in (("Reason *", "text"), ("Administrator Password *", "password text")):
            x, y, w, h = app.find(name, role=role, within=dialog).rect()
            expect(dy <= y and y + h <= cancel[1], f'"{name}" of "{action}" is scrolled out of sight at 1024x768')
        app.key("Escape")
        app.wait_gone(dialog.name, role="dialog")


BOX = "6009876543219"


def stock_amoxil_in_packs(app: App):
    """One batch of the demo pharmacy becomes 300 tablets at UGX 500, in strips of 10 at UGX 4,500
    and boxes of 100 at UGX 40,000, the box with a barcode of its own."""
    connection = sqlite3.connect(app.db_path, timeout=10)
    with connection:
        drug_id, = connection.execute(
            "SELECT id FROM drugs WHERE expiry_date > CAST(strftime('%s', 'now', '+365 days') AS INTEGER) "
            "ORDER BY id LIMIT 1").fetchone()
        connection.execute(
            "UPDATE drugs SET name = 'Amoxil 500mg', quantity = 300, selling_price = 500, unit = 'tablet', "
            "pack1_name = 'strip', pack1_size = 10, pack1_price = 4500, pack2_name = 'box', pack2_size = 100, "
            "pack2_price = 40000, pack2_barcode = ? WHERE id = ?", (BOX, drug_id))
    connection.close()


@window(size=(1024, 768), user="cashier", prepare=stock_amoxil_in_packs)
def test_a_box_scanned_is_sold_as_strips(app: App):
    # The box's barcode adds a box; U twice takes the line to tablets, then to strips; two strips
    # sold. The sale reads its packs and the file holds tablets.
    last_sale = app.sql("SELECT COALESCE(MAX(id), 0) FROM sales")[0][0]
    app.open_screen("Sales")
    app.wait_focus(SEARCH, role="text")
    app.scan(BOX)
    app.wait_for_text("1 box (100 tab) x UGX 40,000 = UGX 40,000", role="label")
    app.key("Up")
    app.wait_focus("Amoxil 500mg")
    app.key("u")
    app.wait_for_text("1 tab x UGX 500 = UGX 500", role="label")
    app.key("u")
    app.wait_for_text("1 strip (10 tab) x UGX 4,500 = UGX 4,500", role="label")
    app.type("2")
    app.key("Return")
    app.wait_for_text("2 strips (20 tab) x UGX 4,500 = UGX 9,000", role="label")
    app.key("F9")
    preview = app.find(contains="Receipt_RCP", role="dialog")
    print("a box scanned, sold as two strips:", app.keys_so_far())
    app.key("Escape")
    app.wait_gone(preview.name, role="dialog")
    rows = app.sql("SELECT i.quantity, i.unit_price, i.total_price, i.unit, i.pack_name, i.pack_size, d.quantity "
                   "FROM sale_items i JOIN drugs d ON d.id = i.drug_id WHERE i.sale_id > ?", (last_sale,))
    expect(rows == [(20, 450.0, 9000.0, "tablet", "strip", 10, 280)], f"the sale stored {rows}")
    # The stored sale reads its packs, as its receipt and every reprint do.
    app.find("Sales History", role="push button").click()
    app.wait_focus(HISTORY_SEARCH, role="text")
    sales = app.find("Sales", role="table")
    app.wait_until(lambda: app.row_count(sales) >= 1, "today's sales")
    app.click_row(sales, 0, column=1)
    items = app.find("Items", role="table")
    app.wait_until(lambda: any("2 strips (20 tab)" in row for row in app.cells(items)), "the sale's line in packs")
    expect(any(row[1:] == ["2 strips (20 tab)", "UGX 4,500", "UGX 9,000"] for row in app.cells(items)),
           f"the sale's lines read {app.cells(items)}")


if __name__ == "__main__":
    run(globals())
