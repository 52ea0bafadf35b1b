#!/usr/bin/env python3
"""The reader window as a learner meets it: the real program under Xvfb, driven through
WebKitWebDriver with real clicks and keys, each case on a data folder of its own.

Usage: reader_e2e.py CASE --program PATH [--screenshots DIR]
Run it inside a session bus of its own (dbus-run-session), as CTest does: the program is a unique
application and a second launch hands its book over on that bus.
"""
import argparse
import json
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from webdriver import KEY, Driver, WebDriverError  # noqa: E402

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from cases import Cases, Failure, check  # noqa: E402

CASES = Cases()
case = CASES.case

# The page's sources: the export text is made with the page's own code under Node.
WEB = Path(__file__).resolve().parents[3] / "web"


SCREEN = "return document.documentElement.getAttribute('data-screen')"
ATTRS = """const r = document.documentElement; const out = {};
for (const a of r.getAttributeNames()) if (a.startsWith('data-')) out[a] = r.getAttribute(a);
return out;"""
SHELF_READY = "return document.querySelector('[data-library-count]') && !document.querySelector('.lib-entry [data-entry-line]')?.textContent.startsWith('…') && document.querySelector('[data-library-count]').getAttribute('data-library-count')"
CHAPTER = "const h = document.querySelector('main#main .fenn-chapter h1'); return h && [location.hash, h.textContent]"
ACTIVE = "const a = document.activeElement; return a ? (a.getAttribute('data-entry') || a.getAttribute('data-action') || a.textContent.trim().slice(0, 40)) : null"


class Env:
    def __init__(self, program, work, shots):
        self.program = program
        self.work = work
        self.shots = shots
        self.data = work / "xdg"
        self.data.mkdir()
        self.xvfb = None

    def environ(self):
        env = dict(os.environ, XDG_DATA_HOME=str(self.data), NO_AT_BRIDGE="1", DISPLAY=self.display())
        return env

    def display(self):
        if self.xvfb is None:
            read_fd, write_fd = os.pipe()
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1400x1000x24", "-nolisten", "tcp"],
                pass_fds=(write_fd,),
                stderr=subprocess.DEVNULL,
            )
            os.close(write_fd)
            with os.fdopen(read_fd) as f:
                self._display = ":" + f.readline().strip()
        return self._display

    def start(self, *args):
        return Driver(self.program, [str(a) for a in args], self.environ())

    def app_data(self):
        """The program's data folder (profiles, shelf, backup settings)."""
        return self.data / "org.fennwold.Fennwold"

    def profile_db(self, profile="default"):
        return self.app_data() / "profiles" / f"{profile}.sqlite3"

    def sample_book(self):
        return self.program.parent / "resources" / "starter-shelf" / "first-steps.fenn"

    def shot(self, driver, name):
        if self.shots:
            self.shots.mkdir(parents=True, exist_ok=True)
            time.sleep(0.3)
            driver.screenshot(str(self.shots / f"{name}.png"))

    def close(self):
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()


def program_running():
    """Whether the program holds its application name on this test's session bus."""
    r = subprocess.run(
        [
            "dbus-send",
            "--session",
            "--print-reply",
            "--dest=org.freedesktop.DBus",
            "/org/freedesktop/DBus",
            "org.freedesktop.DBus.NameHasOwner",
            "string:org.fennwold.Fennwold",
        ],
        capture_output=True,
        text=True,
    )
    return "boolean true" in r.stdout


def close_window(driver, env=None):
    """Quits the way a learner does (Ctrl+Q in the program's window) and waits until the program
    has ended (a start before that would hand over to it instead of starting anew)."""
    if env is not None:
        found = subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--class", "fennwold"],
            env=env.environ(),
            capture_output=True,
            text=True,
        )
        for wid in found.stdout.split()[:1]:
            subprocess.run(["xdotool", "windowfocus", "--sync", wid, "key", "ctrl+q"], env=env.environ(), timeout=20)
        # The program makes the page's owed saves before it ends; ending the driver's session
        # first would close the page under them.
        deadline = time.time() + 60
        while program_running() and time.time() < deadline:
            time.sleep(0.1)
    driver.quit()
    deadline = time.time() + 30
    while program_running():
        if time.time() > deadline:
            raise Failure("the program did not end after its window closed")
        time.sleep(0.1)


NEXT_CHAPTER = ".chapter-nav-link--next, .fenn-pager a.fenn-pager-turn--next"
PAGER = "const p = document.querySelector('nav.fenn-pager'); return p && [+p.dataset.page, +p.dataset.pages]"


def go_to_next_chapter(d):
    """The next chapter as a learner reaches it: the chapter navigation below a scrolling chapter;
    in pages (the default), the pager's Next until it offers the next chapter."""
    for _ in range(60):
        if d.run(f"return !!document.querySelector('{NEXT_CHAPTER}')"):
            d.click(NEXT_CHAPTER)
            return
        d.click(".fenn-pager button.fenn-pager-turn--next")
    raise Failure("neither the chapter navigation nor the pager led to the next chapter")


def show_exercise(d, exercise_id):
    """Follows a link to an exercise, as the contents or a lock note would: paged, its page is shown."""
    d.run(
        "location.hash = location.hash.split('/').slice(0, 2).join('/') + '/exercise-' + arguments[0]",
        exercise_id,
    )
    d.wait_for(
        "const e = document.getElementById('exercise-' + arguments[0]); return e && e.getClientRects().length > 0",
        exercise_id,
        what=f"the exercise {exercise_id} on screen",
    )


def focus_selected_entry(d):
    # Tab from the top of the page until the shelf's selected book has the focus.
    d.run("document.activeElement?.blur(); window.focus();")
    for _ in range(12):
        d.keys(KEY["Tab"])
        if d.run("return document.activeElement?.getAttribute('role') === 'option'"):
            return
    raise Failure(f"Tab never reached the shelf; focus on {d.run(ACTIVE)!r}")


@case
def new_learner(env):
    """Empty data folder: the shelf with the starter book; open it by keys; the next chapter by a
    click; close; start again: the shelf says where the learner stopped and Continue goes there."""
    d = env.start()
    try:
        check(d.wait_for(SHELF_READY, what="the shelf") == "1", "the shelf does not hold one book")
        attrs = d.run(ATTRS)
        check(attrs.get("data-screen") == "library" and attrs.get("data-host") == "framework-linux", f"root {attrs}")
        d.wait_for("return document.documentElement.getAttribute('data-store') === 'sqlite-native'", what="the store")
        check(
            d.run("return document.querySelector('.lib-entry [data-entry-line]').textContent") == "Not started", "line"
        )
        env.shot(d, "shelf-new-learner")
        focus_selected_entry(d)
        d.keys(KEY["Enter"])
        first = d.wait_for(CHAPTER, what="the first chapter")
        attrs = d.run(ATTRS)
        check(attrs.get("data-screen") == "book" and attrs.get("data-book-source") == "package", f"root {attrs}")
        check(attrs.get("data-package-status") in ("signed", "unsigned"), f"root {attrs}")
        check(d.run("return location.search") == "?book=last", "the address does not name the last book")
        go_to_next_chapter(d)
        second = d.wait_for(
            f"const h = document.querySelector('main#main .fenn-chapter h1'); "
            f"return h && location.hash !== {first[0]!r} && [location.hash, h.textContent]",
            what="the next chapter",
        )
        check(second[1] != first[1], f"the next chapter has the first one's title {second}")
        slug = second[0].removeprefix("#/")
        d.wait_for(
            f"return (localStorage.getItem('fennwold:places') || '').includes('\"chapter\":\"{slug}\"')",
            what=f"the reading place at {slug}",
        )
    finally:
        close_window(d, env)
    d = env.start()
    try:
        d.wait_for(SHELF_READY, what="the shelf after a restart")
        line = d.wait_for(
            "const l = document.querySelector('.lib-entry [data-entry-line]').textContent; return l !== 'Not started' && l"
        )
        check(second[1] in line, f"the shelf line {line!r} does not say {second[1]!r}")
        check(d.run("return document.querySelector('[data-action=continue]').textContent") == "Continue", "no Continue")
        d.click("[data-action=continue]")
        again = d.wait_for(CHAPTER, what="the chapter after Continue")
        check(again == second, f"Continue opened {again}, not {second}")
    finally:
        close_window(d, env)


@case
def open_while_running(env):
    """A second launch with a book hands it to the running window, which opens it."""
    d = env.start()
    try:
        d.wait_for(SHELF_READY, what="the shelf")
        r = subprocess.run(
            [str(env.program), str(env.sample_book())], env=env.environ(), capture_output=True, timeout=60
        )
        check(r.returncode == 0, f"the second launch ended with {r.returncode}: {r.stderr!r}")
        d.wait_for(CHAPTER, what="the handed book in the running window")
        attrs = d.run(ATTRS)
        check(attrs.get("data-screen") == "book" and attrs.get("data-book-id"), f"root {attrs}")
    finally:
        close_window(d, env)


@case
def damaged_package(env):
    """A damaged package on the command line ends on the refusal view, never a blank window."""
    bad = env.work / "damaged.fenn"
    bad.write_bytes(b"PK\x03\x04" + b"\x00" * 40 + b"not a book")
    d = env.start(bad)
    try:
        d.wait_for("return document.querySelector('.refusal[data-refusal]')", what="the refusal")
        attrs = d.run(ATTRS)
        check(attrs.get("data-screen") == "library" and attrs.get("data-book-source") == "refused", f"root {attrs}")
        text = d.run("return document.querySelector('.refusal').textContent")
        check("Fennwold did not open “damaged.fenn”." in text and "Nothing from it was shown or run." in text, text)
        check(
            d.run("return document.activeElement?.classList.contains('lib-title')"), "the title does not have the focus"
        )
        env.shot(d, "refusal")
    finally:
        close_window(d, env)


@case
def keyboard_only(env):
    """Every screen by keys: the shelf's tab order, the settings dialog closed by Escape, a book
    opened with Enter, the contents and the chapter links reached with Tab."""
    d = env.start()
    try:
        d.wait_for(SHELF_READY, what="the shelf")
        d.run("document.activeElement?.blur()")
        order = []
        for _ in range(9):
            d.keys(KEY["Tab"])
            order.append(d.run(ACTIVE))
        for wanted in ("Help", "Settings", "+ Add book", "shelf:", "Start"):
            check(
                any(o and o.startswith(wanted) for o in order) or (wanted == "Start" and "continue" in order),
                f"Tab order {order} lacks {wanted}",
            )
        # The settings dialog opens from the keyboard and Escape closes it, focus back on its button.
        d.run("document.querySelector('.lib-settings-button').focus()")
        d.keys(KEY["Enter"])
        d.wait_for("return document.querySelector('dialog.settings-dialog')?.open", what="the settings dialog")
        env.shot(d, "settings-dialog")
        # Every group's heading starts on one line, whether it heads a field or a set of choices.
        edges = d.run(
            "return [...document.querySelectorAll('dialog.settings-dialog[open] .settings-label')]"
            ".map((e) => Math.round(e.getBoundingClientRect().left))"
        )
        check(len(edges) >= 2 and len(set(edges)) == 1, f"the settings headings start at {edges}")
        d.keys(KEY["Escape"])
        d.wait_for("return !document.querySelector('dialog.settings-dialog').open", what="Escape to close the dialog")
        check(d.run("return document.activeElement?.classList.contains('lib-settings-button')"), "focus did not return")
        focus_selected_entry(d)
        d.keys(KEY["Enter"])
        d.wait_for(CHAPTER, what="the chapter")
        d.run("document.activeElement?.blur()")
        d.keys(KEY["Tab"])
        check(
            d.run("return document.activeElement?.classList.contains('skip-link')"),
            f"the first Tab stop is {d.run(ACTIVE)!r}",
        )
        d.keys(KEY["Enter"])
        check(d.run("return document.activeElement?.tagName") == "H1", "the skip link did not reach the text")
        # Paged (the default), Tab reaches the pager: Next turns the page until the pager offers the
        # next chapter; scrolling, the chapter navigation below the text.
        for _ in range(120):
            d.keys(KEY["Tab"])
            if d.run(f"return document.activeElement?.matches('{NEXT_CHAPTER}')"):
                break
            if d.run("return document.activeElement?.matches('.fenn-pager button.fenn-pager-turn--next')"):
                d.keys(KEY["Enter"])
        else:
            raise Failure("Tab never reached the next chapter link")
        before = d.run("return location.hash")
        d.keys(KEY["Enter"])
        d.wait_for(f"return location.hash !== {before!r}", what="the next chapter by Enter")
    finally:
        close_window(d, env)


