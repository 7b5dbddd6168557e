"""Real-window tests: the application under Xvfb with a window manager, driven as a person drives it.

Keys and the pointer go through the X server (xdotool); what the window shows is read from the
accessibility tree (AT-SPI, through Debian's python3-pyatspi), by the names a screen reader
announces, which are the visible labels. Every test gets its own X display (a free one), window
manager, session bus and home folder with a prepared database, so tests run side by side.

A test file holds functions named test_<flow>, each taking an App:

    from quorvel_window import App, run, window

    @window(size=(1024, 768), user="cashier")
    def test_scan_a_drug(app: App):
        field = app.find("Search drugs by name, barcode, or batch...", role="text")
        app.scan(app.sql("SELECT barcode FROM drugs WHERE barcode IS NOT NULL LIMIT 1")[0][0])
        app.wait_for_text("Cart Items (1)")

    if __name__ == "__main__":
        run(globals())

`python3 <file> <flow>` runs one flow (CTest registers one test per flow); on a failure the screen,
the accessibility tree and the application's output are kept under QUORVEL_WINDOW_ARTIFACTS.
Waits are on conditions (a text shown, a control focused), polled, never fixed sleeps.
"""

import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
import traceback

# Known passwords of the seeded accounts of every prepared database.
PASSWORDS = {
    "admin": "window-admin-1",
    "cashier": "window-cashier-1",
    "stockmanager": "window-stock-1",
}

DEFAULT_TIMEOUT = 15.0
POLL = 0.05

# Roles whose children are items of a model: walked only through the table interface.
_ITEM_VIEW_ROLES = {"table", "tree table", "list", "tree"}


class WindowTestFailure(AssertionError):
    pass


def window(size=(1024, 768), user=None, prepare=None, maximised=None):
    """Marks a flow's screen size (the X screen's), the account it signs in as (None: stays at
    the sign-in screen) and an optional prepare(db_path) run on the database before the start."""

    def mark(function):
        function.window = {"size": size, "user": user, "prepare": prepare}
        return function

    return mark


def _which(program):
    path = shutil.which(program)
    if not path:
        raise WindowTestFailure(f"{program} is missing: run scripts/install-deps.sh")
    return path


class Control:
    """One accessible object of the window: a button, a field, a label, a table..."""

    def __init__(self, app, accessible):
        self.app = app
        self.acc = accessible

    @property
    def name(self):
        return self.acc.name or ""

    @property
    def role(self):
        return self.acc.getRoleName()

    def states(self):
        import pyatspi

        state = self.acc.getState()
        names = {
            pyatspi.STATE_FOCUSED: "focused",
            pyatspi.STATE_SHOWING: "showing",
            pyatspi.STATE_ENABLED: "enabled",
            pyatspi.STATE_SELECTED: "selected",
            pyatspi.STATE_CHECKED: "checked",
            pyatspi.STATE_FOCUSABLE: "focusable",
        }
        return {label for key, label in names.items() if state.contains(key)}

    @property
    def focused(self):
        return "focused" in self.states()

    @property
    def enabled(self):
        return "enabled" in self.states()

    def rect(self):
        """(x, y, width, height) on the screen."""
        import pyatspi

        box = self.acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height

    def center(self):
        x, y, w, h = self.rect()
        return x + w // 2, y + h // 2

    def click(self, button=1, double=False):
        x, y = self.center()
        self.app.click_at(x, y, button=button, double=double)
        return self

    def text(self):
        """The text a field holds (its name for anything without text)."""
        try:
            text = self.acc.queryText()
            return text.getText(0, text.characterCount)
        except NotImplementedError:
            return self.name

    def selected_text(self):
        text = self.acc.queryText()
        if text.getNSelections() == 0:
            return ""
        start, end = text.getSelection(0)
        return text.getText(start, end)

    def children(self):
        return [Control(self.app, self.acc.getChildAtIndex(i)) for i in range(self.acc.childCount)]

    def __repr__(self):
        return f'{self.role} "{self.name}"'


