#!/usr/bin/env python3
"""The author's window as an author meets it: the real program under Xvfb with --source on a copy
of the sample's source folder, driven through WebKitWebDriver with real clicks and keys.

Usage: editor_e2e.py CASE --program PATH [--screenshots DIR]
Run it inside a session bus of its own (dbus-run-session), as CTest does.
"""
import hashlib
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "reader"))
sys.path.insert(0, str(HERE.parent))
from cases import Cases, Failure, check  # noqa: E402
from reader_e2e import MAIN_LOOP_ROUND_TRIP, close_window, run_suite  # noqa: E402
from webdriver import KEY, WebDriverError  # noqa: E402

CASES = Cases()
case = CASES.case
SOURCE = HERE.parents[2] / "samples" / "first-steps"
WEB = HERE.parents[2] / "web"
CHAPTER2 = "chapters/02-average-speed.md"
HEADING = "return document.querySelector('#main article.fenn-chapter h1')?.textContent"


def tree_digest(folder):
    """Each file's SHA-256 by its path inside the folder."""
    return {
        str(p.relative_to(folder)): hashlib.sha256(p.read_bytes()).hexdigest() for p in folder.rglob("*") if p.is_file()
    }


def editor_window(d, seconds=90):
    """Switches the session to the editor window once it is there."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        for handle in d.cmd("GET", "/window/handles"):
            d.cmd("POST", "/window", {"handle": handle})
            if d.run("return document.title").endswith("\u2014 Editor"):
                return handle
        time.sleep(0.5)
    raise Failure("the editor window did not open")


def editor_ready(d, width=1600):
    """Switches to the editor window, sizes it and waits until the editor root is up."""
    editor_window(d)
    d.window_size(width, 900)
    d.wait_for("return document.querySelector('.fenn-ed[data-editor-ready]')", seconds=90, what="the editor root")


def show_chapter2(d):
    """Follows chapter 2's link in the outline and waits until the page shows it."""
    d.click("[data-ed-chapter='02-average-speed'] a")
    d.wait_for(
        "return location.hash.includes('average-speed')"
        " && document.querySelector('#main article.fenn-chapter h1')?.textContent.includes('Average speed')",
        what="chapter 2 shown",
    )


def learner_rows(env):
    """The learner's progress rows in the default profile (none when it has no database)."""
    db = env.profile_db()
    if not db.exists():
        return 0
    with sqlite3.connect(f"file:{db}?mode=ro", uri=True) as con:
        tables = {r[0] for r in con.execute("select name from sqlite_master where type='table'")}
        return sum(
            con.execute(f"select count(*) from {t}").fetchone()[0]
            for t in ("attempts", "shown", "gates", "concepts", "predictions")
            if t in tables
        )


def type_text(d, text):
    """Types the text key by key, a line feed as Enter."""
    d.keys(*[KEY["Enter"] if c == "\n" else c for c in text])


def loaded_again(d, act):
    """Runs `act` and answers what it answered once the page has loaded afresh: a new page has no
    mark, one that only went to its own address, hash and all, keeps it."""
    d.run("window.fennWalkMark = true")
    answer = act()
    d.wait_for("return !window.fennWalkMark && document.readyState === 'complete'", what="the page loaded again")
    d.wait_for("return document.querySelector('.fenn-ed[data-editor-ready]')", seconds=90, what="the editor root")
    return answer