@case
def screenshots(env):
    """The shelf with its panel, the narrow window's sheet, the reader screen and its Settings, "What you know" with
    the profile panel and the review with a question due, light and dark, wide and narrow."""
    d = env.start()
    try:
        d.wait_for(SHELF_READY, what="the shelf")
        for scheme in ("light", "dark"):
            d.run(f"document.documentElement.setAttribute('data-theme', '{scheme}')")
            for width, height, size in ((1280, 860, "wide"), (420, 860, "narrow")):
                d.window_size(width, height)
                d.wait_for(f"return innerWidth <= {width} && innerWidth > {width} - 40", what="the window size")
                d.wait_for(SHELF_READY, what="the shelf")
                env.shot(d, f"shelf-{size}-{scheme}")
                if size == "narrow":
                    d.click(".lib-entry")
                    d.wait_for("return document.querySelector('[data-library-sheet]')", what="the sheet")
                    env.shot(d, f"panel-sheet-{size}-{scheme}")
                    d.click("[data-library-sheet] [data-action=continue]")
                else:
                    d.click("[data-action=continue]")
                d.wait_for(CHAPTER, what="the chapter")
                env.shot(d, f"reader-{size}-{scheme}")
                # Settings opened from the reader (from the contents in a narrow window).
                if size == "narrow":
                    d.click(".toc-toggle")
                d.click(".toc-settings .settings-button")
                d.wait_for(
                    "return document.querySelector('dialog.settings-dialog[open] .fenn-backup')",
                    what="the settings from the reader",
                )
                env.shot(d, f"settings-reader-{size}-{scheme}")
                # Whatever scrolls in the dialog, to its end at once (no smooth scrolling).
                d.run(
                    "const g = document.querySelector('dialog.settings-dialog[open]');"
                    "for (const e of [g, ...g.querySelectorAll('*')])"
                    " if (e.scrollHeight > e.clientHeight + 1) e.scrollTo({top: e.scrollHeight, behavior: 'instant'});"
                )
                env.shot(d, f"settings-reader-foot-{size}-{scheme}")
                d.keys(KEY["Escape"])
                d.wait_for("return !document.querySelector('dialog.settings-dialog[open]')", what="the settings closed")
                if size == "narrow":
                    d.click(".toc-toggle")
                d.click(".library-button")
                d.wait_for(SHELF_READY, what="the shelf again")
        # "What you know" with the profile panel at its foot, and the review with a question due.
        d.run("document.documentElement.setAttribute('data-theme', 'light')")
        d.window_size(1280, 860)
        due_review_state(d, env)
        for scheme in ("light", "dark"):
            d.run(f"document.documentElement.setAttribute('data-theme', '{scheme}')")
            for width, height, size in ((1280, 860, "wide"), (420, 860, "narrow")):
                d.window_size(width, height)
                d.wait_for(f"return innerWidth <= {width} && innerWidth > {width} - 40", what="the window size")
                d.run("location.hash = '#/progress'")
                d.wait_for("return document.querySelector('.fenn-know-summary')", what="the know page")
                d.run("scrollTo(0, 0)")
                env.shot(d, f"know-{size}-{scheme}")
                d.run("document.querySelector('[data-profile-data]').scrollIntoView({block: 'end'})")
                env.shot(d, f"know-foot-{size}-{scheme}")
                d.run("location.hash = '#/review'")
                d.wait_for("return document.querySelector('main [data-review=active] .fenn-ex')", what="the review")
                d.run("scrollTo(0, 0)")
                env.shot(d, f"review-{size}-{scheme}")
    finally:
        close_window(d, env)


def answer_file_dialog(env, title, path, opening):
    """Plays the learner in the toolkit's file dialog titled `title`: the whole path typed (into
    the name field of a save dialog, the location field of an open dialog), then Enter. Under load
    keys typed before the field has focus go elsewhere, and an Enter may only close the field's
    completion list: so the field is read back and typed again until it holds the path, and Enter
    is pressed until the dialog goes."""
    deadline = time.time() + 30
    while not (wid := dialog_window(env, title)):
        if time.time() > deadline:
            raise Failure(f"no dialog titled {title!r} came")
        time.sleep(0.2)

    def xdo(*args):
        subprocess.run(["xdotool", *args], env=env.environ(), timeout=20, check=True)

    def focus():
        """Focuses the dialog; False when it has gone."""
        try:
            xdo("windowfocus", "--sync", wid)
            return True
        except subprocess.CalledProcessError:
            if dialog_window(env, title):
                raise
            return False

    held = None
    for _ in range(4):
        if not focus():
            return
        if opening:
            xdo("key", "--clearmodifiers", "ctrl+l")
        xdo("key", "--clearmodifiers", "ctrl+a")
        xdo("type", "--delay", "15", str(path))
        held = field_text(env, xdo, str(path))
        if held != str(path):
            continue
        xdo("key", "End")  # the text unselected again, as typed
        for _ in range(4):
            xdo("key", "Return")
            gone_by = time.time() + 5
            while time.time() < gone_by:
                if not dialog_window(env, title):
                    return
                time.sleep(0.2)
            if not focus():
                return
        # Still there after several Enters: the field led somewhere else; type the path again.
    raise Failure(f"the dialog {title!r} did not take {str(path)!r}; its field holds {held!r}")


def dialog_window(env, title):
    """The id of the visible window titled `title`, or None."""
    found = subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", f"^{re.escape(title)}$"],
        env=env.environ(),
        capture_output=True,
        text=True,
    )
    ids = found.stdout.split()
    return ids[0] if ids else None


def field_text(env, xdo, expected):
    """The text of the dialog's focused field: selected whole, then read from the X primary
    selection the toolkit offers for it, until it is `expected` or a few seconds have passed (the
    toolkit takes the selection over once it has handled the keys); None when nothing came."""
    xdo("key", "--clearmodifiers", "ctrl+a")
    text = None
    until = time.time() + 3
    while True:
        read = subprocess.run(
            ["xclip", "-o", "-selection", "primary"], env=env.environ(), capture_output=True, text=True, timeout=20
        )
        if read.returncode == 0:
            text = read.stdout
        if text == expected or time.time() > until:
            return text
        time.sleep(0.1)


def tab_to(d, script, what, limit=60):
    """Presses Tab until the script says the focused element is the one wanted."""
    for _ in range(limit):
        d.keys(KEY["Tab"])
        if d.run(f"const a = document.activeElement; return !!(a && ({script}))"):
            return
    raise Failure(f"Tab never reached {what}; focus on {d.run(ACTIVE)!r}")


def earlier(value, ms, lo, hi):
    """The progress file with every time in it moved back by `ms`: stamps in milliseconds between
    lo and hi, and ISO times."""
    if isinstance(value, dict):
        return {k: earlier(v, ms, lo, hi) for k, v in value.items()}
    if isinstance(value, list):
        return [earlier(v, ms, lo, hi) for v in value]
    if isinstance(value, int) and not isinstance(value, bool) and lo <= value <= hi:
        return value - ms
    if isinstance(value, str) and re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?Z", value):
        from datetime import datetime, timedelta

        at = datetime.strptime(value[:19], "%Y-%m-%dT%H:%M:%S") - timedelta(milliseconds=ms)
        return at.strftime("%Y-%m-%dT%H:%M:%S.000Z")
    return value


PANEL_STATUS = "const s = document.querySelector('[data-profile-status]'); return s && s.getAttribute('data-profile-status') && [s.getAttribute('data-profile-status'), s.querySelector('p').textContent]"
DUE = "const e = document.querySelector('.fenn-review-entry'); return e && e.getAttribute('data-review-due')"
KNOW_TITLE = "a.id === 'fenn-know-title'"


def pass_checkpoint_and_export(d, env, out):
    """Opens the sample book, passes its checkpoint by answering its exercise, reaches "What you
    know" by keys and exports the progress through the save dialog to `out`."""
    check(open_exercise_chapter(d) == "open", "the exercise is not open")
    type_into(d, f"{CARD} input.fenn-ans-input", "5 m/s")
    d.keys(KEY["Enter"])
    d.wait_for(CARD_STATE + " === 'passed' && 'passed'", what="the pass")
    d.wait_for("return document.querySelector('.fenn-gate[data-passed=true]')", what="the checkpoint passed")
    d.run("document.activeElement?.blur()")
    tab_to(d, "a.classList.contains('fenn-know-link')", "the bar's What you know")
    d.keys(KEY["Enter"])
    d.wait_for(f"const a = document.activeElement; return a && {KNOW_TITLE}", what="the know page's title focused")
    check(d.run("return location.hash") == "#/progress", f"the know page is at {d.run('return location.hash')}")
    summary = d.wait_for("return document.querySelector('.fenn-know-summary')?.textContent", what="the summary")
    check(summary.startswith("You have shown that you can work with"), f"summary {summary!r}")
    d.wait_for(
        "return document.querySelector('.fenn-know [data-profile-data=true] [data-profile-export]')", what="the panel"
    )
    tab_to(d, "a.hasAttribute('data-profile-export')", "Export progress")
    d.keys(KEY["Enter"])
    answer_file_dialog(env, "Save the file", out, opening=False)
    status = d.wait_for(PANEL_STATUS, what="the export's status")
    check(
        status
        == [
            "done",
            "Saved a progress file with your progress in 1 book. Keep it somewhere safe; Import progress loads it back, here or on another device.",
        ],
        f"status {status}",
    )
    return json.loads(out.read_text())


def import_progress(d, env, path):
    """Imports a progress file by keys through the open dialog, confirming the replacement, and
    waits for the book to come back after the reload."""
    tab_to(d, "a.hasAttribute('data-profile-import')", "Import progress")
    d.keys(KEY["Enter"])
    answer_file_dialog(env, "Open Fennwold progress", path, opening=True)
    d.wait_for(
        "const a = document.activeElement; return a && a.closest('.profile-data-confirm') && a.tagName === 'H3'",
        what="the question, focused",
    )
    text = d.run("return document.querySelector('.profile-data-confirm p').textContent")
    check(f"Importing {path.name} replaces all the progress" in text and "this one among them" in text, text)
    tab_to(d, "a.hasAttribute('data-profile-replace')", "Replace my progress", limit=5)
    d.keys(KEY["Enter"])
    d.wait_for(
        "return document.documentElement.getAttribute('data-session') === 'ready' && !document.querySelector('.profile-data-confirm') && location.hash",
        what="the book after the reload",
    )


def due_review_state(d, env):
    """The sample book's checkpoint passed long enough ago that its review is due: passed, exported,
    the file's times moved 40 days back and imported again."""
    out = env.work / "exported.json"
    exported = pass_checkpoint_and_export(d, env, out)
    now = int(time.time() * 1000)
    moved = earlier(exported, 40 * 86_400_000, now - 86_400_000, now + 400 * 86_400_000)
    back = env.work / "forty-days-ago.json"
    back.write_text(json.dumps(moved, indent=2) + "\n")
    import_progress(d, env, back)
    return exported


CARD = '.fenn-ex[data-exercise-id="runner-speed"]'
STORE_SETTLED = "const s = document.documentElement.getAttribute('data-store'); return s !== 'pending' && s"
CARD_STATE = f"const c = document.querySelector('{CARD}'); return c && c.getAttribute('data-state')"
CARD_READY = f"const c = document.querySelector('{CARD}'); const s = c && c.getAttribute('data-state'); return s !== 'pending' && s"
VERDICT = f"const v = document.querySelector('{CARD} .fenn-verdict'); return v && v.getAttribute('data-status')"
ROWS = "return [...document.querySelectorAll('.fenn-work-input')].map((i) => i.value)"


def open_chapter_holding(d, css):
    """Opens the shelf's book by keys where the learner left it, then the next chapter unless this
    one holds `css`."""
    d.wait_for(SHELF_READY, what="the shelf")
    focus_selected_entry(d)
    d.keys(KEY["Enter"])
    d.wait_for(CHAPTER, what="a chapter")
    if not d.run(f"return document.querySelector('{css}')"):
        go_to_next_chapter(d)
    d.wait_for(f"return document.querySelector('{css}')", what=f"the chapter holding {css}")


def open_exercise_chapter(d):
    open_chapter_holding(d, CARD)
    state = d.wait_for(CARD_READY, what="the exercise card over the session")
    show_exercise(d, "runner-speed")
    return state


def type_into(d, css, text):
    d.click(css)
    d.keys(*text)


@case
def answer_and_close(env):
    """A new learner answers the sample's exercise wrong, takes a hint, answers right, writes three
    scratch rows and quits at once; started again, the attempts, the pass and the rows are there."""
    d = env.start()
    try:
        check(open_exercise_chapter(d) == "open", "the exercise is not open")
        # Whatever follows is kept only when the learner's database opened (not memory only).
        store = d.wait_for(STORE_SETTLED, what="the learner's store")
        check(store == "sqlite-native", f"the learner's store is {store!r}, root {d.run(ATTRS)}")
        answer = f"{CARD} input.fenn-ans-input"
        type_into(d, answer, "4 m/s")
        d.keys(KEY["Enter"])
        check(d.wait_for(VERDICT, what="the first verdict") == "fail", "a wrong answer did not fail")
        d.click(f"{CARD} .fenn-ex-actions button:not([type=submit]):not([data-action])")
        d.wait_for(f"return document.querySelector('{CARD} .fenn-hint')", what="the hint")
        d.run(f"document.querySelector('{answer}').select()")
        d.keys(*"5 m/s")
        d.keys(KEY["Enter"])
        check(d.wait_for(CARD_STATE + " === 'passed' && 'passed'", what="the pass") == "passed", "no pass")
        d.click(f"{CARD} .fenn-work-toggle")
        type_into(d, f"{CARD} .fenn-work-input", "d = 100 m")
        for row in ("t = 20 s", "v = d / t"):
            d.keys(KEY["Enter"])
            d.keys(*row)
        check(d.run(ROWS) == ["d = 100 m", "t = 20 s", "v = d / t"], f"rows {d.run(ROWS)}")
        env.shot(d, "answer-and-close")
    finally:
        close_window(d, env)
    d = env.start()
    try:
        state = open_exercise_chapter(d)
        check(state == "passed", f"the pass was not kept: the card is {state!r}, root {d.run(ATTRS)}")
        rows = d.wait_for(ROWS + ".join('|') || null", what="the saved scratch rows")
        check(rows == "d = 100 m|t = 20 s|v = d / t", f"the scratch rows came back as {rows!r}")
        # The kept pass shows its success panel, which says "Correct." once; the field adds no second line.
        check(
            d.run(
                f"return !!document.querySelector('{CARD} .fenn-ex-success') && !document.querySelector('{CARD} .fenn-verdict')"
            ),
            "the kept pass does not show its success panel alone",
        )
    finally:
        close_window(d, env)


def card_of(exercise_id):
    return f'.fenn-ex[data-exercise-id="{exercise_id}"]'


