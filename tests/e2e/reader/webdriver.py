"""A small WebDriver client for the real program: WebKitWebDriver starts the program with the
harness's flag, and the tests talk the W3C protocol to it over HTTP."""
import base64
import json
import os
import signal
import socket
import subprocess
import time
import urllib.error
import urllib.request
from pathlib import Path


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


# The program's application name on the session bus.
APP_NAME = "org.fennwold.Fennwold"


def bus_name_taken(name):
    """Whether a process holds the name on the session bus (false without one)."""
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        return False
    r = subprocess.run(
        [
            "dbus-send",
            "--session",
            "--print-reply",
            "--dest=org.freedesktop.DBus",
            "/org/freedesktop/DBus",
            "org.freedesktop.DBus.NameHasOwner",
            f"string:{name}",
        ],
        capture_output=True,
        text=True,
    )
    return "boolean true" in r.stdout


class WebDriverError(Exception):
    pass


class Driver:
    """One WebKitWebDriver process and one session of the program under it."""

    def __init__(self, program, args=(), env=None, timeout=60):
        self.port = free_port()
        self.env = dict(env or os.environ)
        self.env["FENNWOLD_WEBDRIVER"] = "1"
        self.driver = subprocess.Popen(
            ["WebKitWebDriver", f"--port={self.port}"],
            env=self.env,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        deadline = time.time() + 20
        while True:
            try:
                self._call("GET", "/status")
                break
            except (urllib.error.URLError, ConnectionError):
                if time.time() > deadline:
                    raise WebDriverError("WebKitWebDriver did not start")
                time.sleep(0.1)
        caps = {"webkitgtk:browserOptions": {"binary": str(program), "args": list(args)}}
        # The driver starts the program as soon as it is asked for a session.
        self.exec_ms = time.time() * 1000
        answer = self._call("POST", "/session", {"capabilities": {"alwaysMatch": caps}}, timeout=timeout)
        self.session = answer["sessionId"]

    def _call(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(
            f"http://127.0.0.1:{self.port}{path}",
            data=data,
            method=method,
            headers={"Content-Type": "application/json"},
        )
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                return json.loads(response.read() or b"null").get("value")
        except urllib.error.HTTPError as e:
            raise WebDriverError(f"{method} {path}: {e.read().decode(errors='replace')}") from None

    def cmd(self, method, path, body=None, timeout=60):
        return self._call(method, f"/session/{self.session}{path}", body, timeout)

    def run(self, script, *args):
        """Runs a script in the page (its body returns a value) and answers what it returned."""
        return self.cmd("POST", "/execute/sync", {"script": script, "args": list(args)})

    def run_async(self, script, *args, timeout=60):
        return self.cmd("POST", "/execute/async", {"script": script, "args": list(args)}, timeout=timeout)

    def wait_for(self, script, *args, seconds=60, what=None, quiet=False):
        """Waits until the script returns something truthy and answers it. The default is a bound
        for a hang: a window's start takes several seconds on two cores shared with other suites.
        `quiet` answers None at the end instead of raising."""
        deadline = time.time() + seconds
        last = None
        while time.time() < deadline:
            try:
                last = self.run(script, *args)
            except WebDriverError as e:
                last = str(e)
            if last and not (isinstance(last, str) and last.startswith("POST")):
                return last
            time.sleep(0.1)
        if quiet:
            return None
        raise WebDriverError(f"timed out waiting for {what or script}: last {last!r}")

    def find(self, css):
        """The element reference of the first match (the protocol's one-key object)."""
        return self.cmd("POST", "/element", {"using": "css selector", "value": css})

    def click(self, css):
        """A real click on the element, brought into view first."""
        element = self.find(css)
        self.run("arguments[0].scrollIntoView({block: 'center'})", element)
        self.cmd("POST", f"/element/{next(iter(element.values()))}/click", {})

    def keys(self, *keys):
        """Presses keys on the focused element, one after another (real key events)."""
        actions = []
        for k in keys:
            actions += [{"type": "keyDown", "value": k}, {"type": "keyUp", "value": k}]
        self.cmd("POST", "/actions", {"actions": [{"type": "key", "id": "kb", "actions": actions}]})
        self.cmd("DELETE", "/actions")

    def centre(self, css):
        """The viewport point at the middle of the element, once it is drawn and has stayed in place
        for two looks: a figure redraws itself at the width of its space just after it appears,
        which replaces its elements."""
        self.run("document.querySelector(arguments[0])?.scrollIntoView({block: 'center'})", css)
        look = (
            "const e = document.querySelector(arguments[0]); if (!e) return null; "
            "const r = e.getBoundingClientRect(); "
            "return r.width > 0 && [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]"
        )
        last = None
        deadline = time.time() + 30
        while time.time() < deadline:
            now = self.wait_for(look, css, what=f"{css} drawn")
            if now == last:
                return now
            last = now
            time.sleep(0.15)
        raise WebDriverError(f"{css} kept moving: last at {last}")

    def drag(self, css, dx, dy, steps=6):
        """Presses the primary button on the element's middle, moves by (dx, dy) in steps and lets
        go. The element is found by its point on the screen at the press, not by a reference taken
        earlier, which a redraw would leave pointing at an element no longer in the page."""
        x, y = self.centre(css)
        moves = [
            {"type": "pointerMove", "duration": 0, "origin": "viewport", "x": x, "y": y},
            {"type": "pointerDown", "button": 0},
        ]
        for i in range(1, steps + 1):
            moves.append(
                {
                    "type": "pointerMove",
                    "duration": 30,
                    "origin": "viewport",
                    "x": x + round(dx * i / steps),
                    "y": y + round(dy * i / steps),
                }
            )
        moves.append({"type": "pointerUp", "button": 0})
        pointer = {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": moves}
        self.cmd("POST", "/actions", {"actions": [pointer]})
        self.cmd("DELETE", "/actions")

    def click_at(self, css):
        """A real click at the element's point on the screen (for SVG shapes a figure redraws)."""
        x, y = self.centre(css)
        moves = [
            {"type": "pointerMove", "duration": 0, "origin": "viewport", "x": x, "y": y},
            {"type": "pointerDown", "button": 0},
            {"type": "pointerUp", "button": 0},
        ]
        pointer = {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": moves}
        self.cmd("POST", "/actions", {"actions": [pointer]})
        self.cmd("DELETE", "/actions")

    def chord(self, *keys):
        """Holds the keys down together, then lets them go in the reverse order (Control+A)."""
        actions = [{"type": "keyDown", "value": k} for k in keys]
        actions += [{"type": "keyUp", "value": k} for k in reversed(keys)]
        self.cmd("POST", "/actions", {"actions": [{"type": "key", "id": "kb", "actions": actions}]})
        self.cmd("DELETE", "/actions")

    def screenshot(self, path):
        png = base64.b64decode(self.cmd("GET", "/screenshot"))
        with open(path, "wb") as f:
            f.write(png)

    def window_size(self, width, height):
        self.cmd("POST", "/window/rect", {"width": width, "height": height})

    def _children(self):
        """The processes the driver started (the program), by pid."""
        pids = []
        for task in Path(f"/proc/{self.driver.pid}/task").glob("*"):
            try:
                pids += [int(p) for p in (task / "children").read_text().split()]
            except OSError:
                pass
        return pids

    def quit(self):
        """Ends the session and the driver, and the program the driver started if it is still there."""
        children = self._children()
        try:
            self.cmd("DELETE", "", timeout=20)
        except Exception:
            pass
        self.driver.terminate()
        try:
            self.driver.wait(10)
        except subprocess.TimeoutExpired:
            self.driver.kill()
        deadline = time.time() + 10
        for pid in children:
            while Path(f"/proc/{pid}").exists() and time.time() < deadline:
                time.sleep(0.1)
            if Path(f"/proc/{pid}").exists():
                try:
                    os.kill(pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        # A unique program's next start would hand over to this one while its bus name lingers.
        deadline = time.time() + 10
        while time.time() < deadline and (
            any(Path(f"/proc/{pid}").exists() for pid in children) or bus_name_taken(APP_NAME)
        ):
            time.sleep(0.1)


# Key names of the WebDriver protocol.
KEY = {
    "Tab": "\ue004",
    "Enter": "\ue007",
    "Escape": "\ue00c",
    "Space": " ",
    "Right": "\ue014",
    "Left": "\ue012",
    "Down": "\ue015",
    "Up": "\ue013",
    "Home": "\ue011",
    "End": "\ue010",
    "Shift": "\ue008",
    "Control": "\ue009",
    "PageUp": "\ue00e",
    "PageDown": "\ue00f",
}