@case
def author_walk(env):
    """Shows the article of a book that cannot be shown yet until its book.yml reads, then opens the
    book, edits chapter 2 beside its page, saves, meets a conflict, a syntax error's
    mark, moves the preview clock to a review and resets the preview progress."""
    src = env.work / "first-steps"
    shutil.copytree(SOURCE, src)
    # A book.yml that cannot be read: the article, and the book once it reads again.
    good = (src / "book.yml").read_text()
    (src / "book.yml").write_text("title: [unclosed\n")
    d = env.start("--source", src)
    try:
        editor_window(d)
        d.window_size(1400, 900)
        d.wait_for("return document.querySelector('[data-source-problem]')", seconds=90, what="the problem article")
        heading = d.run("return document.querySelector('[data-source-problem] h1').textContent")
        # The half-read title of a book.yml that does not parse is never shown: the folder's name is.
        check(heading == "first-steps cannot be shown yet", f"the problem heading {heading!r}")
        env.shot(d, "editor-problem-wide-light")
        d.run("document.documentElement.setAttribute('data-theme', 'dark')")
        env.shot(d, "editor-problem-wide-dark")
        d.run("document.documentElement.setAttribute('data-theme', 'light')")
        (src / "book.yml").write_text(good)
        d.wait_for(HEADING, seconds=90, what="the book once book.yml reads again")
        d.wait_for("return document.querySelector('.fenn-ed[data-editor-ready]')", what="the editor root")
        env.shot(d, "editor-book-wide-light")
        # Chapter 2 from the outline, then its text.
        d.click(".fenn-ed-toggle")
        show_chapter2(d)
        d.click(".fenn-ed-dock .fenn-ed-primary")
        d.wait_for("return document.querySelector('.fenn-ed-edit .cm-content')", what="the source editor")
        d.wait_for("return document.querySelector('[data-live-page] article.fenn-chapter')", what="the live page")
        before = tree_digest(src)
        d.click(".fenn-ed-edit .cm-content")
        d.chord(KEY["Control"], KEY["End"])
        type_text(d, "\n\nA walker covers the park in twelve minutes.\n")
        d.wait_for(
            "return document.querySelector('[data-live-page]').textContent.includes('covers the park in twelve minutes')",
            what="the live page following the text",
        )
        check(d.run("return document.querySelector('.fenn-ed-state').textContent") == "Unsaved changes", "state word")
        env.shot(d, "editor-edit-wide-light")
        d.chord(KEY["Control"], "s")
        d.wait_for(
            f"return document.querySelector('.fenn-ed-status').textContent.startsWith('Saved {CHAPTER2}')",
            what="the save",
        )
        after = tree_digest(src)
        changed = sorted(p for p in set(before) | set(after) if before.get(p) != after.get(p))
        check(changed == [CHAPTER2], f"changed files {changed}")
        check("covers the park in twelve minutes" in (src / CHAPTER2).read_text(), "the sentence on disk")
        # Typing on while another editor changes the same file: the conflict, and nothing lost.
        type_text(d, "Mine, not saved yet.")
        (src / CHAPTER2).write_text((src / CHAPTER2).read_text() + "\nAdded in another editor.\n")
        d.wait_for("return document.querySelector('.fenn-ed-conflict')", what="the conflict notice")
        env.shot(d, "editor-conflict-wide-light")
        d.click(".fenn-ed-conflict button")  # Reload the file's text
        d.wait_for(
            "return document.querySelector('.fenn-ed-status').textContent.startsWith('Reloaded')", what="the reload"
        )
        # A directive the compiler does not know: its mark in the gutter and its finding listed.
        d.click(".fenn-ed-edit .cm-content")
        d.chord(KEY["Control"], KEY["End"])
        type_text(d, "\n```{exercize} oops\n```\n")
        d.chord(KEY["Control"], "s")
        d.wait_for("return document.querySelector('.cm-fenn-mark--error')", what="the error mark in the gutter")
        d.wait_for("return document.querySelector('.fenn-ed-check--error')", what="the finding in the checks")
        env.shot(d, "editor-marks-wide-light")
        for scheme in ("dark", "light"):
            d.run(f"document.documentElement.setAttribute('data-theme', '{scheme}')")
            for width, size in ((1400, "wide"), (940, "narrow")):
                d.window_size(width, 900)
                d.wait_for(f"return innerWidth <= {width} && innerWidth > {width} - 40", what="the window size")
                env.shot(d, f"editor-marks-{size}-{scheme}")
        d.window_size(1400, 900)
        # Done: the book changed, so the page loads again and shows it.
        loaded_again(d, lambda: d.click(".fenn-ed-bar-end button:last-child"))
        d.wait_for(HEADING, seconds=90, what="the page after the edit")
        d.wait_for("return document.querySelector('#fenn-author-tools .fenn-dev-toggle')", what="the author tools")
        # The book now holds an error, so the tools open by themselves once its findings are read.
        d.wait_for("return document.documentElement.hasAttribute('data-diagnostics-version')", what="the findings")
        if d.run("return document.querySelector('.fenn-dev-toggle').getAttribute('aria-expanded')") != "true":
            d.click(".fenn-dev-toggle")
        d.wait_for("return document.querySelector('#fenn-dev-panel')", what="the author tools panel")
        d.click("#fenn-dev-panel .fenn-dev-section button")  # Check the book
        d.wait_for(
            "return document.querySelector('[data-rule][data-where^=\"chapters/02-average-speed.md\"]')",
            seconds=120,
            what="the chapter's finding in the author tools",
        )
        env.shot(d, "author-tools-wide-light")
        # A gate passed by hand, then the clock a week on: a review falls due; reset takes it back.
        d.wait_for("return document.querySelector('[data-dev-gate] button')", what="a gate to pass")
        d.click("[data-dev-gate] button")
        d.wait_for("return document.querySelector('[data-dev-gate-state=jumped]')", what="the gate passed")
        check(d.run("return document.documentElement.getAttribute('data-due-count')") == "0", "nothing due yet")
        d.run("[...document.querySelectorAll('#fenn-dev-panel button')].find(b => b.textContent === '+1 week').click()")
        d.wait_for("return Number(document.documentElement.getAttribute('data-due-count')) > 0", what="a review due")
        env.shot(d, "author-tools-clock-wide-light")
        d.run(
            "[...document.querySelectorAll('#fenn-dev-panel button')].find(b => b.textContent === 'Reset progress').click()"
        )
        d.wait_for("return document.documentElement.getAttribute('data-due-count') === '0'", what="progress reset")
        check(learner_rows(env) == 0, "the learner's profile holds progress rows")
        # Wide enough, the outline docks beside the page, which stays centred in what is left.
        d.click(".fenn-dev-toggle[aria-expanded=true]")
        d.window_size(1600, 900)
        d.wait_for("return document.documentElement.dataset.editorOutline === 'docked'", what="the docked outline")
        check(d.run("return !document.querySelector('.fenn-ed-toggle')"), "a docked outline keeps its toggle")
        env.shot(d, "editor-docked-light")
        d.run("document.documentElement.setAttribute('data-theme', 'dark')")
        env.shot(d, "editor-docked-dark")
        d.run("document.documentElement.setAttribute('data-theme', 'light')")
        d.window_size(1400, 900)
        d.wait_for("return document.documentElement.dataset.editorOutline === 'closed'", what="the outline undocked")
        # Late in the work, on a chapter's address: book.yml broken from outside shows the article,
        # and mended, the book again.
        (src / "book.yml").write_text("title: [unclosed\n")
        d.wait_for(
            "return document.querySelector('[data-source-problem]')", seconds=90, what="the late problem article"
        )
        (src / "book.yml").write_text(good)
        d.wait_for(HEADING, seconds=90, what="the book once book.yml is mended late")
        check(d.run("return location.hash.includes('average-speed')"), "the chapter's address kept over the reloads")
    finally:
        close_window(d, env)