def open_exercise(d, exercise_id):
    """Opens the shelf's book and goes on chapter by chapter until the exercise is there, then shows it."""
    card = card_of(exercise_id)
    d.wait_for(SHELF_READY, what="the shelf")
    focus_selected_entry(d)
    d.keys(KEY["Enter"])
    d.wait_for(CHAPTER, what="a chapter")
    for _ in range(6):
        if d.run(f"return !!document.querySelector('{card}')"):
            break
        go_to_next_chapter(d)
        d.wait_for(CHAPTER, what="the next chapter")
    d.wait_for(
        f"const c = document.querySelector('{card}'); const s = c && c.getAttribute('data-state'); return s !== 'pending' && s",
        what=f"the card of {exercise_id}",
    )
    show_exercise(d, exercise_id)
    return card


def submit_card(d, card):
    """Checks the card's answer by its Check button and answers the status of the verdict that comes."""
    d.run(f"document.querySelector('{card} .fenn-verdict')?.setAttribute('data-seen', '1')")
    d.click(f"{card} button[type=submit]")
    return d.wait_for(
        f"const c = document.querySelector('{card}'); if (c.getAttribute('data-state') === 'passed') return 'pass'; "
        f"const v = c.querySelector('.fenn-verdict:not([data-seen])'); return v && v.getAttribute('data-status')",
        what="the verdict",
    )


def values_of(d, css):
    return d.run("return [...document.querySelectorAll(arguments[0])].map((i) => i.value)", css)


def settled_values(d, css, want, seconds=10):
    """The inputs' values once they read `want`, or what they read after `seconds`: a field writes
    its inputs after the figure has moved."""
    deadline = time.time() + seconds
    while True:
        got = values_of(d, css)
        if got == want or time.time() > deadline:
            return got
        time.sleep(0.1)


def focus_on(d, css):
    d.run("document.querySelector(arguments[0]).focus({preventScroll: false})", css)


def attempts_of(env, exercise_id):
    """The status and stored submission of each attempt at the exercise, oldest first."""
    with sqlite3.connect(f"file:{env.profile_db()}?mode=ro", uri=True) as con:
        rows = con.execute(
            "SELECT status, submission FROM attempts WHERE exercise_id = ? ORDER BY id", (exercise_id,)
        ).fetchall()
    return [(status, json.loads(submission) if submission else None) for status, submission in rows]


def move_point_by_keys(d, card, handle, target, step_hint=0.1):
    """Moves the plane's marker by arrow keys until both coordinates read within half a step of
    the target; the step is read off the first press."""
    inputs = f"{card} input.fenn-ans-input"

    def read(settle=0.6):
        # The inputs follow the marker a render later; read once they have stayed put.
        last, same_since = None, time.time()
        while True:
            now = values_of(d, inputs)
            if now != last:
                last, same_since = now, time.time()
            elif time.time() - same_since >= settle:
                return [float(v.replace(",", ".").replace("\u2212", "-")) for v in now]
            time.sleep(0.1)

    focus_on(d, handle)
    before = read()
    d.keys(KEY["Right"])
    after = read()
    step = abs(after[0] - before[0]) or step_hint
    check(after[0] > before[0], f"Right moved the marker from {before} to {after}")
    for axis, (more, less) in ((0, ("Right", "Left")), (1, ("Up", "Down"))):
        n = round((target[axis] - read()[axis]) / step)
        d.keys(*[KEY[more if n > 0 else less]] * abs(n))
    return read()


@case
def figure_answers(env):
    """A new learner answers the sample's fourth chapter in the real window, by mouse and by keys:
    the tortoise's marker dragged on the number line (wrong), then moved by Home and arrow keys to
    5/4 (right); slabs shaded on the grid by clicks and by Space (right); the walker's point dragged
    on the plane and moved by arrow keys (right); a matrix with one wrong entry (only that entry
    marked), then right; the lines of a program put in order by keys alone, wrong then right; a
    table with one wrong cell (only that cell marked), then right. Every attempt is in the
    learner's database with what was answered."""
    d = env.start()
    try:
        card = open_exercise(d, "tortoise-line")
        d.wait_for(STORE_SETTLED + " === 'sqlite-native'", what="the learner's database")
        marker = f'{card} [data-drag="position"]'
        typed = f"{card} input.fenn-ans-input"
        d.drag(marker, 120, 0)
        dragged = values_of(d, typed)[0]
        check(dragged not in ("", "0"), f"dragging the marker left the position at {dragged!r}")
        check(submit_card(d, card) == "fail", f"the dragged position {dragged!r} did not fail")
        focus_on(d, marker)
        d.keys(KEY["Home"], *[KEY["Right"]] * 5)
        got = settled_values(d, typed, ["5/4"])
        check(got == ["5/4"], f"Home and five steps right read {got}")
        check(submit_card(d, card) == "pass", "the marker at 5/4 did not pass")
        env.shot(d, "figure-number-line")

        card = card_of("snail-track")
        show_exercise(d, "snail-track")
        shaded = f'{card} [data-cell][aria-checked="true"]'
        count = f"return document.querySelectorAll('{shaded}').length"
        for i in range(4):
            # A click while the page is still turning to the exercise lands on nothing: clicked
            # again then, never while the slab is already shaded.
            for _ in range(3):
                d.click_at(f'{card} [data-cell="{i}"]')
                if d.wait_for(f"{count} > {i} && {count}", seconds=5, what=f"slab {i + 1} shaded", quiet=True):
                    break
            check(d.run(count) == i + 1, f"after clicking slab {i + 1}, {d.run(count)} slabs are shaded")
        focus_on(d, f'{card} [data-cell="3"]')
        for _ in range(3):
            d.keys(KEY["Right"], KEY["Space"])
        got = d.run(f"return [...document.querySelectorAll('{shaded}')].map((c) => c.dataset.cell)")
        check(got == ["0", "1", "2", "3", "4", "5", "6"], f"the shaded slabs are {got}")
        check(submit_card(d, card) == "pass", "seven slabs did not pass")
        env.shot(d, "figure-grid")

        card = card_of("walker-point")
        show_exercise(d, "walker-point")
        handle = f'{card} [data-handle="answer"]'
        inputs = f"{card} input.fenn-ans-input"
        start = values_of(d, inputs)
        d.drag(handle, 60, -40)
        moved = values_of(d, inputs)
        check(moved != start and "" not in moved, f"dragging the plane's marker left it at {moved} (from {start})")
        check(submit_card(d, card) == "fail", f"the dragged point {moved} did not fail")
        now = move_point_by_keys(d, card, handle, (6, 3))
        check(all(abs(a - b) <= 0.15 for a, b in zip(now, (6, 3))), f"the keys left the point at {now}")
        check(submit_card(d, card) == "pass", f"the point moved by keys to {now} did not pass")
        env.shot(d, "figure-plane")

        card = card_of("two-runners")
        show_exercise(d, "two-runners")
        entries = f"{card} .fenn-ans-matrix-field"
        marked = (
            f"return [...document.querySelectorAll('{entries}')].map((e) => e.getAttribute('aria-invalid') === 'true')"
        )
        d.click(entries)
        for n, text in enumerate(("40", "80", "50", "1OO")):
            if n:
                d.keys(KEY["Tab"])
            d.keys(*text)
        got = settled_values(d, entries, ["40", "80", "50", "1OO"])
        check(got == ["40", "80", "50", "1OO"], f"the matrix reads {got}")
        # An entry that does not read as a number is named, and only that entry is marked.
        status = submit_card(d, card)
        said = d.run(f"return document.querySelector('{card} .fenn-verdict')?.textContent")
        check(
            status != "pass" and d.run(marked) == [False, False, False, True],
            f"after {status} {said!r} the entries marked are {d.run(marked)}",
        )
        focus_on(d, f"{entries}:nth-child(2)")
        d.keys(KEY["Down"])
        check(
            d.run(f"return document.activeElement === document.querySelectorAll('{entries}')[3]"),
            f"Down from the first row's second entry went to {d.run(ACTIVE)!r}",
        )
        d.run("document.activeElement.select()")
        d.keys(*"10")
        check(submit_card(d, card) == "fail", "a matrix with a wrong entry did not fail")
        d.run(f"document.querySelectorAll('{entries}')[3].select()")
        d.keys(*"100")
        check(submit_card(d, card) == "pass", f"the matrix {values_of(d, entries)} did not pass")
        env.shot(d, "figure-matrix")

        card = card_of("speed-program")
        show_exercise(d, "speed-program")
        order = (
            f"return [...document.querySelectorAll('{card} ol.fenn-ans-order-list > li')].map((li) => li.dataset.item)"
        )
        grip = f"{card} .fenn-ans-order-grip"
        on_grip = lambda item: f"a.matches('{grip}') && a.closest('li').dataset.item === '{item}'"

        def tab_to_grip(item):
            if not d.run(f"const a = document.activeElement; return !!(a && {on_grip(item)})"):
                tab_to(d, on_grip(item), f"the grip of {item}", limit=30)

        # The keys start from the list's first grip, as after a Tab into the list.
        focus_on(d, grip)
        tab_to_grip("line-4")
        # End, then Home: the list is moved (an untouched list is not an answer) and prints first.
        d.keys(KEY["End"], KEY["Home"])
        check(d.run(order)[0] == "line-4", f"Home left the print line at {d.run(order)}")
        check(submit_card(d, card) == "fail", "a program that prints first did not fail")
        want = ["line-1", "line-2", "line-3", "line-4"]
        focus_on(d, grip)
        for k, item in enumerate(want):
            now = d.run(order)
            if now[k] == item:
                continue
            # The focus stays on the grip of the item just moved; the next one to move is below it.
            tab_to_grip(item)
            d.keys(*[KEY["Up"]] * (now.index(item) - k))
        check(d.run(order) == want, f"the keys left the program as {d.run(order)}")
        check(submit_card(d, card) == "pass", "the program in order did not pass")
        env.shot(d, "figure-order")

        card = card_of("cyclist-table")
        show_exercise(d, "cyclist-table")
        cell = lambda c: f'{card} td[data-cell="{c}"] input'
        type_into(d, cell("d5"), "30")
        type_into(d, cell("d12"), "62")
        check(submit_card(d, card) == "fail", "a table with a wrong cell did not fail")
        status = d.run(
            f"return Object.fromEntries([...document.querySelectorAll('{card} td[data-cell]')].map((c) => [c.dataset.cell, c.dataset.status || '']))"
        )
        check(status.get("d12") == "fail" and status.get("d5") != "fail", f"the cells' marks are {status}")
        d.run(f"document.querySelector('{cell('d12')}').select()")
        d.keys(*"72")
        check(submit_card(d, card) == "pass", "the table filled in right did not pass")
        env.shot(d, "figure-table")
    finally:
        close_window(d, env)
    saved = {
        e: attempts_of(env, e)
        for e in ("tortoise-line", "snail-track", "walker-point", "two-runners", "speed-program", "cyclist-table")
    }
    want = {
        "tortoise-line": {"tortoise": {"x": 1.25, "y": 0}},
        "snail-track": {"slabs": {"components": ["1"] * 7 + ["0"] * 3}},
        "walker-point": {"walker": {"x": 6, "y": 3}},
        "two-runners": {"distances": {"rows": [["40", "80"], ["50", "100"]]}},
        "speed-program": {"program": {"order": ["line-1", "line-2", "line-3", "line-4"]}},
        "cyclist-table": {"ride": {"cells": {"d5": "30", "d12": "72"}}},
    }
    for exercise, attempts in saved.items():
        statuses = [a[0] for a in attempts]
        # The grid was shaded right at once; everything else was answered wrong first.
        check(
            statuses == (["pass"] if exercise == "snail-track" else ["fail", "pass"]), f"{exercise}: stored {attempts}"
        )
        check(attempts[-1][1] == want[exercise], f"{exercise}: the pass stored {attempts[-1][1]}, not {want[exercise]}")


PAGED_HASH = "const h = location.hash.split('/'); return h.length > 2 && location.hash"
# Whether the shown page keeps clear of the pager, and nothing but the document scrolls up and
# down: no shown block ends under the pager, except the grown exercise itself when the page is too
# short for it, and then the document scrolls far enough to bring its end above the pager.
CLEAR_OF_PAGER = """const pager = document.querySelector('nav.fenn-pager');
if (!pager) return false;
const blocks = [...document.querySelectorAll('main .fenn-chapter > *')].filter((b) => b.getClientRects().length > 0);
const top = pager.getBoundingClientRect().top;
const under = blocks.filter((b) => b.getBoundingClientRect().bottom > top + 1);
const room = document.scrollingElement.scrollHeight - innerHeight - scrollY;
const card = document.querySelector('CARD_CSS');
const fits = under.length === 0 || (under.length === 1 && under[0].contains(card) && under[0].getBoundingClientRect().bottom - top <= room + 1);
const scrollers = [...document.querySelectorAll('main *')].filter((e) => {
  const o = getComputedStyle(e).overflowY;
  return (o === 'auto' || o === 'scroll') && e.scrollHeight > e.clientHeight + 1 && e.clientHeight > 0;
});
return fits && scrollers.length === 0;""".replace(
    "CARD_CSS", CARD
)
LONG_PAGE = """const blocks = [...document.querySelectorAll('main .fenn-chapter > *')].filter((b) => b.getClientRects().length > 0);
return blocks.at(-1).getBoundingClientRect().bottom > document.querySelector('nav.fenn-pager').getBoundingClientRect().top + 2;"""
PLACE = "return JSON.parse(localStorage.getItem('fennwold:places') || '{}')"


