"""Screenshots of every main screen in the real window, to look at after a change of layout.

    /usr/bin/python3 tests/window/screens.py [--out DIR] [--size 1024x768 ...] [--only NAME ...]

Each size gets its own X screen with a window manager and the demo pharmacy; the window opens as
it does at a till (maximised where 1280x800 does not fit). The PNGs are named <size>-<screen>.png.
"""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from quorvel_window import App  # noqa: E402

SIZES = [(1024, 768), (1366, 768), (1920, 1080)]


def tab(app, label):
    app.find(label, role="page tab").click()


def shots_as_admin(app, shot):
    shot("dashboard")
    app.open_screen("Inventory")
    app.find("Drugs", role="table", timeout=20)
    shot("inventory")
    tab(app, "Expiring Soon")
    shot("inventory-expiring")
    app.open_screen("Deliveries")
    shot("deliveries")
    app.open_screen("Stock Take")
    shot("stock-take")
    app.open_screen("Reports")
    for name in ("Sales Overview", "Profit & Loss", "Stock Analysis", "Best Sellers", "Stock Movements",
                 "Activity Log"):
        if app.exists(name, role="page tab"):
            tab(app, name)
            shot("reports-" + name.lower().replace(" & ", "-").replace(" ", "-"))
    app.open_screen("Users")
    shot("users")
    app.open_screen("Settings")
    for name in ("Company", "System", "Backup & Restore", "Receipt"):
        tab(app, name)
        shot("settings-" + name.lower().replace(" & ", "-").replace(" ", "-"))


def shots_as_cashier(app, shot):
    app.open_screen("Sales")
    search = app.find("Search drugs by name, barcode, or batch...", role="text")
    search.click()
    app.type("amox")
    app.find("Search results", role="list")
    shot("sales-search")
    app.key("Return")
    for code in app.sql("SELECT barcode FROM drugs WHERE barcode IS NOT NULL AND quantity > 5 "
                        "AND expiry_date > CAST(strftime('%s', 'now', '+60 days') AS INTEGER) LIMIT 2"):
        app.scan(code[0])
    app.wait_for_text("Cart Items (3)", role="label")
    app.find("Amount Tendered (UGX)", role="text").click()
    app.type("100000")
    shot("sales")
    app.find("Sales History", role="push button").click()
    table = app.find("Sales", role="table")
    app.wait_until(lambda: app.row_count(table) > 0, "today's sales")
    app.click_row(table, 0, column=1)
    app.find("Return Items", role="push button")
    shot("sales-history")
    app.find("Return Items", role="push button").click()
    app.find("Reason *", role="text")
    shot("return-items")
    app.key("Escape")
    app.find("Void Sale", role="push button").click()
    app.find("Reason *", role="text")
    shot("void-sale")


def one(width, height, role, out):
    app = App(f"{width}x{height}", size=(width, height), artifacts=out)
    try:
        app.prepare_demo()
        app.start()
        if role == "login":
            app.find("Username", role="text")
            time.sleep(1.5)  # the sign-in card fades in; nothing tells when it is drawn whole
            print(app.screenshot("login"))
            return
        app.sign_in(role)
        shot = lambda name: print(app.screenshot(name))  # noqa: E731
        (shots_as_admin if role == "admin" else shots_as_cashier)(app, shot)
    except Exception:
        app.keep_failure()
        raise
    finally:
        app.stop()
        app.cleanup()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.abspath("window-screens"))
    parser.add_argument("--size", action="append", help="WIDTHxHEIGHT (all three when none)")
    parser.add_argument("--only", action="append", help="admin, cashier or login")
    parser.add_argument("--one", help=argparse.SUPPRESS)
    options = parser.parse_args()
    if options.one:  # one size and role: the accessibility bus is bound to one session per process
        size, role = options.one.split(":")
        width, height = (int(v) for v in size.split("x"))
        one(width, height, role, options.out)
        return
    sizes = options.size or [f"{w}x{h}" for w, h in SIZES]
    failed = False
    for size in sizes:
        for role in options.only or ["login", "admin", "cashier"]:
            done = subprocess.run([sys.executable, __file__, "--out", options.out, "--one", f"{size}:{role}"])
            failed = failed or done.returncode != 0
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