def git(folder, *args, stdin=None):
    """Runs the git program in the folder and answers its output, stripped."""
    r = subprocess.run(["git", *args], cwd=folder, input=stdin, capture_output=True, text=True, check=True)
    return r.stdout.strip()


def commit_self_listing_tree(folder):
    """A last version whose tree lists a folder stored under the wrong name: the folder's object
    file holds the root tree's own bytes, so a reader that trusts object names walks it forever."""
    blob = git(folder, "hash-object", "-w", "--stdin", stdin="x\n")
    inner = git(folder, "mktree", stdin=f"100644 blob {blob}\tf\n")
    root = git(folder, "mktree", stdin=f"040000 tree {inner}\ta\n")
    commit = git(folder, "commit-tree", root, "-p", "HEAD", "-m", "loop")
    git(folder, "update-ref", "refs/heads/main", commit)
    objects = folder / ".git" / "objects"
    (objects / inner[:2] / inner[2:]).unlink()
    shutil.copyfile(objects / root[:2] / root[2:], objects / inner[:2] / inner[2:])


@case
def hostile_history(env):
    """A source folder whose Git history holds a folder that lists itself: the author's window
    opens the book, says the history cannot be read instead of walking it without end, and the
    program's reader window keeps answering meanwhile."""
    src = env.work / "first-steps"
    shutil.copytree(SOURCE, src)
    git(src, "init", "-q", "-b", "main")
    git(src, "-c", "user.name=Ann", "-c", "user.email=ann@example.org", "add", "-A")
    git(src, "-c", "user.name=Ann", "-c", "user.email=ann@example.org", "commit", "-q", "-m", "first")
    commit_self_listing_tree(src)
    d = env.start("--source", src)
    try:
        editor = editor_window(d)
        d.window_size(1400, 900)
        d.wait_for(HEADING, seconds=90, what="the book")
        d.run("[...document.querySelectorAll('[role=tab]')].find((t) => t.textContent.trim() === 'History')?.click()")
        said = d.wait_for(
            "return document.querySelector('.fenn-ed-history .fenn-ed-error-line')?.textContent",
            seconds=90,
            what="the history's refusal",
        )
        check("hash mismatch" in said, f"the history says {said!r}")
        for scheme in ("light", "dark"):
            d.run(f"document.documentElement.setAttribute('data-theme', '{scheme}')")
            env.shot(d, f"hostile-history-{scheme}")
        # Every window of the program still answers a command through its main loop.
        for handle in d.cmd("GET", "/window/handles"):
            d.cmd("POST", "/window", {"handle": handle})
            ms = d.run_async(MAIN_LOOP_ROUND_TRIP, timeout=30)
            check(ms is not None, f"window {d.run('return document.title')!r} did not answer")
        d.cmd("POST", "/window", {"handle": editor})
        d.wait_for(HEADING, what="the book, still shown")
    finally:
        close_window(d, env)


def press(d, label, within="body"):
    """Clicks the enabled button of `within` whose text is `label`, as the author does."""
    script = f"""const b = [...document.querySelectorAll({json.dumps(within + ' button')})].find(
      (b) => b.textContent.trim() === {json.dumps(label)} && !b.disabled && b.offsetParent !== null);
      if (!b) return null; b.setAttribute('data-e2e', 'next'); return true"""
    d.wait_for(script, what=f"the button {label!r}")
    # A notice of the last act stands over the bar's middle for a few seconds; a click that lands
    # on it is tried again once it has gone.
    for attempt in range(20):
        try:
            d.click("[data-e2e=next]")
            break
        except WebDriverError as e:
            if attempt == 19 or "intercepted" not in str(e):
                raise
            time.sleep(0.5)
    d.run("document.querySelector('[data-e2e]')?.removeAttribute('data-e2e')")