@case
def paged_reading(env):
    """Pages are the default: the sample's second chapter in a small window is switched to Scroll
    and back to Pages by the reading control, turned by keys with the page's anchor in the address
    and the reading place; a hint and the scratch paper break the page again clear of the pager;
    started again,
    the book opens at the same page. With --screenshots, paged reading light and dark, narrow and wide,
    with a hint and the scratch paper open."""
    d = env.start()
    try:
        d.window_size(720, 560)
        open_chapter_holding(d, CARD)
        where = d.wait_for(PAGER, what="the pager")
        check(where[0] == 0 and where[1] >= 2, f"the chapter should start on its first of several pages: {where}")
        check("page--paged" in d.run("return document.querySelector('main#main').className"), "main is not paged")
        check(not d.run("return document.querySelector('.chapter-nav')"), "the chapter navigation shows in pages")
        d.click(".reading-setting--bar input[value=scroll]")
        d.wait_for(
            "return !document.querySelector('nav.fenn-pager') && document.querySelector('.chapter-nav')",
            what="the scrolling chapter with its navigation",
        )
        d.click(".reading-setting--bar input[value=pages]")
        d.wait_for(PAGER, what="the pager again")
        d.run("document.activeElement?.blur()")
        d.keys(KEY["Right"])
        where = d.wait_for(
            PAGER + " && p.dataset.page === '1' && [+p.dataset.page, +p.dataset.pages]",
            what="the second page by ArrowRight",
        )
        fragment = d.wait_for(PAGED_HASH, what="the page's anchor in the address")
        anchor = fragment.split("/")[2]
        place = d.wait_for(
            PLACE + "[Object.keys(JSON.parse(localStorage.getItem('fennwold:places') || '{}'))[0]]",
            what="the reading place",
        )
        check(place.get("section") == anchor, f"the place {place} does not hold the page anchor {anchor!r}")
        check(
            d.run("const a = document.activeElement; return !!a && !!a.closest('.fenn-chapter')"),
            "the turn did not put the focus at the page's start",
        )
        d.keys(KEY["PageUp"])
        d.wait_for(PAGER + " && p.dataset.page === '0'", what="the first page by PageUp")
        d.keys(KEY["PageDown"])
        d.wait_for(PAGER + " && p.dataset.page === '1'", what="the second page by PageDown")
        check(d.wait_for(PAGED_HASH) == fragment, "the page anchor changed on the way back and forth")
        # A hint opening on the shown page, then the scratch paper: the page is broken again around
        # the grown exercise, so nothing of it lies under the pager and the document is the one
        # thing that scrolls; a page holding only the exercise, taller than the window, scrolls
        # with Page Down before it turns.
        show_exercise(d, "runner-speed")
        before = d.run(PAGER)
        d.click(f"{CARD} .fenn-ex-actions button:not([type=submit]):not([data-action])")
        d.wait_for(
            f"const h = document.querySelector('{CARD} .fenn-hint'); return h && h.getClientRects().length > 0",
            what="the hint on the page",
        )
        check(d.run(PAGER)[0] == before[0], f"opening the hint moved the page: {before} became {d.run(PAGER)}")
        d.wait_for(CLEAR_OF_PAGER, what="the page broken again clear of the pager after the hint")
        if env.shots:
            env.shot(d, "paged-hint")
        d.click(f"{CARD} .fenn-work-toggle")
        d.wait_for(f"return !!document.querySelector('{CARD} .fenn-work-input')", what="the scratch paper")
        d.wait_for(CLEAR_OF_PAGER, what="the page broken again clear of the pager after the scratch paper")
        check(d.run(PAGER)[0] == before[0], f"opening the scratch paper moved the page: {d.run(PAGER)}")
        if env.shots:
            env.shot(d, "paged-hint-scratch")
        y = d.run("return scrollY")
        long_page = d.run(LONG_PAGE)
        d.run("document.activeElement?.blur()")
        d.keys(KEY["PageDown"])
        if long_page:
            d.wait_for(f"return scrollY > {y}", what="Page Down scrolling the long page")
            check(d.run(PAGER)[0] == before[0], "Page Down turned a page that could still scroll")
        else:
            d.wait_for(PAGER + f" && +p.dataset.page === {before[0] + 1}", what="Page Down turning the page")
        # Where the learner left the chapter: the exercise's page (or the one after it).
        left = d.run(PAGER + " && [location.hash, +p.dataset.page]")
    finally:
        close_window(d, env)
    d = env.start()
    try:
        d.window_size(720, 560)
        d.wait_for(SHELF_READY, what="the shelf after a restart")
        focus_selected_entry(d)
        d.keys(KEY["Enter"])
        again = d.wait_for(PAGER + " && [location.hash, +p.dataset.page]", what="the page after Continue")
        check(again == left, f"the book opened at {again}, not where it was left, {left}")
        if env.shots:
            for scheme in ("light", "dark"):
                d.run(f"document.documentElement.setAttribute('data-theme', '{scheme}')")
                for width, height, size in ((1280, 860, "wide"), (420, 820, "narrow")):
                    d.window_size(width, height)
                    d.wait_for(
                        f"return innerWidth <= {width} && innerWidth > {width} - 40 && innerHeight > {height} - 80",
                        what="the window size",
                    )
                    time.sleep(0.5)  # the pages are laid out again on the frame after the resize
                    d.wait_for(PAGER, what="the pager")
                    env.shot(d, f"paged-{size}-{scheme}")
    finally:
        close_window(d, env)


@case
def review_and_progress(env):
    """By keys: pass the checkpoint, "What you know" from the bar with its title focused, export
    the progress through the save dialog (answered with xdotool), import it forty days earlier
    through the open dialog, then the bar's review entry counts the due question and opens the
    review."""
    d = env.start()
    try:
        exported = due_review_state(d, env)
        check(exported["format"] == "fennwold-profile" and exported["version"] == 5, "not a progress file")
        check([g["gateId"] for g in exported["gates"]] == ["speed-check"], f"gates {exported['gates']}")
        check(any(a["exerciseId"] == "runner-speed" for a in exported["attempts"]), "no attempt")
        check(d.wait_for(DUE, what="the review entry") == "1", f"due {d.run(DUE)!r}")
        d.run("document.activeElement?.blur()")
        tab_to(d, "a.classList.contains('fenn-review-entry')", "the review entry")
        d.keys(KEY["Enter"])
        d.wait_for("return document.querySelector('main [data-review=active]')", what="the review")
        check(d.run("return location.hash") == "#/review", "the review is not at #/review")
        check(not d.run("return document.querySelector('.fenn-review-entry')"), "the entry shows on the review")
        check("Question 1 of 1" in d.run("return document.querySelector('main').textContent"), "no question")
        check(d.run("return document.title").startswith("Review · "), f"title {d.run('return document.title')!r}")
    finally:
        close_window(d, env)


STORE = "return document.documentElement.getAttribute('data-store')"


RV_READY = "return document.querySelector('.fenn-rv[data-review-ready]') && document.documentElement.getAttribute('data-review')"
RV_PANEL = "#fenn-rv-panel"
RV_NOTICE = "return document.querySelector('#fenn-rv-panel [role=status]').textContent"
RV_THREADS = """return [...document.querySelectorAll('#fenn-rv-panel [data-rv-thread]')].map(
  (t) => [t.dataset.rvThread, t.dataset.status, t.hasAttribute('data-local')])"""
RV_COMPOSER = "#fenn-rv-panel form.fenn-rv-composer textarea"


def rv_button(d, label, within=RV_PANEL):
    """Clicks the button of the review panel (or of `within`) whose text is `label`, once enabled."""
    script = f"""const b = [...document.querySelectorAll({json.dumps(within + ' button')})].find(
      (b) => b.textContent.trim() === {json.dumps(label)} && !b.disabled);
      if (!b) return null; b.setAttribute('data-e2e', 'next'); return true"""
    d.wait_for(script, what=f"the button {label!r}")
    d.click("[data-e2e=next]")
    d.run("document.querySelector('[data-e2e]')?.removeAttribute('data-e2e')")


def rv_open_chapter(d, number):
    """Opens a chapter of the review copy from the contents by its link."""
    d.run(f"location.hash = '#/' + {json.dumps(number)}")
    d.wait_for(
        f"return document.querySelector('article.fenn-chapter[data-chapter={json.dumps(number)}] h1')",
        what=f"chapter {number}",
    )


@case
def review_copy(env):
    """A reviewer on the sample's review copy: gives a name, comments on selected words and on a
    section, replies to an open thread, quits while typing a comment and finds it again, saves the
    reviewer's file through the save dialog and the author's reader reads it back; the learner's
    progress is untouched. Screenshots of the panel, light and dark, wide and narrow."""
    book = env.program.parent / "resources" / "first-steps-review.fenn"
    d = env.start(book)
    try:
        # The starter shelf holds the plain sample of the same version: the reviewer opens this file.
        d.wait_for(
            """const b = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Open this file');
            if (b) b.click(); return !!b || document.documentElement.getAttribute('data-review')""",
            seconds=60,
            what="the question about the library's copy",
        )
        check(d.wait_for(RV_READY, seconds=60, what="the review mode") == "on", "the review mode is not on")
        d.window_size(1360, 900)
        rv_open_chapter(d, "average-speed")
        type_into(d, "#fenn-rv-name-field", "Dana Lee")
        rv_button(d, "Start reviewing")
        d.wait_for(
            "return document.querySelector('#fenn-rv-panel').textContent.includes('Reviewing as Dana Lee')",
            what="the name",
        )
        # Words selected in the chapter offer their button below the selection.
        d.run(
            """const p = [...document.querySelectorAll('article.fenn-chapter p')].find((p) => p.textContent.includes('divided by'));
          const text = [...p.childNodes].find((n) => n.nodeType === 3 && n.data.includes('divided by'));
          const at = text.data.indexOf('divided by'); const r = document.createRange();
          r.setStart(text, at); r.setEnd(text, at + 'divided by its time'.length);
          getSelection().removeAllRanges(); getSelection().addRange(r);"""
        )
        d.wait_for("return document.querySelector('.fenn-rv-float')", what="Comment on these words")
        d.click(".fenn-rv-float")
        quote = d.wait_for(
            "return document.querySelector('#fenn-rv-panel [data-rv-quote]')?.textContent", what="the quote"
        )
        check(quote == "divided by its time", f"quote {quote!r}")
        type_into(d, RV_COMPOSER, 'Is "its" the journey or the runner?')
        rv_button(d, "Add comment")
        d.wait_for(
            RV_NOTICE + " === 'Comment added. It goes back to the book in your review file.'", what="the new comment"
        )
        # A reply to the book's open thread on this chapter.
        rv_button(d, "Reply", '[data-rv-thread="c-1a2b3c4d"]')
        type_into(d, '[data-rv-thread="c-1a2b3c4d"] textarea', "Agreed: per second says it.")
        d.keys(KEY["Tab"], KEY["Enter"])
        d.wait_for(RV_NOTICE + " === 'Reply added.'", what="the reply")
        env.shot(d, "review-panel-wide-light")
        d.run("document.documentElement.setAttribute('data-theme', 'dark')")
        env.shot(d, "review-panel-wide-dark")
        # A section of the first chapter, chosen in the composer.
        rv_open_chapter(d, "distance-and-time")
        rv_button(d, "Comment on the chapter")
        d.run(
            """const s = document.querySelector('#fenn-rv-pinned'); s.value = 'section:reading-a-stopwatch';
          s.dispatchEvent(new Event('change', { bubbles: true }));"""
        )
        type_into(d, RV_COMPOSER, "Show 12:30 too.")
        env.shot(d, "review-composer-wide-dark")
        rv_button(d, "Add comment")
        d.wait_for(RV_NOTICE + ".startsWith('Comment added')", what="the section comment")
        place = d.run(
            "return [...document.querySelectorAll('#fenn-rv-panel [data-local] .fenn-rv-place')].map((b) => b.textContent)"
        )
        check(place == ["Section: Reading a stopwatch"], f"places {place}")
        d.window_size(760, 900)
        d.wait_for("return document.querySelector('.fenn-rv-toggle')", what="the narrow toggle")
        env.shot(d, "review-toggle-narrow-dark")
        d.click(".fenn-rv-toggle")
        env.shot(d, "review-sheet-narrow-dark")
        d.run("document.documentElement.setAttribute('data-theme', 'light')")
        env.shot(d, "review-sheet-narrow-light")
        # Typing, then the window closes at once.
        rv_button(d, "Comment on the whole book")
        type_into(d, RV_COMPOSER, "Half a thought")
    finally:
        close_window(d, env)
    d = env.start(book)
    try:
        d.wait_for(RV_READY, seconds=60, what="the review mode again")
        d.window_size(1360, 900)
        held = d.wait_for(
            "return document.querySelector('#fenn-rv-panel form.fenn-rv-composer textarea')?.value", what="the draft"
        )
        check(held == "Half a thought", f"the composer came back with {held!r}")
        rv_button(d, "Cancel", "#fenn-rv-panel form.fenn-rv-composer")
        # The reader came back on the first chapter: its own comment there; the button counts all three items.
        mine = [t for t in d.run(RV_THREADS) if t[2]]
        check(len(mine) == 1, f"own threads after the restart {mine}")
        out = env.work / "dana.fennreview"
        rv_button(d, "Save the review (3 new)")
        answer_file_dialog(env, "Save the review", out, opening=False)
        d.wait_for(RV_NOTICE + ".startsWith('Saved ')", what="the saved notice")
        check(
            d.run("return document.querySelector('.fenn-rv-foot button').textContent") == "Save the review",
            "count not 0",
        )
    finally:
        close_window(d, env)
    read = subprocess.run(
        ["node", "tools/run-ts.mjs", "review-mode/read-reviewer-file-main.ts", str(out)],
        cwd=WEB,
        capture_output=True,
        text=True,
        check=True,
    )
    result = json.loads(read.stdout)
    check(result["ok"] is True, f"the reader refused the file: {result}")
    review = result["value"]
    check(review["reviewer"] == "Dana Lee" and review["book"]["id"] == "org.fennwold.first-steps", f"{review}")
    check(review["built"] == "2026-12-15" and "source" not in review, f"{review}")
    anchors = sorted(json.dumps(c.get("anchor"), sort_keys=True) for c in review["comments"])
    check(len(review["comments"]) == 2, f"comments {review['comments']}")
    check(any('"quote": "divided by its time"' in a for a in anchors), f"anchors {anchors}")
    check(any('"section": "reading-a-stopwatch"' in a for a in anchors), f"anchors {anchors}")
    check(
        review["replies"]
        == [{"to": "c-1a2b3c4d", "at": review["replies"][0]["at"], "body": "Agreed: per second says it."}],
        f"replies {review['replies']}",
    )
    # The learner's progress has nothing of the review.
    db = env.profile_db()
    if db.exists():
        with sqlite3.connect(db) as con:
            attempts = con.execute("SELECT COUNT(*) FROM attempts").fetchone()[0]
        check(attempts == 0, f"attempts {attempts}")