class App:
    """The application in a window of its own X screen; see the module's text for the use."""

    def __init__(self, name, size=(1024, 768), artifacts=None):
        self.name = name
        self.size = size
        self.binary = os.environ.get("QUORVEL_APP") or _which("quorvel-pharmacy")
        self.artifacts = artifacts or os.environ.get("QUORVEL_WINDOW_ARTIFACTS") or os.path.abspath(
            "window-artifacts")
        self.root = tempfile.mkdtemp(prefix="quorvel-window-")
        self.home = os.path.join(self.root, "home")
        self.db_path = os.path.join(self.home, "Documents", "quorvel_pharmacy.db")
        self._processes = []
        self._log = None
        self._app = None
        self._desktop_app = None
        # Popups (menus, drop-down lists) are windows of their own that the application's tree
        # leaves out: they are known from the events that show them.
        self._popups = []
        self._listening = False
        # What the flow pressed (a chord such as ctrl+p is one key) and scanned, for its key count.
        self.keys_pressed = 0
        self.scans = 0
        self.env = self._environment()

    # ---- start and stop ----

    def _environment(self):
        env = {key: value for key, value in os.environ.items() if not key.startswith(("QT_", "XDG_"))}
        runtime = os.path.join(self.root, "runtime")
        os.makedirs(runtime, mode=0o700)
        os.makedirs(os.path.join(self.home, "Documents"))
        os.makedirs(os.path.join(self.home, "Downloads"))
        env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": runtime,
            "LANG": "C.UTF-8",
            "QUORVEL_INITIAL_ADMIN_PASSWORD": PASSWORDS["admin"],
            "QUORVEL_INITIAL_CASHIER_PASSWORD": PASSWORDS["cashier"],
            "QUORVEL_INITIAL_STOCK_MANAGER_PASSWORD": PASSWORDS["stockmanager"],
        })
        env.pop("QUORVEL_DATABASE_URL", None)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        return env

    def _spawn(self, args, **kwargs):
        process = subprocess.Popen(args, env=self.env, start_new_session=True, **kwargs)
        self._processes.append(process)
        return process

    def prepare_demo(self):
        """The demo pharmacy of `--demo-data`, dated around today, with the known passwords."""
        env = dict(self.env, QT_QPA_PLATFORM="offscreen")
        done = subprocess.run([self.binary, "--demo-data"], env=env, capture_output=True, text=True,
                              timeout=120)
        if done.returncode != 0:
            raise WindowTestFailure("--demo-data failed: " + done.stdout + done.stderr)

    def start(self):
        width, height = self.size
        # Xvfb takes the first free display and says which on the pipe.
        read_end, write_end = os.pipe()
        self._spawn([_which("Xvfb"), "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
                     "-nolisten", "tcp", "-noreset", "-dpi", "96"], pass_fds=(write_end,),
                    stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            display = pipe.readline().strip()
        if not display:
            raise WindowTestFailure("Xvfb did not start")
        self.env["DISPLAY"] = ":" + display
        ready = os.path.join(self.root, "wm-ready")
        self._spawn([_which("openbox"), "--startup", f"touch {ready}"], stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL)
        self.wait_until(lambda: os.path.exists(ready), "the window manager to start")
        # A session bus of its own; the accessibility bus is started on it by activation.
        bus = self._spawn([_which("dbus-daemon"), "--session", "--nofork", "--print-address=1"],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.env["DBUS_SESSION_BUS_ADDRESS"]
        os.environ["DISPLAY"] = self.env["DISPLAY"]
        self._spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self._log = open(os.path.join(self.root, "app.log"), "w")
        self.launch()

    def launch(self):
        """Starts the application (again) on this screen and waits for its window."""
        app_env = dict(self.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                       QT_ACCESSIBILITY="1", QT_LOGGING_RULES="qt.qpa.*=false;qt.accessibility.*=false")
        if "ASAN_OPTIONS" in app_env:
            # Under AddressSanitizer: libxkbcommon-x11 hands strndup a keymap name that has no NUL
            # within its bound, which strict string checks take for an overflow (strndup stops at
            # the bound). Everything else is checked as in the other tests.
            app_env["ASAN_OPTIONS"] = ":".join(
                option for option in app_env["ASAN_OPTIONS"].split(":")
                if not option.startswith("strict_string_checks")) + ":strict_string_checks=0"
        self._desktop_app = None
        self._popups = []
        self._app = subprocess.Popen([self.binary], env=app_env, start_new_session=True, stdout=self._log,
                                     stderr=subprocess.STDOUT)
        self._processes.append(self._app)
        self.wait_until(self._find_desktop_app, "the application's window on the accessibility bus",
                        timeout=30)
        self.wait_until(lambda: self._window_id() is not None, "the application's window", timeout=30)

    def quit(self):
        """Closes the window as a person does (Alt+F4 through the window manager); waits for the end."""
        self.key("alt+F4")
        app, self._app = self._app, None
        try:
            code = app.wait(timeout=DEFAULT_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise WindowTestFailure("the application did not end after its window was closed") from None
        if code != 0:
            raise WindowTestFailure(f"the application ended with {code}")

    def stop(self):
        for process in reversed(self._processes):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        deadline = time.monotonic() + 5
        for process in self._processes:
            try:
                process.wait(timeout=max(0.1, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
        if self._log:
            self._log.close()

    def cleanup(self):
        shutil.rmtree(self.root, ignore_errors=True)

    # ---- waiting ----

    def wait_until(self, condition, what, timeout=DEFAULT_TIMEOUT):
        """Polls condition() until it gives something true, and returns that."""
        deadline = time.monotonic() + timeout
        last_error = None
        while True:
            if self._app is not None and self._app.poll() is not None:
                raise WindowTestFailure(f"the application exited ({self._app.returncode}) while waiting for {what}")
            try:
                value = condition()
                if value:
                    return value
            except Exception as error:  # the tree changes under the walk: try again
                last_error = error
            if time.monotonic() > deadline:
                detail = f" (last error: {last_error})" if last_error else ""
                raise WindowTestFailure(f"timed out after {timeout:.0f} s waiting for {what}{detail}")
            time.sleep(POLL)

    # ---- the accessibility tree ----

    def _find_desktop_app(self):
        import pyatspi
        from gi.repository import Atspi

        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            candidate = desktop.getChildAtIndex(i)
            if candidate is not None and candidate.name == "Quorvel Pharmacy Management System":
                # Read names and states live: a cached label would show an old text.
                candidate.set_cache_mask(Atspi.Cache.NONE)
                self._desktop_app = candidate
                if not self._listening:
                    self._listening = True
                    pyatspi.Registry.registerEventListener(self._on_showing, "object:state-changed:showing")
                return True
        return False

    def _on_showing(self, event):
        try:
            if event.detail1 and event.source.getRoleName() in ("popup menu", "menu", "list", "window"):
                if all(event.source != popup for popup in self._popups):
                    self._popups.append(event.source)
        except Exception:
            pass

    def _pump(self):
        """Delivers the accessibility events that arrived (the popups that opened)."""
        from gi.repository import GLib

        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

    def _roots(self):
        import pyatspi

        self._pump()
        showing = []
        for popup in self._popups:
            try:
                if popup.getState().contains(pyatspi.STATE_SHOWING):
                    showing.append(popup)
            except Exception:
                pass
        self._popups = showing
        return [self._desktop_app] + showing

    def _walk(self, accessible, visit, showing_only=True):
        """Visits the showing controls under `accessible` (under every window when None) until
        visit() says yes; gives that control."""
        import pyatspi

        if accessible is None:
            for root in self._roots():
                found = self._walk(root, visit, showing_only)
                if found is not None:
                    return found
            return None
        stack = [accessible]
        while stack:
            node = stack.pop()
            if node is None:
                continue
            state = node.getState()
            if showing_only and node is not accessible and not state.contains(pyatspi.STATE_SHOWING):
                continue
            if visit(node):
                return node
            if node.getRoleName() in _ITEM_VIEW_ROLES and node is not accessible:
                continue
            count = node.childCount
            for i in reversed(range(min(count, 400))):
                stack.append(node.getChildAtIndex(i))
        return None

    def _matches(self, node, name, role, contains):
        node_name = node.name or ""
        if name is not None and node_name != name:
            return False
        if contains is not None and contains not in node_name:
            return False
        return role is None or node.getRoleName() == role

    def find(self, name=None, role=None, contains=None, timeout=DEFAULT_TIMEOUT, within=None):
        """The first showing control with that accessible name (or a name containing `contains`)
        and role ("push button", "text", "label", "table", "check box", "menu item"...)."""
        root = within.acc if within else None
        what = f'{role or "control"} "{name if name is not None else contains}"'
        found = self.wait_until(lambda: self._walk(root, lambda n: self._matches(n, name, role, contains)),
                                what + " to show", timeout=timeout)
        return Control(self, found)

    def find_all(self, name=None, role=None, contains=None, within=None):
        root = within.acc if within else None
        found = []
        self._walk(root, lambda n: found.append(n) if self._matches(n, name, role, contains) else None)
        return [Control(self, node) for node in found]

    def exists(self, name=None, role=None, contains=None):
        return self._walk(None, lambda n: self._matches(n, name, role, contains)) is not None

    def wait_for_text(self, text, role=None, timeout=DEFAULT_TIMEOUT):
        """Waits until a showing control's name contains the text; gives that control."""
        return self.find(contains=text, role=role, timeout=timeout)

    def wait_gone(self, name=None, contains=None, role=None, timeout=DEFAULT_TIMEOUT):
        self.wait_until(lambda: not self.exists(name=name, contains=contains, role=role),
                        f'"{name or contains}" to go', timeout=timeout)

    def focused(self):
        """The control that has the keyboard focus (the deepest focused one), or None."""
        import pyatspi

        found = []
        self._walk(None, lambda n: found.append(n) if n.getState().contains(pyatspi.STATE_FOCUSED)
                   else None)
        return Control(self, found[-1]) if found else None

    def wait_focus(self, name, role=None, timeout=DEFAULT_TIMEOUT):
        def check():
            control = self.focused()
            return control if control and control.name == name and (role is None or control.role == role) else None

        try:
            return self.wait_until(check, f'the focus on "{name}"', timeout=timeout)
        except WindowTestFailure as failure:
            control = self.focused()
            raise WindowTestFailure(f"{failure}; the focus is on {control}") from None

    def tab_to(self, name, role=None, backwards=False, most=40):
        """Presses Tab (Shift+Tab backwards) until the focus is on the named control; gives it."""
        for _ in range(most):
            control = self.focused()
            if control and control.name == name and (role is None or control.role == role):
                return control
            before = control.acc if control else None
            self.key("shift+Tab" if backwards else "Tab")
            self.wait_until(lambda: (lambda now: now is not None and now.acc != before)(self.focused()),
                            "the focus to move")
        raise WindowTestFailure(f'Tab never reached "{name}"; the focus is on {self.focused()}')

    def tree(self):
        """The showing part of the accessibility tree as text (kept with a failure)."""
        lines = []

        def visit(node, depth=0):
            try:
                lines.append("  " * depth + f'{node.getRoleName()} "{node.name}"')
                if node.getRoleName() in _ITEM_VIEW_ROLES:
                    return
                for i in range(min(node.childCount, 400)):
                    child = node.getChildAtIndex(i)
                    import pyatspi

                    if child is not None and child.getState().contains(pyatspi.STATE_SHOWING):
                        visit(child, depth + 1)
            except Exception as error:
                lines.append("  " * depth + f"<{error}>")

        if self._desktop_app is not None:
            for root in self._roots():
                visit(root)
        return "\n".join(lines)

    # ---- tables ----

    def cells(self, table):
        """The table's cells as texts, row by row (the header row left out)."""
        face = table.acc.queryTable()
        return [[(face.getAccessibleAt(r, c).name or "") for c in range(face.nColumns)] for r in range(face.nRows)]

    def headers(self, table):
        face = table.acc.queryTable()
        return [face.getColumnDescription(c) for c in range(face.nColumns)]

    def row_count(self, table):
        return table.acc.queryTable().nRows

    def cell(self, table, row, column=0):
        return Control(self, table.acc.queryTable().getAccessibleAt(row, column))

    def click_row(self, table, row, column=0, button=1, double=False):
        """Clicks the middle of a cell (the first column unless told), as the pointer would."""
        return self.cell(table, row, column).click(button=button, double=double)

    # ---- keyboard and pointer ----

    def _xdotool(self, *args):
        subprocess.run([_which("xdotool"), *args], env=self.env, check=True)

    def key(self, *keys):
        """Presses keys one after the other, by their X names: "Return", "Tab", "F9", "ctrl+p"."""
        self.keys_pressed += len(keys)
        self._xdotool("key", "--delay", "40", *keys)

    def type(self, text, delay_ms=15):
        self.keys_pressed += len(text)
        self._xdotool("type", "--delay", str(delay_ms), text)

    def scan(self, code):
        """A barcode scanner: the code typed fast, then Enter."""
        self.scans += 1
        self._xdotool("type", "--delay", "4", code)
        self._xdotool("key", "Return")

    def keys_so_far(self):
        """"<n> keys and <m> scans": what a person pressed (a chord is one key) since the start."""
        return f"{self.keys_pressed} keys and {self.scans} scans"

    def click_at(self, x, y, button=1, double=False):
        args = ["mousemove", "--sync", str(x), str(y), "click"]
        if double:
            args += ["--repeat", "2", "--delay", "60"]
        self._xdotool(*args, str(button))

    # ---- the window ----

    def _window_id(self):
        done = subprocess.run([_which("xdotool"), "search", "--onlyvisible", "--name",
                               "^Quorvel Pharmacy Management System$"], env=self.env, capture_output=True,
                              text=True)
        ids = done.stdout.split()
        return ids[-1] if ids else None

    def window_geometry(self):
        """(x, y, width, height) of the main window's contents on the screen."""
        done = subprocess.run([_which("xwininfo"), "-id", self._window_id()], env=self.env, capture_output=True,
                              text=True, check=True)
        values = {}
        for line in done.stdout.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]), int(values["Width"]),
                int(values["Height"]))

    def resize_window(self, width, height):
        """Resizes the main window as a person dragging its corner would."""
        self._xdotool("windowsize", self._window_id(), str(width), str(height))

    def screenshot(self, name):
        """The whole screen as <artifacts>/<test>-<name>.png; gives the path."""
        os.makedirs(self.artifacts, exist_ok=True)
        path = os.path.join(self.artifacts, f"{self.name}-{name}.png")
        subprocess.run([_which("import"), "-window", "root", path], env=self.env, check=True,
                       stderr=subprocess.DEVNULL)
        return path

    # ---- the session ----

    def sign_in(self, username):
        """Signs in at the sign-in screen with the account's known password; waits for the dashboard."""
        self.find("Username", role="text").click()
        self.type(username)
        self.find("Password", role="password text").click()
        self.type(PASSWORDS[username])
        self.key("Return")
        self.find("Dashboard", role="label", timeout=20)

    def open_screen(self, label):
        """Chooses a sidebar entry ("Sales", "Inventory"...) with the pointer."""
        self.find(label, role="push button", within=self.find("Navigation")).click()

    # ---- the data ----

    def sql(self, query, params=()):
        """Rows of a read of the application's database (bound parameters only)."""
        connection = sqlite3.connect(f"file:{self.db_path}?mode=ro", uri=True, timeout=10)
        try:
            return connection.execute(query, params).fetchall()
        finally:
            connection.close()

    def keep_failure(self):
        os.makedirs(self.artifacts, exist_ok=True)
        saved = []
        try:
            saved.append(self.screenshot("failure"))
        except Exception as error:
            print(f"no screenshot: {error}", file=sys.stderr)
        try:
            path = os.path.join(self.artifacts, f"{self.name}-tree.txt")
            with open(path, "w") as out:
                out.write(self.tree())
            saved.append(path)
        except Exception as error:
            print(f"no tree: {error}", file=sys.stderr)
        log = os.path.join(self.root, "app.log")
        if os.path.exists(log):
            target = os.path.join(self.artifacts, f"{self.name}-app.log")
            shutil.copyfile(log, target)
            saved.append(target)
        return saved


def run(namespace, argv=None):
    """Runs the flow named on the command line (test_<name> of the file; all when none is named)."""
    argv = sys.argv[1:] if argv is None else argv
    flows = {name[len("test_"):]: function for name, function in namespace.items()
             if name.startswith("test_") and callable(function)}
    chosen = argv or sorted(flows)
    failed = 0
    for flow in chosen:
        if flow not in flows:
            print(f"no flow {flow}; flows: {', '.join(sorted(flows))}", file=sys.stderr)
            return 2
        failed += not run_flow(flow, flows[flow])
    sys.exit(1 if failed else 0)


def run_flow(flow, function):
    options = getattr(function, "window", {"size": (1024, 768), "user": None, "prepare": None})
    app = App(flow, size=options["size"])
    started = time.monotonic()
    ok = False
    try:
        app.prepare_demo()
        if options.get("prepare"):
            options["prepare"](app)
        app.start()
        if options.get("user"):
            app.sign_in(options["user"])
            app.keys_pressed = app.scans = 0
        function(app)
        ok = True
    except Exception:
        traceback.print_exc()
        for path in app.keep_failure():
            print(f"kept: {path}", file=sys.stderr)
    finally:
        app.stop()
        app.cleanup()
    print(f"{flow}: {'passed' if ok else 'FAILED'} in {time.monotonic() - started:.1f} s")
    return ok