def open_over(d, label, panel):
    """Opens `panel` over the page with its toggle in the dock, unless it is open already.

    The page closes a panel open over it only when it sees the window wide enough to dock it; a
    quick wide-then-narrow resize can pass unseen, leaving the panel open over its own toggle."""
    d.wait_for(
        f"return document.documentElement.dataset.editor{panel.capitalize()} !== 'docked'", what=f"the {panel} undocked"
    )
    expanded = f"""return [...document.querySelectorAll('.fenn-ed-dock button')].find(
      (b) => b.textContent.trim() === {json.dumps(label)})?.getAttribute('aria-expanded')"""
    if d.run(expanded) != "true":
        press(d, label, ".fenn-ed-dock")
    d.wait_for(f"{expanded} === 'true' || null", what=f"the {panel} open")


def fill(d, label, text, within="body"):
    """Types into the field of `within` labelled `label`."""
    script = f"""const l = [...document.querySelectorAll({json.dumps(within + ' label')})].find(
      (l) => l.textContent.trim() === {json.dumps(label)} && l.control && l.control.offsetParent !== null);
      if (!l) return null; l.control.setAttribute('data-e2e', 'field'); return true"""
    d.wait_for(script, what=f"the field {label!r}")
    d.click("[data-e2e=field]")
    d.chord(KEY["Control"], "a")
    type_text(d, text)
    d.run("document.querySelector('[data-e2e]')?.removeAttribute('data-e2e')")


def choose(d, label, value):
    """Chooses `value` in the select labelled `label`."""
    d.run(
        f"""const l = [...document.querySelectorAll('label')].find((l) => l.textContent.trim() === {json.dumps(label)});
        l.control.value = {json.dumps(value)}; l.control.dispatchEvent(new Event('change', {{ bubbles: true }}));"""
    )


class Repo:
    """The book's repository, read with the git program."""

    def __init__(self, folder):
        self.folder = folder

    def git(self, *args):
        return subprocess.run(
            ["git", *args], cwd=self.folder, capture_output=True, text=True, check=True, timeout=60
        ).stdout.strip()

    def count(self):
        r = subprocess.run(["git", "rev-list", "--count", "HEAD"], cwd=self.folder, capture_output=True, text=True)
        return int(r.stdout) if r.returncode == 0 else 0

    def wait_for_version(self, before, what, seconds=90):
        """Waits for a new version after `before`; answers `author|subject` of the newest."""
        deadline = time.time() + seconds
        while self.count() <= before:
            if time.time() > deadline:
                raise Failure(f"no version for {what}")
            time.sleep(0.3)
        return self.git("log", "-1", "--format=%an|%s")


NARROW_WIDE = ((1600, "wide"), (940, "narrow"))

# The editor's panels have followed the window's width: the page sees a resize only at its next
# rendering, and a control clicked before then may still be hidden or covered.
LAID_OUT = """(document.documentElement.dataset.editorOutline === undefined
  || (document.documentElement.dataset.editorOutline === 'docked') === (innerWidth >= 1480))"""


def shots(env, d, name, widths=NARROW_WIDE, after=None):
    """Screenshots in light and dark at each width; `after(width)` runs once the width is set."""
    for scheme in ("light", "dark"):
        d.run(f"document.documentElement.setAttribute('data-theme', '{scheme}')")
        for width, size in widths:
            d.window_size(width, 900)
            d.wait_for(
                f"return innerWidth <= {width} && innerWidth > {width} - 40 && {LAID_OUT}", what="the window size"
            )
            if after:
                after(width)
            env.shot(d, f"{name}-{size}-{scheme}")
    d.run("document.documentElement.setAttribute('data-theme', 'light')")
    d.window_size(1600, 900)
    d.wait_for(f"return innerWidth > 1560 && {LAID_OUT}", what="the wide window")


COMPARE_LAYOUT = """const dlg = document.querySelector('dialog.fenn-ed-compare[open]'); const r = dlg.getBoundingClientRect();
  const status = dlg.querySelector('[role=status]');
  return { right: r.right, width: innerWidth, bottom: r.bottom, height: innerHeight,
    transform: getComputedStyle(status).textTransform,
    numbers: [...dlg.querySelectorAll('.fenn-ed-pane-scroll')].map((p) => p.textContent.includes('(2.1)')),
    panes: [...dlg.querySelectorAll('.fenn-ed-pane')].map((p) => { const b = p.getBoundingClientRect(); return b.right <= r.right + 0.5 && b.left >= r.left - 0.5; }) }"""