def program_pid(driver):
    """The pid of the program the driver started."""
    deadline = time.time() + 10
    while time.time() < deadline:
        pids = driver._children()
        if pids:
            return pids[0]
        time.sleep(0.1)
    raise Failure("the driver started no program")


def quit_program(driver, env, pid):
    """Ctrl+Q in the window of the program with that pid; answers when its process had ended."""
    found = subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env=env.environ(), capture_output=True, text=True
    )
    for wid in found.stdout.split()[:1]:
        subprocess.run(["xdotool", "windowfocus", "--sync", wid, "key", "ctrl+q"], env=env.environ(), timeout=20)
    deadline = time.time() + 30
    while process_alive(pid):
        if time.time() > deadline:
            raise Failure(f"the program {pid} did not end after Ctrl+Q")
        time.sleep(0.02)
    return time.time()


def process_alive(pid):
    """Whether the process runs (an ended one its parent has not yet reaped does not)."""
    try:
        return Path(f"/proc/{pid}/stat").read_text().rsplit(") ", 1)[1][:1] != "Z"
    except (OSError, IndexError):
        return False


class PrivateBus:
    """A session bus of its own: a program on it is not handed over to one on the test's bus."""

    def __init__(self):
        self.daemon = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE, text=True
        )
        self.address = self.daemon.stdout.readline().strip()

    def close(self):
        self.daemon.terminate()
        self.daemon.wait()


@case
def two_programs_one_profile(env):
    """Two programs on one data folder (each on a session bus of its own, as two logins would be):
    the second finds the profile busy and says so, and opens it once the first has ended."""
    first = env.start()
    bus = PrivateBus()
    second = None
    try:
        first_pid = program_pid(first)
        first.wait_for(SHELF_READY, what="the first program's shelf")
        first.wait_for(STORE + " === 'sqlite-native'", what="the first program's store")
        second = Driver(env.program, [], dict(env.environ(), DBUS_SESSION_BUS_ADDRESS=bus.address))
        second.wait_for(STORE + " === 'busy'", seconds=60, what="the second program's busy store")
        second.wait_for(SHELF_READY, what="the second program's shelf")
        busy = second.wait_for("return document.querySelector('.lib-store-busy')?.textContent", what="the busy note")
        check(busy == "Your progress is open in another window, so it is not shown here.", f"busy note {busy!r}")
        env.shot(second, "shelf-profile-busy")
        check(second.run(STORE) == "busy", "the second program stopped waiting while the first still runs")
        ended = quit_program(first, env, first_pid)
        while second.run(STORE) != "sqlite-native":
            if time.time() - ended > 30:
                raise Failure(f"the second program never opened the profile: {second.run(ATTRS)}")
            time.sleep(0.05)
        took = time.time() - ended
        print(f"the second program opened the profile {took:.2f} s after the first ended")
        # It tries again every 2 s. The open itself, the timer and this test's polling through the
        # driver can each lag by a second or more on a loaded machine, so the bound leaves room for
        # that while still telling a retry on the 2 s beat from one that never comes (30 s above).
        check(took < 8.0, f"the second program took {took:.2f} s to open the profile")
        check(not second.run("return document.querySelector('.lib-store-busy')"), "the busy note stayed")
    finally:
        first.quit()
        if second:
            close_window(second)
        bus.close()


def table_rows(db):
    """Every row of every table of a SQLite file, as text (the schema and journal mode aside)."""
    with sqlite3.connect(f"file:{db}?mode=ro", uri=True) as con:
        tables = [r[0] for r in con.execute("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")]
        return {t: con.execute(f'SELECT * FROM "{t}" ORDER BY rowid').fetchall() for t in tables}


@case
def newer_schema(env):
    """A profile saved by a newer program (schema 5): the reader keeps progress in memory, tells
    the learner why, and leaves every row of the profile as it was."""
    db = env.profile_db()
    db.parent.mkdir(parents=True)
    with sqlite3.connect(db) as con:
        con.execute("CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)")
        con.execute("INSERT INTO meta VALUES ('schema_version', '5')")
        con.execute("CREATE TABLE attempts (id INTEGER PRIMARY KEY, book_id TEXT, future TEXT)")
        con.execute("INSERT INTO attempts VALUES (1, 'first-steps', 'kept as it is')")
    con.close()
    before = table_rows(db)
    d = env.start()
    try:
        d.wait_for(STORE + " === 'memory'", what="the memory store")
        error = d.run("return document.documentElement.getAttribute('data-store-error')")
        message = (
            "This learner profile was saved by a newer Fennwold (database schema 5); this version knows schema 4. "
            "Update Fennwold to open it."
        )
        check(error == f"StoreError: {message}", f"data-store-error {error!r}")
        d.wait_for(SHELF_READY, what="the shelf")
        focus_selected_entry(d)
        d.keys(KEY["Enter"])
        d.wait_for(CHAPTER, what="the chapter")
        banner = d.wait_for(
            "return document.querySelector('[data-banner=memory]')?.textContent", what="the memory banner"
        )
        check(banner == f"{message} Until then, progress won't be saved.", f"banner {banner!r}")
        env.shot(d, "reader-newer-schema")
    finally:
        close_window(d, env)
    check(table_rows(db) == before, f"the profile's rows changed: {table_rows(db)} (were {before})")


def answer_exercise(d):
    """Opens the sample's exercise and answers it right: one attempt stored."""
    check(open_exercise_chapter(d) in ("open", "passed"), "the exercise is not there")
    answer = f"{CARD} input.fenn-ans-input"
    d.click(answer)
    d.run(f"document.querySelector('{answer}').select()")
    d.keys(*"5 m/s")
    d.keys(KEY["Enter"])
    d.wait_for(CARD_STATE + " === 'passed' && 'passed'", what="the pass")
    return time.time()


def page_storage(d):
    return d.run("return Object.fromEntries(Object.keys(localStorage).map((k) => [k, localStorage.getItem(k)]))")


def export_text(env, profile, storage):
    """The progress export of the profile's database now, made by the page's own code under Node."""
    saved = env.work / "storage.json"
    saved.write_text(json.dumps(storage))
    r = subprocess.run(
        ["node", "tools/run-ts.mjs", "records/export-text-main.ts", str(env.profile_db(profile)), str(saved)],
        cwd=WEB,
        capture_output=True,
        text=True,
        timeout=120,
    )
    check(r.returncode == 0, f"the export under Node failed: {r.stderr}")
    return r.stdout


def write_backup_settings(env, folders):
    env.app_data().mkdir(parents=True, exist_ok=True)
    (env.app_data() / "backup.json").write_text(json.dumps({"folders": {k: str(v) for k, v in folders.items()}}))


def wait_for_file(path, since, seconds):
    """Waits until the file exists; answers how long after `since` it appeared."""
    while not path.exists():
        if time.time() - since > seconds:
            raise Failure(f"{path.name} did not appear within {seconds} s")
        time.sleep(0.2)
    return time.time() - since


def backed_up(env, profile, args, folder, file):
    """Starts the program, answers the exercise and waits for the backup: it must come within the
    minute the schedule waits between writes, and hold what the export gives at the end."""
    d = env.start(*args)
    try:
        answered = answer_exercise(d)
        took = wait_for_file(folder / file, answered, 75)
        print(f"{file} appeared {took:.1f} s after the attempt")
        check(took <= 65, f"the backup came {took:.1f} s after the attempt, later than the minute between writes")
        storage = page_storage(d)
    finally:
        close_window(d, env)
    written = (folder / file).read_text()
    check(written == export_text(env, profile, storage), "the backup file differs from the export text")
    document = json.loads(written)
    check(document["format"] == "fennwold-profile" and len(document["attempts"]) >= 1, "no attempt in the backup")


@case
def backup_written(env):
    """backup.json names a folder and the learner answers: the backup file appears within a
    minute and holds exactly the export text."""
    folder = env.work / "backups"
    folder.mkdir()
    write_backup_settings(env, {"default": folder})
    backed_up(env, "default", [], folder, "fennwold-progress.json")
    check(sorted(p.name for p in folder.iterdir()) == ["fennwold-progress.json"], "other files in the folder")


@case
def backup_other_profile(env):
    """--profile year-2 backs up year-2's progress to its own file in its own folder; default's
    folder and file are never touched."""
    mine, theirs = env.work / "year-2", env.work / "default"
    mine.mkdir()
    theirs.mkdir()
    kept = theirs / "fennwold-progress.json"
    kept.write_text('{"format": "fennwold-profile"}\n')
    os.utime(kept, (1_600_000_000, 1_600_000_000))
    write_backup_settings(env, {"default": theirs, "year-2": mine})
    backed_up(env, "year-2", ["--profile", "year-2"], mine, "fennwold-progress-year-2.json")
    check(sorted(p.name for p in mine.iterdir()) == ["fennwold-progress-year-2.json"], "other files in year-2's folder")
    check(sorted(p.name for p in theirs.iterdir()) == ["fennwold-progress.json"], "default's folder changed")
    check(kept.read_text() == '{"format": "fennwold-profile"}\n', "default's backup file was rewritten")
    check(kept.stat().st_mtime == 1_600_000_000, "default's backup file was touched")
    check(not env.profile_db().exists() or not table_rows(env.profile_db()).get("attempts"), "default got attempts")


@case
def backup_existing_file(env):
    """A backup file this program did not write waits for the learner: two launches with new
    progress, each past a minute's write, leave it as it was; the settings say it is there."""
    folder = env.work / "backups"
    folder.mkdir()
    existing = folder / "fennwold-progress.json"
    existing.write_text('{"format": "fennwold-profile", "from": "another computer"}\n')
    os.utime(existing, (1_600_000_000, 1_600_000_000))
    write_backup_settings(env, {"default": folder})
    for launch in (1, 2):
        d = env.start()
        try:
            started = time.time()
            if launch == 1:
                answer_exercise(d)
                d.click(".library-button")
            d.wait_for(SHELF_READY, what="the shelf")
            d.click(".lib-settings-button")
            state = d.wait_for(
                "return document.querySelector('dialog.settings-dialog[open] [data-backup]')?.getAttribute('data-backup')",
                what="the backup settings",
            )
            check(state == "existing", f"launch {launch}: the backup settings are {state!r}")
            d.run("document.querySelector('dialog.settings-dialog [data-backup]').scrollIntoView()")
            env.shot(d, f"settings-backup-existing-{launch}")
            # Past the minute between writes, with progress to keep.
            while time.time() - started < 65:
                time.sleep(1)
            check(existing.stat().st_mtime == 1_600_000_000, f"launch {launch} wrote over the backup file")
        finally:
            close_window(d, env)
        check(
            existing.read_text() == '{"format": "fennwold-profile", "from": "another computer"}\n',
            f"launch {launch} changed the backup file",
        )
    check(sorted(p.name for p in folder.iterdir()) == ["fennwold-progress.json"], "other files in the folder")


IDB_GET = """const [store, key, done] = arguments;
const open = indexedDB.open('fennwold-packages');
open.onerror = () => done('could not open');
open.onsuccess = () => {
  const db = open.result;
  const all = db.transaction(store, 'readonly').objectStore(store);
  const r = key === null ? all.getAllKeys() : all.get(key);
  r.onsuccess = () => { db.close(); done(JSON.stringify(r.result ?? null)); };
  r.onerror = () => { db.close(); done('could not read'); };
};"""


def page_record(d, store, key):
    """A record of the page's IndexedDB "fennwold-packages" as JSON text (keys of the store when key is None)."""
    return d.run_async(IDB_GET, store, key)


@case
def kept_across_restart(env):
    """The shelf's card cache and the record of the book opened last are kept in the window's
    IndexedDB across a restart: with the shelf's package damaged in between, the shelf still shows
    the book's card, and the last-book record is the one written before."""
    d = env.start()
    try:
        d.wait_for(SHELF_READY, what="the shelf")
        focus_selected_entry(d)
        d.keys(KEY["Enter"])
        d.wait_for(CHAPTER, what="the chapter")
        deadline = time.time() + 30
        while (last := page_record(d, "packages", "last")) == "null":
            if time.time() > deadline:
                raise Failure("the opened book was not recorded as the last one")
            time.sleep(0.2)
        keys = json.loads(page_record(d, "cards", None))
        check(len(keys) == 1, f"card cache keys {keys}")
        card = page_record(d, "cards", keys[0])
    finally:
        close_window(d, env)
    record = json.loads(last)
    check(record.get("name") == "first-steps.fenn" and record.get("key"), f"last-book record {record}")
    books = list((env.app_data() / "library").glob("*.fenn"))
    check(len(books) == 1, f"shelf files {books}")
    books[0].write_bytes(b"PK\x03\x04" + b"\x00" * 40 + b"damaged after the card was cached")
    d = env.start()
    try:
        d.wait_for(SHELF_READY, what="the shelf after the restart")
        title = d.run("return document.querySelector('.lib-entry .lib-entry-title').textContent")
        check(title == "First Steps", f"the shelf shows {title!r}, not the cached card")
        check(d.run("return document.querySelector('.lib-entry').getAttribute('data-book-id')"), "no card")
        check(page_record(d, "packages", "last") == last, "the last-book record changed over the restart")
        check(page_record(d, "cards", keys[0]) == card, "the cached card changed over the restart")
    finally:
        close_window(d, env)