@case
def editorial_walk(env):
    """An author's editorial work on a copy of the sample, each act read back with the git program:
    the history started, who you are, a comment on selected words, its reply and resolution, an
    approval, named versions, a compare, an old version brought back and a reviewer's file imported."""
    src = env.work / "first-steps"
    shutil.copytree(SOURCE, src)
    (src / "book.yml").write_text(
        (src / "book.yml")
        .read_text()
        .replace("approvers: [The Fennwold team]", "approvers: [The Fennwold team, Ann Lee]")
    )
    # Git knows nobody here: the window's identity form is the only way a name gets in.
    home = env.work / "home"
    home.mkdir()
    os.environ["HOME"] = str(home)
    repo = Repo(src)
    d = env.start("--source", src)
    try:
        editor_ready(d)
        show_chapter2(d)
        d.wait_for(
            "return document.querySelectorAll('#fenn-ed-margin [data-ed-thread]').length === 2",
            what="the sample's threads",
        )
        shots(env, d, "editorial-no-history")
        # The history starts; the window then asks who you are.
        press(d, "Start its history")
        fill(d, "Your name", "Ann Lee")
        check(repo.git("rev-parse", "--show-toplevel") == str(src), "the folder is not a repository of its own")
        fill(d, "Your email", "ann@example.org")
        press(d, "Keep my name")
        d.wait_for(
            "return document.querySelector('.fenn-ed-you')?.textContent.startsWith('You are Ann Lee, an approver.')",
            what="who you are",
        )
        check(repo.git("config", "user.name") == "Ann Lee", "the name is not in the repository's configuration")
        # A first version of everything, from the history tab.
        press(d, "History", "#fenn-ed-margin")
        fill(d, "Message: what changed", "The book as it came")
        n = repo.count()
        press(d, "Save a version", "#fenn-ed-margin")
        check(repo.wait_for_version(n, "the first version") == "Ann Lee|The book as it came", "first version")
        check(repo.git("status", "--porcelain") == "", "files left out of the first version")
        first = repo.git("log", "-1", "--format=%h")
        # A comment on words selected in the chapter.
        press(d, "Comments", "#fenn-ed-margin")
        d.run(
            """const p = [...document.querySelectorAll('#main article.fenn-chapter p')].find((p) => p.textContent.includes('covers 100 m'));
            const text = [...p.childNodes].find((n) => n.nodeType === 3 && n.data.includes('covers 100 m'));
            const at = text.data.indexOf('covers 100 m'); const r = document.createRange();
            r.setStart(text, at); r.setEnd(text, at + 'covers 100 m in 20 s'.length);
            getSelection().removeAllRanges(); getSelection().addRange(r);"""
        )
        d.wait_for("return document.querySelector('.fenn-ed-selection')", what="Comment on the selection")
        d.click(".fenn-ed-selection")
        fill(d, "Comment", "Name the runner here: Ada.", "#fenn-ed-margin")
        n = repo.count()
        press(d, "Add comment", "#fenn-ed-margin")
        said = repo.wait_for_version(n, "the comment")
        check(
            said.startswith("Ann Lee|Comment c-")
            and said.endswith("on 02-average-speed (runner-speed): Name the runner here: Ada."),
            said,
        )
        cid = said.split("Comment ", 1)[1].split(" ", 1)[0]
        comments = (src / "editorial" / "comments" / "02-average-speed.yml").read_text()
        check(f"id: {cid}" in comments and "quote: covers 100 m in 20 s" in comments, comments)
        card = f"#fenn-ed-margin [data-ed-thread='{cid}']"
        d.wait_for(f'return document.querySelector("{card}")', what="the new thread")
        # Its reply and its resolution.
        press(d, "Reply", card)
        fill(d, "Reply", "Done in the text below.", card)
        n = repo.count()
        press(d, "Send reply", card)
        check(repo.wait_for_version(n, "the reply") == f"Ann Lee|Reply to {cid}: Done in the text below.", "reply")
        shots(
            env,
            d,
            "editorial-margin-threads",
            after=lambda w: w < 1180 and open_over(d, "Comments and history", "margin"),
        )
        n = repo.count()
        press(d, "Resolve", card)
        check(repo.wait_for_version(n, "the resolution") == f"Ann Lee|Resolve {cid}", "resolve")
        # The approval of chapter 2: two of the sample's comments stay open, so it asks first.
        press(d, "Approve", "[data-ed-chapter='02-average-speed']")
        n = repo.count()
        press(d, "Approve, leaving them open", "[data-ed-chapter='02-average-speed']")
        repo.wait_for_version(n, "the approval")
        check(
            repo.git("log", "-1", "--format=%(trailers:key=Fenn-Approved,valueonly)") == "02-average-speed", "approval"
        )
        d.wait_for(
            "return document.querySelector(\"[data-ed-chapter='02-average-speed']\").dataset.state === 'approved'",
            what="approved",
        )
        shots(env, d, "editorial-outline", after=lambda w: w < 1480 and open_over(d, "Outline", "outline"))
        # A named version, then a new text saved as a version.
        press(d, "History", "#fenn-ed-margin")
        fill(d, "Message: what changed", "Ready for review")
        fill(d, "Name (optional), such as draft 1", "draft 1")
        n = repo.count()
        press(d, "Save a version", "#fenn-ed-margin")
        repo.wait_for_version(n, "the named version")
        check(
            repo.git("log", "-1", "--format=%an|%s|%(trailers:key=Fenn-Version,valueonly)")
            == "Ann Lee|Ready for review|draft 1",
            "named",
        )
        chapter = src / CHAPTER2
        original = chapter.read_text()
        # Another editor changes the chapter: the page loads again to show it.
        loaded_again(
            d,
            lambda: chapter.write_text(original.replace("A runner covers 100 m in 20 s.", "Ada covers 100 m in 20 s.")),
        )
        press(d, "History", "#fenn-ed-margin")
        fill(d, "Message: what changed", "The runner has a name")
        n = repo.count()
        press(d, "Save a version", "#fenn-ed-margin")
        check(repo.wait_for_version(n, "the new text") == "Ann Lee|The runner has a name", "new text")
        d.wait_for(
            f"return document.querySelector('#fenn-ed-margin [aria-label=\"Bring back version {first}\"]')",
            what="the versions",
        )
        # The first version compared with the file as it is, as pages.
        choose(d, "From", first)
        press(d, "Compare as pages", "#fenn-ed-margin")
        d.wait_for(
            "return document.querySelector('dialog.fenn-ed-compare [role=status]')?.textContent.includes('1 changed')",
            what="the comparison",
        )
        d.wait_for(
            "return document.querySelectorAll('dialog.fenn-ed-compare .fenn-ed-pane-scroll .fenn-ed-unit--changed').length === 2",
            what="the changed blocks",
        )
        check(
            d.run("return document.querySelector('.fenn-ed-pane-scroll .fenn-ed-unit--changed').textContent").find(
                "A runner covers"
            )
            >= 0,
            "the older pane's changed block",
        )

        def fits(width):
            got = d.run(COMPARE_LAYOUT)
            check(
                got["right"] <= got["width"] and got["bottom"] <= got["height"],
                f"the dialog runs past the window: {got}",
            )
            check(got["transform"] == "none", f"the status line is {got['transform']}")
            check(got["numbers"] == [True, True], f"formula numbers per pane {got['numbers']}")
            check(got["panes"] == [True, True], f"at {width} px a page runs past the dialog: {got}")

        shots(env, d, "editorial-compare", after=fits)
        press(d, "Close", "dialog.fenn-ed-compare")
        # The first version brought back.
        n = repo.count()
        # The chapter changes on disk, so the page loads again to show the text brought back.
        said = loaded_again(
            d,
            lambda: (
                d.click(f'#fenn-ed-margin [aria-label="Bring back version {first}"]'),
                repo.wait_for_version(n, "bringing back"),
            )[1],
        )
        press(d, "History", "#fenn-ed-margin")
        check(said.startswith(f"Ann Lee|Bring back 02-average-speed as of {first} ("), said)
        check(chapter.read_text() == original, "the chapter's text is not the first version's")
        check(repo.git("status", "--porcelain") == "", "bringing back left files unsaved")
        shots(env, d, "editorial-history")
        # A reviewer's file written by the review mode's writer, imported through the file chooser.
        review = env.work / "mira.fennreview"
        subprocess.run(
            [
                "node",
                "tools/run-ts.mjs",
                "review-mode/write-reviewer-file-main.ts",
                str(review),
                json.dumps(
                    {
                        "format": "fennreview",
                        "formatVersion": 1,
                        "book": {"id": "org.fennwold.first-steps.review", "version": "1.0.0", "title": "First Steps"},
                        "reviewer": "Mira Okafor",
                        "saved": "2026-12-16T10:05",
                        "comments": [
                            {
                                "id": "c-m1",
                                "chapter": "01-distance-and-time.md",
                                "anchor": {"section": "reading-a-stopwatch"},
                                "at": "2026-12-16T10:00",
                                "body": "Show a time past the minute too.",
                            }
                        ],
                        "replies": [{"to": "c-5a1e", "at": "2026-12-16T10:02", "body": "Ada reads well now."}],
                    }
                ),
            ],
            cwd=WEB,
            check=True,
            capture_output=True,
            text=True,
            timeout=300,
        )
        n = repo.count()
        # The file goes to the import's file field as the driver hands a chosen file to a page.
        picker = d.find(".fenn-ed-import-review input[type=file]")
        d.cmd("POST", f"/element/{next(iter(picker.values()))}/value", {"text": str(review)})
        said = repo.wait_for_version(n, "the import")
        check(said == "Ann Lee|Import the review by Mira Okafor of 2026-12-16: 1 comment, 1 reply", said)
        check(
            "Show a time past the minute too."
            in (src / "editorial" / "comments" / "01-distance-and-time.yml").read_text(),
            "imported comment",
        )
        check(
            "Ada reads well now." in (src / "editorial" / "comments" / "02-average-speed.yml").read_text(),
            "imported reply",
        )
        d.wait_for(
            "return document.querySelector('.fenn-ed-import')?.textContent.includes('Mira Okafor')",
            what="the import's report",
        )
        shots(env, d, "editorial-import")
    finally:
        close_window(d, env)


ATTRIBUTES = (
    "# The editorial record merges by its own rules, the same act once (fenn merge-editorial, SPEC 19.14).\n"
    "*.yml merge=fenn-editorial\n"
)
NO_NETWORK = "This git has no network: sync with fenn sync, or git, in a terminal."


@case
def editorial_sync(env):
    """A book whose branch follows a remote (a bare repository beside it), as a desk shared with
    another: the window says its Git has no network and offers no Sync; what it saves goes out
    with git push in a terminal and reaches the remote whole, and a comment another desk pushed,
    taken with git pull, shows in the window's margin."""
    src = env.work / "first-steps"
    shutil.copytree(SOURCE, src)
    home = env.work / "home"
    home.mkdir()
    os.environ["HOME"] = str(home)
    remote = env.work / "remote.git"
    git(env.work, "init", "-q", "--bare", "-b", "main", str(remote))
    repo = Repo(src)
    for args in (
        ("init", "-q", "-b", "main"),
        ("config", "user.name", "Ann Lee"),
        ("config", "user.email", "ann@example.org"),
        ("add", "."),
        ("commit", "-q", "-m", "The book as it came"),
        ("remote", "add", "origin", str(remote)),
        ("push", "-q", "-u", "origin", "main"),
    ):
        repo.git(*args)
    desk = Repo(remote)
    d = env.start("--source", src)
    try:
        editor_ready(d)
        sync = "document.querySelector('.fenn-ed-sync')"
        d.wait_for(f"return {sync}?.dataset.sync === 'no-network'", what="the sync line")
        check(d.run(f"return {sync}.textContent") == NO_NETWORK, d.run(f"return {sync}.textContent"))
        check(d.run(f"return {sync}.querySelector('button')") is None, "a Sync button this git cannot answer")
        shots(env, d, "editorial-sync", after=lambda w: w < 1480 and open_over(d, "Outline", "outline"))
        # A named version saved in the window, then pushed from a terminal as the sentence says.
        show_chapter2(d)
        if d.run("return innerWidth") < 1180:
            open_over(d, "Comments and history", "margin")
        press(d, "History", "#fenn-ed-margin")
        fill(d, "Message: what changed", "Ready for review")
        fill(d, "Name (optional), such as draft 1", "draft 1")
        n = repo.count()
        press(d, "Save a version", "#fenn-ed-margin")
        repo.wait_for_version(n, "the named version")
        check(repo.git("status", "--porcelain") == "", "the version left files unsaved")
        check(repo.git("rev-list", "--count", "origin/main..main") == "1", "not one version ahead of the remote")
        repo.git("push", "-q")
        saved = "%H|%an <%ae>|%s|%(trailers:key=Fenn-Version,valueonly)"
        check(desk.git("log", "-1", f"--format={saved}") == repo.git("log", "-1", f"--format={saved}"), "pushed")
        check(
            desk.git("log", "-1", "--format=%an|%s|%(trailers:key=Fenn-Version,valueonly)")
            == "Ann Lee|Ready for review|draft 1",
            desk.git("log", "-1", "--format=%an|%s"),
        )
        check(desk.git("show", "main:editorial/.gitattributes") + "\n" == ATTRIBUTES, "the merge attributes")
        # Another desk comments on chapter 2 and pushes; this desk takes it with git pull.
        other = Repo(env.work / "other")
        git(env.work, "clone", "-q", str(remote), str(other.folder))
        other.git("config", "user.name", "Tomas Reyes")
        other.git("config", "user.email", "tomas@example.org")
        comments = other.folder / "editorial" / "comments" / "02-average-speed.yml"
        comments.write_text(
            comments.read_text()
            + "- id: c-9d01\n  by: Tomas Reyes\n  at: 2026-12-17T09:30\n  status: open\n"
            + "  body: The second table needs a unit on each column.\n"
        )
        other.git("commit", "-q", "-am", "Comment c-9d01 on 02-average-speed: The second table needs a unit")
        other.git("push", "-q")
        repo.git("pull", "-q", "--ff-only")
        check(repo.git("log", "-1", "--format=%an") == "Tomas Reyes", "the other desk's version")
        press(d, "Comments", "#fenn-ed-margin")
        d.wait_for(
            "return document.querySelector(\"#fenn-ed-margin [data-ed-thread='c-9d01']\")"
            "?.textContent.includes('a unit on each column')",
            what="the other desk's comment in the margin",
        )
        # Its reply saved here goes out with the next push.
        card = "#fenn-ed-margin [data-ed-thread='c-9d01']"
        press(d, "Reply", card)
        fill(d, "Reply", "Units added to both tables.", card)
        n = repo.count()
        press(d, "Send reply", card)
        check(repo.wait_for_version(n, "the reply") == "Ann Lee|Reply to c-9d01: Units added to both tables.", "reply")
        repo.git("push", "-q")
        check(desk.git("log", "-1", "--format=%an|%s") == "Ann Lee|Reply to c-9d01: Units added to both tables.", "")
        check(repo.git("status", "-sb").splitlines()[0] == "## main...origin/main", repo.git("status", "-sb"))
        d.wait_for(f"return {sync}?.textContent === {json.dumps(NO_NETWORK)}", what="the sync line after the pull")
    finally:
        close_window(d, env)