CODE_CHAPTER = "Speeds in Python"
CELL = '[data-block="cell"] .fenn-cell'
CODE_CARD = '.fenn-ex[data-exercise-id="speed-function"]'
PYTHON_ERROR = "return document.documentElement.getAttribute('data-python-error')"
# Set when the shelf is up, before any book: the moments Python became ready and a cell first
# printed its output, on the page's own clock.
WATCH_PYTHON = """window.__fennPython = {};
new MutationObserver(() => {
  const w = window.__fennPython;
  if (w.ready === undefined && document.documentElement.getAttribute('data-python') === 'ready') w.ready = performance.now();
  if (w.output === undefined && document.querySelector('[data-block="cell"] .fenn-cell:not([data-runs="0"])')) w.output = performance.now();
}).observe(document.documentElement, {attributes: true, subtree: true, attributeFilter: ['data-python', 'data-runs']});"""
CODE_TIMES = """const shown = performance.getEntriesByName('fennwold:code-chapter-painted')[0];
const w = window.__fennPython;
return shown && w.ready !== undefined && w.output !== undefined &&
  {chapterToReadyMs: Math.round(w.ready - shown.startTime), chapterToOutputMs: Math.round(w.output - shown.startTime)};"""
CHECKS = f"const c = document.querySelector('{CODE_CARD}'); return c && +c.getAttribute('data-checks')"
CODE_VERDICT = f"const v = document.querySelector('{CODE_CARD} .fenn-verdict'); return v && [v.getAttribute('data-status'), v.getAttribute('data-code')]"


def open_code_chapter_by_keys(d):
    """The shelf's book by Enter, scrolling rather than pages, then the code chapter's link in the
    contents by Tab and Enter."""
    d.wait_for(SHELF_READY, what="the shelf")
    d.run(WATCH_PYTHON)
    focus_selected_entry(d)
    d.keys(KEY["Enter"])
    d.wait_for(CHAPTER, what="the first chapter")
    d.click(".reading-setting--bar input[value=scroll]")
    d.wait_for("return !document.querySelector('nav.fenn-pager')", what="the scrolling chapter")
    d.run("document.activeElement?.blur(); window.scrollTo(0, 0)")
    # Wide, the contents stand beside the text; narrow, the contents button opens them first.
    for _ in range(80):
        d.keys(KEY["Tab"])
        if d.run(
            "const a = document.activeElement; return a?.classList.contains('toc-toggle') && a.getAttribute('aria-expanded') === 'false'"
        ):
            d.keys(KEY["Enter"])
        if d.run(
            f"return !!document.activeElement?.closest('#toc') && document.activeElement.textContent.includes({CODE_CHAPTER!r})"
        ):
            break
    else:
        raise Failure(f"Tab never reached the link to {CODE_CHAPTER}; focus on {d.run(ACTIVE)!r}")
    d.keys(KEY["Enter"])
    d.wait_for(CHAPTER + f" && h.textContent === {CODE_CHAPTER!r}", what="the code chapter")


# The line numbers of the code editors in view not beside their own lines (tops and heights more than a pixel
# and a half apart), as [number, gutter top, line top, gutter height, line height], and how many
# were compared.
GUTTER_OFF = """
const off = [];
let seen = 0;
for (const ed of document.querySelectorAll('main .cm-editor')) {
  const box = ed.getBoundingClientRect();
  if (box.bottom < 0 || box.top > innerHeight || !ed.checkVisibility()) continue;
  const lines = [...ed.querySelectorAll('.cm-content > .cm-line')];
  for (const g of ed.querySelectorAll('.cm-lineNumbers .cm-gutterElement')) {
    const n = Number(g.textContent);
    if (!n || g.style.visibility === 'hidden' || !lines[n - 1]) continue;
    const a = g.getBoundingClientRect(), b = lines[n - 1].getBoundingClientRect();
    seen++;
    if (Math.abs(a.top - b.top) > 1.5 || Math.abs(a.height - b.height) > 1.5)
      off.push([n, Math.round(a.top), Math.round(b.top), Math.round(a.height), Math.round(b.height)]);
  }
}
return {seen, off};
"""


def put_code_by_keys(d, css, lines):
    """Focuses the editor, selects all of it and types the lines; the editor indents each new line.
    The editor is made again as the card's state settles (Python ready, the verdict shown), so a
    click that finds it between two renders is tried again."""
    shown = f"""return [...document.querySelector({json.dumps(css + ' .cm-content')}).querySelectorAll('.cm-line')]
      .map((l) => l.textContent.trim()).filter((t) => t)"""
    for typed in range(3):
        for attempt in range(20):
            try:
                d.click(f"{css} .cm-content")
                break
            except WebDriverError as e:
                if attempt == 19 or "not interactable" not in str(e):
                    raise
                time.sleep(0.5)
        d.chord(KEY["Control"], "a")
        for i, line in enumerate(lines):
            if i:
                d.keys(KEY["Enter"])
            d.keys(*line)
        # An editor made again between the keys and this read holds the text it was made with:
        # the lines are typed again into the new one.
        if d.run(shown) == [line.strip() for line in lines]:
            return
        time.sleep(0.5)
    raise Failure(f"the editor holds {d.run(shown)!r}, not the lines typed")


@case
def code_chapter(env):
    """The sample's code chapter reached by keys: its cell runs at once and prints the speeds of the
    book's table; its exercise fails the learner's upside-down function with the grader's code and
    passes the worked solution. Prints the times from the chapter's paint to Python ready and to the
    cell's output (`BENCH` line, read by scripts/bench-python.py)."""
    d = env.start()
    try:
        open_code_chapter_by_keys(d)
        # Narrowed and widened again, the text grows with the window: each line number must still
        # sit beside its own line, not above it at the heights measured for the narrow window.
        d.wait_for(f"return document.querySelector('{CODE_CARD} .cm-lineNumbers')", what="the code editor")
        for width in (700, 1440):
            d.window_size(width, 900)
            d.wait_for(f"return innerWidth <= {width} && innerWidth > {width} - 40", what="the window size")
            for block in (CELL, CODE_CARD):
                d.run(f"document.querySelector('{block}').scrollIntoView({{block: 'center'}})")
                placed = d.wait_for(
                    f"const r = (() => {{ {GUTTER_OFF} }})(); return r.seen > 0 && r.off.length === 0",
                    seconds=10,
                    quiet=True,
                )
                check(placed, f"at {width} px line numbers sit away from their lines: {d.run(GUTTER_OFF)}")
        d.click(f"{CELL} [data-action=run]")
        runs = d.wait_for(
            f"const c = document.querySelector('{CELL}'); return c && +c.getAttribute('data-runs')",
            seconds=90,
            what="the cell's output",
        )
        check(runs == 1, f"the cell ran {runs} times")
        check(
            d.run(f"return document.querySelector('{CELL}').getAttribute('data-run-status')") == "ok",
            f"the cell ended {d.run(PYTHON_ERROR)} {d.run(f'return document.querySelector({CELL!r}).textContent.slice(0, 600)')}",
        )
        printed = d.run(f"return document.querySelector('{CELL} [data-stream=stdout]').textContent")
        check(printed == "Ada 5.0 m/s\nBen 4.0 m/s\nCy 4.0 m/s\n", f"the cell printed {printed!r}")
        check(d.run("return document.documentElement.getAttribute('data-python')") == "ready", "data-python")
        times = d.wait_for(CODE_TIMES, what="the Python timings")
        check(
            d.wait_for(f"return document.querySelector('{CODE_CARD}')?.getAttribute('data-state')") == "open",
            "the code exercise is not open",
        )
        put_code_by_keys(d, CODE_CARD, ["def speed(distance_m, time_s):", "return time_s / distance_m"])
        d.click(f"{CODE_CARD} [data-action=check]")
        d.wait_for(CHECKS + " >= 1", seconds=90, what="the first check")
        check(d.run(CODE_VERDICT) == ["fail", "upside-down"], f"the wrong function got {d.run(CODE_VERDICT)}")
        d.wait_for(
            f"return document.querySelector('{CODE_CARD} .fenn-hint[data-mistake=upside-down]')",
            what="the hint for the mistake",
        )
        put_code_by_keys(d, CODE_CARD, ["def speed(distance_m, time_s):", "return distance_m / time_s"])
        d.chord(KEY["Control"], KEY["Enter"])
        d.wait_for(CHECKS + " >= 2", seconds=90, what="the second check, by Ctrl+Enter in the editor")
        state = d.wait_for(
            f"const c = document.querySelector('{CODE_CARD}'); return c.getAttribute('data-state') === 'passed' && 'passed'",
            what="the pass",
        )
        check(state == "passed", f"the worked solution did not pass: {d.run(CODE_VERDICT)}")
        # The worked solution's editor was made folded away, with nothing to measure: unfolded, and
        # then at another width, its line numbers sit beside its lines too.
        folded = f"{CODE_CARD} details:has(.cm-editor):not([open]) > summary"
        check(d.run(f"return !!document.querySelector('{folded}')"), "no folded worked solution after the pass")
        d.click(folded)
        for width in (1440, 700):
            d.window_size(width, 900)
            d.wait_for(f"return innerWidth <= {width} && innerWidth > {width} - 40", what="the window size")
            d.run(f"document.querySelector('{CODE_CARD} details[open] .cm-editor').scrollIntoView({{block: 'center'}})")
            placed = d.wait_for(
                f"const r = (() => {{ {GUTTER_OFF} }})(); return r.seen > 0 && r.off.length === 0",
                seconds=10,
                quiet=True,
            )
            check(placed, f"the solution at {width} px: line numbers away from their lines: {d.run(GUTTER_OFF)}")
        if env.shots:
            for scheme in ("light", "dark"):
                d.run(f"document.documentElement.setAttribute('data-theme', '{scheme}')")
                for width, height, size in ((1280, 860, "wide"), (420, 860, "narrow")):
                    d.window_size(width, height)
                    d.wait_for(f"return innerWidth <= {width} && innerWidth > {width} - 40", what="the window size")
                    for block, name in ((f"[data-block=cell]", "cell"), (CODE_CARD, "exercise")):
                        d.run(f"document.querySelector('{block}').scrollIntoView({{block: 'start'}}); scrollBy(0, -70)")
                        env.shot(d, f"code-{name}-{size}-{scheme}")
    finally:
        close_window(d, env)
    # The next launch on the same data starts Python from the memory image the first one kept.
    d = env.start()
    try:
        open_code_chapter_by_keys(d)
        d.click(f"{CELL} [data-action=run]")
        d.wait_for(f"const c = document.querySelector('{CELL}'); return c && +c.getAttribute('data-runs')", seconds=90)
        printed = d.run(f"return document.querySelector('{CELL} [data-stream=stdout]').textContent")
        check(printed == "Ada 5.0 m/s\nBen 4.0 m/s\nCy 4.0 m/s\n", f"the next launch's cell printed {printed!r}")
        start = d.run("return document.documentElement.getAttribute('data-python-start')")
        check(start == "image", f"the next launch's Python started {start!r}, not from the kept image")
        times["again"] = d.wait_for(CODE_TIMES, what="the next launch's Python timings")
    finally:
        close_window(d, env)
    print("BENCH " + json.dumps(times))


@case
def add_book_by_dialog(env):
    """ "+ Add book" shows the toolkit's open dialog; the book picked there is read and added."""
    d = env.start()
    try:
        d.wait_for(SHELF_READY, what="the shelf")
        copy = env.work / "a copy of first steps.fenn"
        shutil.copy(env.sample_book(), copy)
        d.run("document.querySelector('button.lib-add').focus()")
        d.keys(KEY["Enter"])
        answer_file_dialog(env, "Open a book", copy, opening=True)
        said = d.wait_for(
            "return [...document.querySelectorAll('[role=status]')].map((e) => e.textContent).find((t) => t.startsWith('Added'))",
            what="the announcement of the added book",
        )
        check(said == "Added First Steps to your library.", f"said {said!r}")
    finally:
        close_window(d, env)


def minimal_pdf(text):
    """A one-page PDF that shows a line of text, its cross-reference table at the right offsets."""
    stream = f"BT /F1 24 Tf 72 720 Td ({text}) Tj ET".encode()
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
        b" /Resources << /Font << /F1 5 0 R >> >> >>",
        b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"\nendstream",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for o in offsets:
        out += b"%010d 00000 n \n" % o
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


def sequel_package(env):
    """Book 2 of a series that follows the sample book, with a print edition: the sample's files
    under another id and title, packed by the project's own packer."""
    import zipfile

    with zipfile.ZipFile(env.sample_book()) as z:
        sample_id = json.loads(z.read("manifest.json"))["id"]
    return book_with_print_edition(
        env,
        "further-steps",
        "Further Steps",
        minimal_pdf("Further Steps, the print edition"),
        series={"id": "steps", "title": "Steps", "number": 2, "after": sample_id},
    )


def form_bomb_pdf(levels):
    """A one-page PDF of a few kilobytes whose page draws a form that draws the next one twice,
    `levels` deep: 2**levels draws for anyone who draws it."""
    bodies = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /F5 5 0 R >> >>"
        b" /Contents 4 0 R >>",
        b"<< /Length 6 >>\nstream\n/F5 Do\nendstream",
    ]
    for i in range(levels):
        me, nxt = 5 + i, 6 + i
        last = i + 1 == levels
        body = b"0 0 1 1 re f" if last else b"/F%d Do /F%d Do" % (nxt, nxt)
        res = b"" if last else b"/Resources << /XObject << /F%d %d 0 R >> >> " % (nxt, nxt)
        bodies.append(
            b"<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] "
            + res
            + b"/Length %d >>\nstream\n" % len(body)
            + body
            + b"\nendstream"
        )
    out = bytearray(b"%PDF-1.7\n")
    offsets = []
    for i, body in enumerate(bodies, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(bodies) + 1)
    for o in offsets:
        out += b"%010d 00000 n \n" % o
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(bodies) + 1, xref)
    return bytes(out)