# Times the page's own work in each frame while the chapter scrolls: every animation-frame callback
# the page asks for, and the renders they start, until the next microtask after them.
FRAME_WORK = """const done = arguments[arguments.length - 1]; const frames = arguments[0];
  const raf = window.__fennRaf ??= window.requestAnimationFrame.bind(window);
  let work = 0;
  window.requestAnimationFrame = (cb) => raf((t) => { const s = performance.now();
    try { cb(t); } finally { queueMicrotask(() => { work += performance.now() - s; }); } });
  const perFrame = []; const gaps = []; let last;
  const notes = [...document.querySelectorAll('#main article h2')].find((h) => h.textContent.includes('Notes'));
  window.scrollTo(0, notes.getBoundingClientRect().top + scrollY - 200);
  const step = (t) => { try {
    if (last !== undefined) { perFrame.push(work); gaps.push(t - last); }
    work = 0; last = t;
    if (perFrame.length === frames) { window.requestAnimationFrame = raf; return done({ perFrame, gaps }); }
    window.scrollBy(0, 24); raf(step);
  } catch (e) { window.requestAnimationFrame = raf; done({ error: String(e) }); } };
  raf(step);
  setTimeout(() => done({ error: `only ${perFrame.length} frames in 150 s` }), 150000);"""


def median(values):
    return sorted(values)[len(values) // 2]


@case
def marks_bench(env):
    """The comment marks beside a scrolled chapter: the page's own work per frame with 120 threads
    marked on its words, beside the same scroll with none (their file taken away). Prints the figures."""
    src = env.work / "first-steps"
    shutil.copytree(SOURCE, src)
    chapter = src / CHAPTER2
    notes = [f"Note {n}: the runner keeps a steady pace and the clock counts every second." for n in range(1, 151)]
    chapter.write_text(chapter.read_text() + "\n## Notes\n\n" + "\n\n".join(notes) + "\n")
    comments = src / "editorial" / "comments" / "02-average-speed.yml"
    comments.write_text(
        "".join(
            f"- id: c-b{n:03d}\n  anchor: {{ quote: 'Note {n}:' }}\n  by: Mira Okafor\n  at: 2026-12-17T09:00\n"
            f"  status: {'open' if n % 3 else 'addressed'}\n  body: Check note {n}.\n"
            for n in range(1, 121)
        )
    )
    d = env.start("--source", src)
    try:
        editor_ready(d)
        show_chapter2(d)
        d.run(
            """[...document.querySelectorAll('label, [role=radio], button')].find(
              (e) => e.textContent.trim() === 'Scroll').click()"""
        )
        d.wait_for(
            "return document.documentElement.scrollHeight > innerHeight * 4 || null", what="the chapter scrolled"
        )
        d.wait_for(
            "return document.querySelectorAll('#fenn-ed-margin [data-ed-thread]').length === 120", what="the threads"
        )
        d.run(
            """const notes = [...document.querySelectorAll('#main article h2')].find((h) => h.textContent.includes('Notes'));
            window.scrollTo(0, notes.getBoundingClientRect().top + scrollY);"""
        )
        d.wait_for("return document.querySelectorAll('.fenn-ed-mark').length > 5 || null", what="the marks")
        figures = {}
        for label in ("120 threads", "no threads"):
            if label == "no threads":
                comments.unlink()
                d.wait_for("return document.querySelectorAll('#fenn-ed-margin [data-ed-thread]').length === 0 || null")
                d.wait_for("return document.querySelectorAll('.fenn-ed-mark').length === 0 || null", what="no marks")
            # Frames crawl on a loaded machine: the script's own limit, not the session's 30 s, ends a hung run.
            d.cmd("POST", "/timeouts", {"script": 200000})
            runs = [d.run_async(FRAME_WORK, 40, timeout=260) for _ in range(3)]
            check(all("error" not in r for r in runs), str([r.get("error") for r in runs]))
            work = [w for r in runs for w in r["perFrame"]]
            gaps = [g for r in runs for g in r["gaps"]]
            figures[label] = (median(work), sorted(work)[int(len(work) * 0.95)], median(gaps))
            if label == "120 threads":
                # After the scroll each mark in view still sits on its note's line.
                placed = d.run(
                    """let seen = 0; const off = [];
                    for (const m of document.querySelectorAll('.fenn-ed-mark')) {
                      const n = /Note (\\d+):/.exec(m.getAttribute('aria-label'))?.[1]; if (!n) continue;
                      const p = [...document.querySelectorAll('#main article p')].find((p) => p.textContent.startsWith(`Note ${n}:`));
                      const a = m.getBoundingClientRect(); const b = p.getBoundingClientRect();
                      if (b.bottom < 60 || b.top > innerHeight) continue;
                      seen++; if (Math.abs(a.top - b.top) > 24) off.push([n, a.top, b.top]);
                    }
                    const layer = document.querySelector('.fenn-ed-marks');
                    return { seen, off, transform: layer.style.transform, y: scrollY,
                      box: layer.getBoundingClientRect().top, pos: getComputedStyle(layer).position };"""
                )
                check(placed["seen"] > 5 and not placed["off"], f"marks off their lines: {placed}")
        for label, (work, p95, gap) in figures.items():
            print(
                f"{label}: the page's work per frame median {work:.2f} ms, p95 {p95:.2f} ms; frame gap median {gap:.1f} ms"
            )
    finally:
        close_window(d, env)


if __name__ == "__main__":
    sys.exit(run_suite(CASES, "fenn-editor-e2e-"))