def book_with_print_edition(env, book_id, title, pdf, **manifest):
    """The sample book's files under another id and title (and any other `manifest` fields), with
    `pdf` as its print edition, packed by the project's own packer."""
    import zipfile

    folder = env.work / book_id
    with zipfile.ZipFile(env.sample_book()) as z:
        for name in z.namelist():
            if name.startswith("META/"):
                continue
            target = folder / name
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_bytes(z.read(name))
    fields = json.loads((folder / "manifest.json").read_text())
    fields.update(id=f"org.fennwold.{book_id}", title=title, **manifest)
    (folder / "manifest.json").write_text(json.dumps(fields, indent=2))
    (folder / "print").mkdir()
    (folder / "print" / "book.pdf").write_bytes(pdf)
    out = env.work / f"{book_id}.fenn"
    subprocess.run(["node", "tools/pack-fenn.mjs", str(folder), str(out)], cwd=WEB.parent, check=True)
    return out


# One command round trip to the program's main loop (a call it refuses at once); ms, or null.
MAIN_LOOP_ROUND_TRIP = """
const done = arguments[arguments.length - 1];
const t = performance.now();
fetch('fennwold://ipc/launch_info', {method: 'POST', body: '{}'})
  .then((r) => r.text(), () => '')
  .then(() => done(performance.now() - t));
"""


@case
def hostile_print_edition(env):
    """A book whose print edition is 4 KB of forms drawing each other twice, 64 deep: Print gives
    the unreadable print edition's sentence instead of drawing without end; while the print is
    being tried the program's main loop answers a command and the page its scripts; afterwards
    the book still opens and reads."""
    package = book_with_print_edition(env, "drawn-forever", "Drawn Forever", form_bomb_pdf(64))
    d = env.start(package)
    try:
        d.wait_for(CHAPTER, what="the book's first chapter")
        d.click(".library-button")
        d.wait_for(SHELF_READY, what="the shelf")
        entry = d.run(
            "return [...document.querySelectorAll('.lib-entry')].find((e) => e.textContent.includes('Drawn Forever'))"
            "?.getAttribute('data-entry')"
        )
        d.click(f'.lib-entry[data-entry="{entry}"]')
        d.wait_for(
            "const t = document.querySelector('.lib-panel-title'); return t && t.textContent === 'Drawn Forever'",
            what="the book's panel",
        )
        d.click("[data-action=print-pdf]")
        problem = "return document.querySelector('[data-pdf-problem]')?.textContent"
        answered = []
        deadline = time.time() + 300  # the trial's own bound is 120 s; the rest is room for a loaded machine
        while True:
            answered.append(d.run_async(MAIN_LOOP_ROUND_TRIP, timeout=30))
            if d.run(problem) or time.time() > deadline:
                break
            time.sleep(0.5)
        said = d.run(problem)
        check(said, "no refusal of the print edition within 300 s")
        check(
            "cannot read the print edition as a PDF" in said,
            f"the print edition's refusal says {said!r}",
        )
        print(f"main loop round trips while the print was tried: {len(answered)}, slowest {max(answered):.0f} ms")
        if env.shots:
            for scheme in ("light", "dark"):
                d.run(f"document.documentElement.setAttribute('data-theme', '{scheme}')")
                env.shot(d, f"print-refused-{scheme}")
            d.run("document.documentElement.setAttribute('data-theme', 'light')")
        # Read in the window's own view, the same file must not take the page down with it.
        d.click("[data-action=read-pdf]")
        d.wait_for("return document.querySelector('[data-pdf-view] h1')", what="the print edition view")
        for _ in range(10):
            time.sleep(1)
            ms = d.run_async(MAIN_LOOP_ROUND_TRIP, timeout=30)
            check(d.run("return document.querySelector('[data-pdf-view] h1')?.textContent"), "the view went away")
        print(f"reading it: last round trip {ms:.0f} ms")
        if env.shots:
            env.shot(d, "print-read")
        d.keys(KEY["Escape"])
        d.wait_for(SHELF_READY, what="the shelf after Escape")
        d.click("[data-action=continue]")
        d.wait_for(CHAPTER, what="the book's chapter after the refused print")
    finally:
        close_window(d, env)


SERIES_LINE = (
    "const p = document.querySelector(arguments[0]); return p && [p.getAttribute('data-series-before'), p.textContent]"
)


@case
def series_and_print_edition(env):
    """A book that follows the sample book says so in its contents and above its first chapter,
    and its button opens the sample book; the sequel's print edition opens from its card in the
    window's own view, and Escape comes back to the shelf with that card selected."""
    sequel = sequel_package(env)
    d = env.start(sequel)
    try:
        d.wait_for(CHAPTER, what="the sequel's first chapter")
        # The line stands at once; the title and the button come once the shelf's card is found,
        # the progress once the learner's store has answered.
        wanted = "This book follows Book 1, First Steps. It is not started yet. Open Book 1"
        try:
            d.wait_for(
                "const p = document.querySelector('[data-toc-series] .series-before');"
                " return p && p.textContent === arguments[0]",
                wanted,
                what="the series line with the book before from the shelf and its progress",
            )
        except Exception:
            raise Failure(f"contents series line {d.run(SERIES_LINE, '[data-toc-series] .series-before')}")
        toc = d.run(SERIES_LINE, "[data-toc-series] .series-before")
        check(toc == ["open", wanted], f"contents series line {toc}")
        place = d.run("return document.querySelector('[data-toc-series] .toc-series-place').textContent")
        check(place == "Book 2 of Steps", f"series place {place!r}")
        head = d.run(SERIES_LINE, ".chapter-head .series-before")
        check(head == toc, f"chapter head series line {head}")
        eyebrow = d.run("return document.querySelector('.chapter-head .chapter-eyebrow').textContent")
        check(eyebrow == "Chapter 1", f"eyebrow {eyebrow!r}")
        if env.shots:
            for scheme in ("light", "dark"):
                d.run(f"document.documentElement.setAttribute('data-theme', '{scheme}')")
                for width, size in ((1280, "wide"), (420, "narrow")):
                    d.window_size(width, 860)
                    d.wait_for(f"return innerWidth <= {width} && innerWidth > {width} - 40", what="the window size")
                    env.shot(d, f"series-{size}-{scheme}")
                    if size == "narrow":
                        d.click(".toc-toggle")
                        env.shot(d, f"series-contents-{size}-{scheme}")
                        d.click(".toc-toggle")
            d.run("document.documentElement.setAttribute('data-theme', 'light')")
            d.window_size(1280, 860)
        # The button in the chapter head, by keys: it opens the book before to continue.
        d.run("document.querySelector('.chapter-head [data-action=open-before]').focus()")
        d.keys(KEY["Enter"])
        d.wait_for(
            "return document.documentElement.getAttribute('data-book-id') === arguments[0]",
            "org.fennwold.first-steps",
            what="the book before opened",
        )
        d.wait_for(CHAPTER, what="the sample book's chapter")

        # The sequel's print edition from its card: Read as PDF, then Escape back to the shelf.
        d.click(".library-button")
        d.wait_for(SHELF_READY, what="the shelf")
        entry = d.run(
            "return [...document.querySelectorAll('.lib-entry')].find((e) => e.textContent.includes('Further Steps'))"
            "?.getAttribute('data-entry')"
        )
        d.click(f'.lib-entry[data-entry="{entry}"]')
        d.wait_for(
            "const t = document.querySelector('.lib-panel-title'); return t && t.textContent === 'Further Steps'",
            what="the sequel's panel",
        )
        d.run("document.querySelector('[data-action=read-pdf]').focus()")
        d.keys(KEY["Enter"])
        d.wait_for("return document.querySelector('[data-pdf-view] h1')", what="the print edition view")
        attrs = d.run(ATTRS)
        check(attrs.get("data-screen") == "pdf" and attrs.get("data-book-source") == "none", f"root {attrs}")
        # The window title and the focus follow the view's first render: wait for them, as a
        # learner's screen reader would, rather than read them once at the heading's arrival.
        d.wait_for(
            "return document.title === 'Further Steps · Print edition'",
            what="the print edition's window title",
        )
        d.wait_for(
            "return document.activeElement === document.querySelector('[data-pdf-view] h1')",
            what="the focus on the print edition's title",
        )
        check(
            d.run("return document.querySelector('[data-pdf-frame]').getBoundingClientRect().height") > 400,
            "the PDF frame does not fill the window",
        )
        if env.shots:
            for scheme in ("light", "dark"):
                d.run(f"document.documentElement.setAttribute('data-theme', '{scheme}')")
                for width, size in ((1280, "wide"), (420, "narrow")):
                    d.window_size(width, 860)
                    d.wait_for(f"return innerWidth <= {width} && innerWidth > {width} - 40", what="the window size")
                    time.sleep(0.7)
                    env.shot(d, f"print-edition-{size}-{scheme}")
            d.run("document.documentElement.setAttribute('data-theme', 'light')")
            d.window_size(1280, 860)
            d.run("document.querySelector('[data-pdf-view] h1').focus()")
        d.keys(KEY["Escape"])
        d.wait_for(SHELF_READY, what="the shelf after Escape")
        selected = d.wait_for(
            "const a = document.activeElement; return a && a.getAttribute('role') === 'option' && a.getAttribute('data-entry')",
            what="the card focused again",
        )
        check(selected == entry, f"back on {selected!r}, not {entry!r}")
        # And once more, back by the view's own button: Shift+Tab from the title reaches it.
        d.run("document.querySelector('[data-action=read-pdf]').focus()")
        d.keys(KEY["Enter"])
        d.wait_for(
            "return document.activeElement === document.querySelector('[data-pdf-view] h1')", what="the view again"
        )
        d.chord(KEY["Shift"], KEY["Tab"])
        check(
            d.run("return document.activeElement?.classList.contains('fenn-pdf-back')"),
            f"Shift+Tab reached {d.run(ACTIVE)!r}",
        )
        d.keys(KEY["Enter"])
        d.wait_for(SCREEN + " === 'library'", what="the back button to the shelf")
    finally:
        close_window(d, env)


def catalogues(level=None):
    """Every language's base catalogue, read from the page's own sources under Node; with a level,
    every text as that level shows it."""
    r = subprocess.run(
        ["node", "tools/run-ts.mjs", "i18n/catalogues-main.ts", *([level] if level else [])],
        cwd=WEB,
        capture_output=True,
        text=True,
        timeout=120,
    )
    check(r.returncode == 0, f"the catalogues under Node failed: {r.stderr}")
    return json.loads(r.stdout)


def english_phrases(cats, lang):
    """Runs of English catalogue text (three words or more between placeholders) that the other
    language does not share, less any that the sample book's own text holds."""
    book = " ".join(
        p.read_text() for p in (WEB.parent / "samples" / "first-steps").rglob("*") if p.suffix in (".md", ".yml")
    )
    own = {f for v in cats[lang].values() for f in ([v] if isinstance(v, str) else v.values())}
    runs = set()
    for v in cats["en"].values():
        for form in [v] if isinstance(v, str) else v.values():
            if form in own:
                continue
            for run in re.split(r"\{[A-Za-z][A-Za-z0-9_]*\}", form):
                run = run.strip(" .,:;()“”\"'")
                if len(re.findall(r"[A-Za-z]{2,}", run)) >= 3 and run not in book:
                    runs.add(run)
    return runs


# Visible text of the page, and elements whose text is clipped or runs past the window's edge.
PAGE_TEXT = "return document.body.innerText"
CUT = """const out = [];
if (document.documentElement.scrollWidth > innerWidth + 1) out.push('the page is wider than the window');
for (const el of document.querySelectorAll('button, a, label, h1, h2, h3, summary, [role=status], .fenn-verdict, p, li, span')) {
  if (!el.getClientRects().length || !el.textContent.trim()) continue;
  const r = el.getBoundingClientRect();
  // Texts kept for assistive technology only are one pixel wide by design.
  if (r.width <= 2 || r.height <= 2) continue;
  const cs = getComputedStyle(el);
  const clips = cs.overflowX === 'hidden' || cs.overflowX === 'clip' || cs.textOverflow === 'ellipsis';
  if (clips && el.scrollWidth > el.clientWidth + 1) out.push(el.tagName + ': ' + el.textContent.trim().slice(0, 60));
  if (r.right > innerWidth + 1 && cs.position !== 'fixed') out.push('past the edge: ' + el.textContent.trim().slice(0, 60));
}
return out;"""


def screen_in(d, env, lang, runs, name):
    """Shoots the screen and fails when English catalogue text is on it or text is clipped."""
    env.shot(d, f"{name}-{lang}")
    text = d.run(PAGE_TEXT)
    left = sorted(r for r in runs if r in text)
    check(not left, f"{name} in {lang} still shows English: {left[:8]}")
    cut = d.run(CUT)
    check(not cut, f"{name} in {lang} has text cut off or overflowing: {cut[:8]}")


def choose_language(d, lang, settings_button):
    d.click(settings_button)
    d.wait_for("return document.querySelector('dialog.settings-dialog[open] select.settings-select')", what="settings")
    d.run(
        "const s = document.querySelector('dialog.settings-dialog[open] select.settings-select');"
        "s.value = arguments[0]; s.dispatchEvent(new Event('change', {bubbles: true}));",
        lang,
    )


def sample_in(env, language, audience=None, newer=False):
    """The sample book tagged with another language (and audience): its source with `language`
    (and `audience`) changed and its own id, compiled and packed. Its text stays English; the
    reader's words inside a book follow the book's language. `newer` makes version 1.1.0 of the
    same book: a note on what is new, and a feature no version of the program has, needed by its
    first chapter."""
    name = f"first-steps-{language}" + (f"-{audience}" if audience else "")
    src = env.work / (f"{name}-newer-source" if newer else f"{name}-source")
    shutil.copytree(WEB.parent / "samples" / "first-steps", src)
    yml = src / "book.yml"
    text = yml.read_text().replace("id: org.fennwold.first-steps\n", f"id: org.fennwold.{name}\n")
    tags = f"language: {language}\n" + (f"audience: {audience}\n" if audience else "")
    text = text.replace("language: en\n", tags)
    if newer:
        text = text.replace("version: 1.0.0\n", f'version: 1.1.0\nwhats-new:\n  "1.1.0": {NEWER_NOTE}\n')
        text = text.replace("optional: [canvas@1]", f"optional: [canvas@1, {MISSING_FEATURE}]")
        check(MISSING_FEATURE in text and NEWER_NOTE in text, "the sample's book.yml changed its shape")
    yml.write_text(text)
    out = env.work / (f"{name}-newer.fenn" if newer else f"{name}.fenn")
    compiled = env.work / out.stem
    for tool, args in (("compile-book", [src, compiled]), ("pack-fenn", [compiled, out])):
        if tool == "pack-fenn" and newer:
            manifest = compiled / "manifest.json"
            m = json.loads(manifest.read_text())
            m["chapters"][0]["capabilities"] = [MISSING_FEATURE]
            manifest.write_text(json.dumps(m))
        r = subprocess.run(
            ["node", f"tools/{tool}.mjs", *map(str, args)], cwd=WEB.parent, capture_output=True, text=True, timeout=180
        )
        check(r.returncode == 0, f"{tool} failed: {r.stderr}")
    return out


# The newer sample's note for learners and a feature no version of the program has.
NEWER_NOTE = "Chapter 2 has a second race to time."
MISSING_FEATURE = "sound@1"


def book_banners(env, lang, runs, words):
    """A newer version of a book seen before, in the chosen language: what is new since the version
    seen (the book's own note inside the program's words), and the feature it needs that this
    program lacks, with the chapter that needs it; the what's-new banner closes by its button."""
    d = env.start(sample_in(env, lang, newer=True))
    try:
        d.window_size(1280, 860)
        d.wait_for(CHAPTER, what="the newer book")
        new = d.wait_for(
            "const b = document.querySelector('[data-banner=whats-new]');"
            " return b && [b.querySelector('strong').textContent, b.querySelector('li').textContent,"
            " b.querySelector('button').textContent]",
            what="the what's-new banner",
        )
        wanted = [
            words["package.whatsNew"].replace("{version}", "1.0.0"),
            words["package.version"].replace("{version}", "1.1.0") + " " + NEWER_NOTE,
            words["package.close"],
        ]
        check(new == wanted, f"the what's-new banner in {lang} reads {new!r}, not {wanted!r}")
        needs = d.run("return document.querySelector('[data-banner=capabilities]')?.textContent")
        item = MISSING_FEATURE + " (" + words["package.quoted"].replace("{title}", "Distance and time") + ")"
        wanted = words["package.capabilities"].replace("{items}", item)
        check(needs == wanted, f"the capabilities banner in {lang} reads {needs!r}, not {wanted!r}")
        d.run("scrollTo(0, 0)")
        screen_in(d, env, lang, runs, "banners-newer")
        d.window_size(420, 860)
        d.wait_for("return innerWidth <= 420", what="the narrow window")
        screen_in(d, env, lang, runs, "banners-newer-narrow")
        d.click("[data-banner=whats-new] button")
        d.wait_for("return !document.querySelector('[data-banner=whats-new]')", what="the what's-new banner closed")
    finally:
        close_window(d, env)


def language_banners(env, lang, runs, book):
    """The banners in the chosen language: a damaged file refused on the shelf, the profile busy in
    a second program, and a profile a newer program saved, kept in memory inside the book."""
    words = catalogues()[lang]
    bad = env.work / f"damaged-{lang}.fenn"
    bad.write_bytes(b"PK\x03\x04" + b"\x00" * 40 + b"not a book")
    d = env.start(bad)
    try:
        d.window_size(1280, 860)
        d.wait_for("return document.querySelector('.refusal[data-refusal]')", what="the refusal")
        screen_in(d, env, lang, runs, "refusal")
    finally:
        close_window(d, env)
    first = env.start()
    bus = PrivateBus()
    second = None
    try:
        first.wait_for(SHELF_READY, what="the first program's shelf")
        first.wait_for(STORE + " === 'sqlite-native'", what="the first program's store")
        second = Driver(env.program, [str(book)], dict(env.environ(), DBUS_SESSION_BUS_ADDRESS=bus.address))
        second.window_size(1280, 860)
        busy = second.wait_for(
            "return document.querySelector('[data-banner=busy]')?.textContent", seconds=60, what="the busy banner"
        )
        check(busy == words["store.busyApp"], f"the busy banner in {lang} reads {busy!r}")
        screen_in(second, env, lang, runs, "banner-busy")
    finally:
        first.quit()
        if second:
            close_window(second)
        bus.close()
    env.data = env.work / f"xdg-{lang}-newer"
    db = env.profile_db()
    db.parent.mkdir(parents=True)
    with sqlite3.connect(db) as con:
        con.execute("CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)")
        con.execute("INSERT INTO meta VALUES ('schema_version', '5')")
    con.close()
    d = env.start(book)
    try:
        d.window_size(1280, 860)
        d.wait_for(CHAPTER, what="the book on a newer profile")
        memory = d.wait_for(
            "return document.querySelector('[data-banner=memory]')?.textContent", what="the memory banner"
        )
        why = words["store.schemaTooNew"].replace("{schema}", "5").replace("{known}", "4")
        check(memory == words["store.memoryWhy"].replace("{why}", why), f"the memory banner in {lang} reads {memory!r}")
        screen_in(d, env, lang, runs, "banner-memory")
    finally:
        close_window(d, env)


@case
def languages(env):
    """Ukrainian, then Russian, chosen in the settings: the shelf and the settings speak it at once
    and after a relaunch; a book in that language (the sample tagged so) shows the reader screen,
    the exercise answered wrong then right with a hint, the scratch paper, "What you know" with the
    profile panel and the review in it, and the banners (what is new in a newer version, a feature
    the program lacks, refused file, busy profile, profile kept in memory), with no English
    catalogue text left and nothing clipped; a book for children in each of the three languages
    speaks the child words."""
    cats = catalogues()
    for lang in ("uk", "ru"):
        words = cats[lang]
        runs = english_phrases(cats, lang)
        env.data = env.work / f"xdg-{lang}"
        env.data.mkdir()
        d = env.start()
        try:
            d.window_size(1280, 860)
            d.wait_for(SHELF_READY, what="the shelf")
            choose_language(d, lang, ".lib-settings-button")
            d.wait_for(
                "return document.body.innerText.includes(arguments[0])",
                words["library.title"],
                what="the shelf in " + lang,
            )
            screen_in(d, env, lang, runs, "settings")
            # The progress file's panel loads after the dialog opens and pushes Close down; a click
            # aimed before it lands would hit whatever took Close's place.
            d.wait_for(
                "const f = document.querySelector('dialog.settings-dialog[open] [data-settings-progress]');"
                " return !f || !!f.querySelector('[data-profile-data]')",
                what="the progress panel",
            )
            d.click_at("dialog.settings-dialog[open] button[type=submit]")
            d.wait_for("return !document.querySelector('dialog.settings-dialog[open]')", what="the settings closed")
            screen_in(d, env, lang, runs, "shelf")
        finally:
            close_window(d, env)
        book = sample_in(env, lang)
        d = env.start(book)
        try:
            d.window_size(1280, 860)
            d.wait_for(CHAPTER, what="the book's first chapter")
            root_lang = d.run("return document.documentElement.lang")
            check(root_lang == lang, f"the page's language inside the book is {root_lang}")
            screen_in(d, env, lang, runs, "reader")
            if not d.run(f"return document.querySelector('{CARD}')"):
                go_to_next_chapter(d)
            d.wait_for(CARD_READY, what="the exercise card")
            show_exercise(d, "runner-speed")
            answer = f"{CARD} input.fenn-ans-input"
            type_into(d, answer, "4 m/s")
            d.keys(KEY["Enter"])
            check(d.wait_for(VERDICT, what="the first verdict") == "fail", "a wrong answer did not fail")
            d.click(f"{CARD} .fenn-ex-actions button:not([type=submit]):not([data-action])")
            d.wait_for(f"return document.querySelector('{CARD} .fenn-hint')", what="the hint")
            verdict = d.run(f"return document.querySelector('{CARD} .fenn-verdict').textContent")
            check(
                words["exercise.notRightYet"] in verdict or words["answer.wrongValue.number"] in verdict,
                f"verdict {verdict!r}",
            )
            d.run(f"document.querySelector('{CARD}').scrollIntoView({{block: 'start'}})")
            screen_in(d, env, lang, runs, "exercise-wrong")
            d.run(f"document.querySelector('{answer}').select()")
            d.keys(*"5 m/s")
            d.keys(KEY["Enter"])
            d.wait_for(CARD_STATE + " === 'passed' && 'passed'", what="the pass")
            d.click(f"{CARD} .fenn-work-toggle")
            type_into(d, f"{CARD} .fenn-work-input", "100 / 20 = 5")
            d.run(f"document.querySelector('{CARD}').scrollIntoView({{block: 'start'}})")
            screen_in(d, env, lang, runs, "exercise-right")
            d.run("location.hash = '#/progress'")
            d.wait_for("return document.querySelector('.fenn-know-summary')", what="the know page")
            d.run("scrollTo(0, 0)")
            screen_in(d, env, lang, runs, "know")
            d.run("document.querySelector('[data-profile-data]').scrollIntoView({block: 'end'})")
            screen_in(d, env, lang, runs, "profile")
            d.run("location.hash = '#/review'")
            d.wait_for("return document.querySelector('main [data-review]')", what="the review")
            screen_in(d, env, lang, runs, "review")
            d.window_size(420, 860)
            d.wait_for("return innerWidth <= 420", what="the narrow window")
            d.run("location.hash = '#/progress'")
            d.wait_for("return document.querySelector('.fenn-know-summary')", what="the know page")
            screen_in(d, env, lang, runs, "know-narrow")
        finally:
            close_window(d, env)
        d = env.start()
        try:
            d.window_size(420, 860)
            d.wait_for(SHELF_READY, what="the shelf after a relaunch")
            d.wait_for(
                "return document.body.innerText.includes(arguments[0])",
                words["library.title"],
                what=f"the shelf in {lang} after a relaunch",
            )
            d.wait_for("return innerWidth <= 420", what="the narrow window")
            screen_in(d, env, lang, runs, "shelf-narrow-relaunch")
        finally:
            close_window(d, env)
        language_banners(env, lang, runs, book)
        # Back on the profile that saw version 1.0.0 (its shelf then holds the newer one).
        env.data = env.work / f"xdg-{lang}"
        book_banners(env, lang, runs, words)
    # A book for children in each language: its exercise card speaks the child words.
    child = catalogues("child")
    for lang in ("en", "uk", "ru"):
        env.data = env.work / f"xdg-{lang}-child"
        env.data.mkdir()
        child_words(env, lang, child[lang], english_phrases(cats, lang) if lang != "en" else set())


# The texts a child book's exercise card shows after an answer a hundred times too big, by key: the
# check button, the way to the solution, the field's reading of the answer and the verdict.
CHILD_TEXTS = (
    ("the check button", f"{CARD} button[type=submit]", "exercise.check"),
    ("the solution button", f"{CARD} [data-action=show-solution]", "exercise.showSolution"),
    ("the field's reading", f"{CARD} .fenn-ans-preview", "field.readsAs"),
    ("the verdict", f"{CARD} .fenn-verdict", "answer.magnitude"),
)


def child_words(env, lang, child, runs):
    """The sample tagged for children in a language: the exercise card's texts are the child words
    of that language (the level's own where it has them); nothing English left in uk and ru,
    nothing clipped."""
    d = env.start(sample_in(env, lang, "child"))
    try:
        d.window_size(1280, 860)
        d.wait_for(CHAPTER, what="the child book")
        check(d.run("return document.documentElement.getAttribute('data-level')") == "child", f"root {d.run(ATTRS)}")
        if not d.run(f"return document.querySelector('{CARD}')"):
            go_to_next_chapter(d)
        d.wait_for(CARD_READY, what="the exercise card")
        show_exercise(d, "runner-speed")
        type_into(d, f"{CARD} input.fenn-ans-input", "500 m/s")
        d.wait_for(f"return document.querySelector('{CARD} .fenn-ans-preview')?.textContent", what="the reading")
        d.keys(KEY["Enter"])
        check(d.wait_for(VERDICT, what="the verdict") == "fail", "500 m/s did not fail")
        for what, css, key in CHILD_TEXTS:
            said = d.run("return document.querySelector(arguments[0])?.textContent.trim()", css) or ""
            check(child[key] in said, f"{what} in the {lang} child book reads {said!r}, not {child[key]!r}")
        d.run(f"document.querySelector('{CARD}').scrollIntoView({{block: 'start'}})")
        screen_in(d, env, lang, runs, "child")
    finally:
        close_window(d, env)


def run_suite(cases, prefix):
    """The command line of a WebDriver suite: one of its cases, on a data folder of its own."""
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(cases))
    parser.add_argument("--program", required=True, type=Path)
    parser.add_argument("--screenshots", type=Path)
    args = parser.parse_args()
    if not shutil.which("WebKitWebDriver"):
        print(f"FAILED {args.case}: WebKitWebDriver is missing (Debian webkit2gtk-driver)", file=sys.stderr)
        return 1
    work = Path(tempfile.mkdtemp(prefix=prefix))
    env = Env(args.program.resolve(), work, args.screenshots.resolve() if args.screenshots else None)
    return cases.run(args.case, env, work)


def main():
    return run_suite(CASES, "fenn-reader-e2e-")


if __name__ == "__main__":
    sys.exit(main())
