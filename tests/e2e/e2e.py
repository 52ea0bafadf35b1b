#!/usr/bin/env python3
"""End-to-end checks of the real program: its command line, its self-test in a real WebKitGTK
window under Xvfb, and the profile lock between two self-tests.

Usage: e2e.py CASE --program PATH --source-dir DIR
Each case is a CTest test of its own; each run gets an application data folder of its own.
"""
import argparse
import json
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path

from cases import Cases, Failure, check, web_processes

CASES = Cases()
case = CASES.case


class Env:
    def __init__(self, program, source_dir, work):
        self.program = program
        self.source_dir = source_dir
        self.work = work
        self.data = work / "xdg"
        self.data.mkdir()
        self._display = None
        self._xvfb = []
        self.private_display = False

    def environ(self, display=True):
        env = dict(os.environ)
        env["XDG_DATA_HOME"] = str(self.data)
        env.pop("FENNWOLD_DBUS_ACTIVATED", None)
        if display:
            env["DISPLAY"] = self.display()
        else:
            env.pop("DISPLAY", None)
            env.pop("WAYLAND_DISPLAY", None)
        return env

    def display(self):
        """The display to run windows on: the one given, or an Xvfb of our own (always our own
        for a case that counts windows, as a shared display shows other runs' windows)."""
        if os.environ.get("DISPLAY") and not self.private_display:
            return os.environ["DISPLAY"]
        # A display number can be shadowed by another sandbox's X server (its abstract socket):
        # keep such a server running, so the next one picks another number, and try again.
        for _ in range(5):
            if self._display is not None:
                break
            read_fd, write_fd = os.pipe()
            self._xvfb.append(
                subprocess.Popen(
                    ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                    pass_fds=(write_fd,),
                    stderr=subprocess.DEVNULL,
                )
            )
            os.close(write_fd)
            with os.fdopen(read_fd) as f:
                number = f.readline().strip()
            if number and x_display_usable(number):
                self._display = ":" + number
        if self._display is None:
            raise Failure("no Xvfb display could be opened")
        return self._display

    def close(self):
        for server in self._xvfb:
            server.terminate()
            server.wait()

    def run(self, *args, display=True, timeout=60):
        return subprocess.run(
            [str(self.program), *args],
            env=self.environ(display),
            cwd=self.work,
            capture_output=True,
            text=True,
            timeout=timeout,
        )

    def tool(self, name, *args):
        """Runs one of the repository's build tools (`tools/NAME.mjs`) on the arguments."""
        subprocess.run(
            ["node", str(self.source_dir / "tools" / f"{name}.mjs"), *map(str, args)], check=True, capture_output=True
        )

    def sample_book(self):
        out = self.work / "first-steps.fenn"
        if not out.exists():
            folder = self.work / "first-steps-book"
            self.tool("compile-book", self.source_dir / "samples" / "first-steps", folder)
            self.tool("pack-fenn", folder, out)
        return out

    def review_copy(self):
        """The sample book as a review copy: its compiled files with the sample's small review record."""
        out = self.work / "first-steps-review.fenn"
        if not out.exists():
            self.sample_book()
            folder = self.work / "first-steps-review-book"
            record = self.source_dir / "samples" / "first-steps-review" / "record.json"
            self.tool("review-copy", self.work / "first-steps-book", record, folder)
            self.tool("pack-fenn", folder, out)
        return out


def x_display_usable(number):
    """Whether a client can open the display, trying its sockets in the order Xlib does."""
    for address in ("\0/tmp/.X11-unix/X" + number, "/tmp/.X11-unix/X" + number):
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            try:
                s.settimeout(5)
                s.connect(address)
                # Connection setup: little-endian, protocol 11.0, no authorisation.
                s.sendall(b"l\0\x0b\0\0\0\0\0\0\0\0\0")
                return s.recv(1) == b"\x01"
            except OSError:
                continue
    return False


def one_json_line(stdout):
    lines = stdout.splitlines()
    check(len(lines) == 1, f"expected exactly one line on standard output, got {len(lines)}: {stdout!r}")
    check(stdout.endswith("\n"), "the report line does not end with a line feed")
    return json.loads(lines[0])


# The time a full self-test of the sample book gets: Python in the page boots its interpreter
# several times (a cell, a stop, grades), which takes half a minute on a quiet machine and several
# minutes when every core is busy with other suites and builds.
FULL_RUN_SECONDS = 300

# What a normal launch on a fresh data folder prints: the starter shelf put the sample book there.
FIRST_LAUNCH = "fennwold: the first launch: 1 books put on the shelf\n"

VERSION = re.compile(r"^Fennwold \d+\.\d+\.\d+ \(build \d+, commit [0-9a-f]{7,}, SPEC \d+(\.\d+)+\)$")


@case
def version(env):
    for flag in ("--version", "-V"):
        r = env.run(flag, display=False)
        check(r.returncode == 0, f"{flag}: exit {r.returncode}")
        check(VERSION.match(r.stdout.rstrip("\n")), f"{flag}: version line {r.stdout!r}")
        check(
            r.stdout.startswith("Fennwold 0.8.0 (build 441, commit ") and r.stdout.endswith(", SPEC 0.7)\n"), r.stdout
        )
        check(r.stderr == "", f"{flag}: stderr {r.stderr!r}")
    # The commit is the checkout's own (the build may trail a moving HEAD, so it need only exist).
    if (env.source_dir / ".git").exists():
        commit = re.search(r"commit ([0-9a-f]+)", env.run("--version", display=False).stdout).group(1)
        known = subprocess.run(
            ["git", "-C", str(env.source_dir), "cat-file", "-e", commit + "^{commit}"], capture_output=True
        )
        check(known.returncode == 0, f"commit {commit} is not a commit of this checkout")


@case
def help(env):
    r = env.run("--help", display=False)
    check(r.returncode == 0, f"exit {r.returncode}")
    check(r.stdout.startswith("Fennwold: open a .fenn book, or self-test the app with one.\n"), r.stdout)
    descriptions = [
        "A .fenn package to open",
        'The learner profile whose progress to use (default: "default")',
        "Open this .fenn, run the reader's smoke check, print one JSON line and exit 0 (pass) or 1 (fail)",
        "Open this book source folder (the one with book.yml) in an editor window, as File > Open Book Source\u2026 does",
        "Open this book source folder in the editor, run the editor's check, print one JSON line and exit 0 (pass) or 1 (fail)",
        "Fail the self-test after this many seconds (default 120)",
        "Also write the self-test's JSON line to this file",
    ]
    at = [r.stdout.find(d) for d in descriptions]
    check(all(a >= 0 for a in at) and at == sorted(at), f"descriptions missing or out of order: {at}")
    # Help comes before the checks of how options combine.
    r = env.run("--source", "x", "--self-test", "y.fenn", "--help", display=False)
    check(r.returncode == 0 and r.stdout.startswith("Fennwold: open"), f"help with bad options: {r.returncode}")


@case
def bad_command_lines(env):
    cases = [
        (["--self-test-timeout", "5"], "fennwold: --self-test-timeout and --self-test-out need --self-test BOOK.fenn"),
        (
            ["--self-test", "a.fenn", "--self-test-timeout", "0"],
            'fennwold: --self-test-timeout "0": give whole seconds between 1 and 3600',
        ),
        (
            ["--self-test", "a.fenn", "--self-test-timeout", "-5"],
            'fennwold: --self-test-timeout "-5": give whole seconds between 1 and 3600',
        ),
        (
            ["--self-test", "a.fenn", "--self-test-timeout", "3601"],
            'fennwold: --self-test-timeout "3601": give whole seconds between 1 and 3600',
        ),
        (
            ["--self-test", "a.fenn", "--self-test-timeout", " 1.5"],
            'fennwold: --self-test-timeout " 1.5": give whole seconds between 1 and 3600',
        ),
        (
            ["--self-test", "a.fenn", "b.fenn"],
            "fennwold: give the book once: either `fennwold BOOK.fenn` or `fennwold --self-test BOOK.fenn`",
        ),
        (
            ["--source", "src", "--self-test", "a.fenn", "b.fenn"],
            "fennwold: --source opens an editor window for you; a self-test takes its own (--self-test-source FOLDER)",
        ),
        (
            ["--self-test-source", "src", "a.fenn"],
            "fennwold: --self-test-source FOLDER tests the editor alone: give no book with it",
        ),
        (
            ["--self-test-source", "src", "--profile", "anna"],
            "fennwold: --profile cannot be used with --self-test: the self-test always uses its own profiles "
            "(self-test, self-test-shell), emptied before each run, so it never writes to a learner's progress",
        ),
        (
            ["--profile", "Anna"],
            "fennwold: profile \"Anna\": use 1 to 64 lower-case letters, digits, '-' or '_', starting with a letter or digit",
        ),
        (
            ["--profile", "a" * 65],
            f"fennwold: profile \"{'a' * 65}\": use 1 to 64 lower-case letters, digits, '-' or '_', starting with a letter or digit",
        ),
    ]
    for args, line in cases:
        r = env.run(*args, display=False)
        check(r.returncode == 2, f"{args}: exit {r.returncode}")
        check(r.stderr == line + "\n", f"{args}: stderr {r.stderr!r}, expected {line!r}")
        check(r.stdout == "", f"{args}: stdout {r.stdout!r}")
    # The parser's own refusals: an unknown option, a missing value, a second book.
    for args in (["--nope"], ["--profile"], ["a.fenn", "b.fenn"]):
        r = env.run(*args, display=False)
        check(r.returncode == 2, f"{args}: exit {r.returncode}")
        check(r.stderr.startswith("fennwold: "), f"{args}: stderr {r.stderr!r}")


@case
def self_test_refuses_a_non_package(env):
    notes = env.work / "notes.txt"
    notes.write_text("not a book\n")
    out = env.work / "report.json"
    # No display is needed to refuse the book.
    r = env.run("--self-test", str(notes), "--self-test-out", str(out), display=False)
    check(r.returncode == 1, f"exit {r.returncode}, stderr {r.stderr!r}")
    line = one_json_line(r.stdout)
    check(list(line) == ["elapsedMs", "fennwoldSelfTest"], f"keys {list(line)}")
    report = line["fennwoldSelfTest"]
    expected = f"cannot open the package: {notes.resolve()}: not a .fenn package; build one with `fenn build <book> --out <name>.fenn`"
    check(report == {"error": expected, "ok": False, "source": "shell"}, f"report {report}")
    check(out.read_text() == r.stdout, "the report file differs from the printed line")
    missing = env.run("--self-test", str(env.work / "missing.fenn"), display=False)
    check(missing.returncode == 1, f"missing book: exit {missing.returncode}")
    check(
        one_json_line(missing.stdout)["fennwoldSelfTest"]["error"].startswith(
            f"cannot open the package: {env.work / 'missing.fenn'}: "
        ),
        missing.stdout,
    )


# The checks of the whole self-test in their order: the shell's, the first pass's, the second's.
SHELL_CHECKS = [
    "launch",
    "package-read",
    "fs-scope",
    "library",
    "print-dialog",
    "pdf-frame",
    "save-dialog",
    "review-save-dialog",
    "help-window",
    "profile-db",
    "profile-db-confined",
]
FIRST_PASS_CHECKS = [
    "app-origin",
    "book-opened",
    "store",
    "session",
    "book-read",
    "chapter-1-katex",
    "chapter-1-interactive",
    "exercise-pass",
    "progress-written",
    "prediction-committed",
    "hint-requested",
    "review-mode",
    "network-refused",
]
SECOND_PASS_CHECKS = [
    "book-read-after-reload",
    "book-opened-after-reload",
    "store-after-reload",
    "session-after-reload",
    "progress-read-back",
    "prediction-read-back",
    "hint-read-back",
    "python-cell",
    "python-stop",
    "code-exercise-graded",
    "network",
]
# The checks whose subject this build lacks, each with the subject its skip names.
NOT_BUILT: dict[str, str] = {}
# The checks that skip on the sample book, whose one exercise with a hint is passed by
# exercise-pass before hint-requested looks for an open one, with their reasons. Its explore
# asks for a prediction, so the prediction checks run.
SAMPLE_SKIPS = {
    "hint-requested": "no open exercise in the chapter checked has a hint to ask for",
    "hint-read-back": "no hint was asked for before the reload",
}


@case
def self_test_sample_book(env):
    book = env.sample_book()
    out = env.work / "report.json"
    started = time.time() * 1000
    r = env.run(
        "--self-test",
        str(book),
        "--self-test-out",
        str(out),
        "--self-test-timeout",
        str(FULL_RUN_SECONDS),
        timeout=FULL_RUN_SECONDS + 60,
    )
    check(r.returncode == 0, f"exit {r.returncode}: {r.stdout} {r.stderr}")
    line = one_json_line(r.stdout)
    check(out.read_text() == r.stdout, "the report file differs from the printed line")
    report = line["fennwoldSelfTest"]
    check(report["ok"] is True, f"report not ok: {report}")
    check(line["elapsedMs"] < FULL_RUN_SECONDS * 1000, f"elapsed {line['elapsedMs']}")
    checks = {c["name"]: c for c in report["checks"]}
    names = [c["name"] for c in report["checks"]]
    check(names == SHELL_CHECKS + FIRST_PASS_CHECKS + SECOND_PASS_CHECKS, f"checks {names}")
    summary = report["summary"]
    check(summary["reloaded"] is True, "the second pass did not run after a reload")
    skips = {name: "not built yet: " + subject for name, subject in NOT_BUILT.items()}
    skips.update(SAMPLE_SKIPS)
    check(summary["skipped"] == [n for n in names if n in skips], f"skipped {summary['skipped']}")
    for name, reason in skips.items():
        check(checks[name]["detail"] == {"reason": reason}, f"{name}: {checks[name]}")
    for name in names:
        check(name in skips or "skipped" not in checks[name], f"{name} skipped: {checks[name]}")

    detail = checks["launch"]["detail"]
    check(detail["platform"] == "linux" and detail["host"] == "framework-linux", f"detail {detail}")
    check(detail["packagePath"] == str(book.resolve()), f"package {detail['packagePath']}")
    check(detail["profile"] == "self-test" and detail["timeoutMs"] == FULL_RUN_SECONDS * 1000, f"detail {detail}")
    check(checks["package-read"]["detail"]["bytes"] == book.stat().st_size, f"{checks['package-read']}")
    book_id = checks["book-read"]["detail"]["bookId"]
    check(book_id == "org.fennwold.first-steps", f"book id {book_id}")
    check(checks["book-read-after-reload"]["detail"] == {"bookId": book_id}, f"{checks['book-read-after-reload']}")
    check(summary["bookId"] == book_id, f"summary book id {summary['bookId']}")
    fs_scope = checks["fs-scope"]["detail"]
    check(sorted(fs_scope) == sorted(["/etc/hosts", str(book.resolve().parent) + "/"]), f"fs-scope {fs_scope}")
    check(checks["app-origin"]["detail"]["origin"] == "fennwold://localhost", f"{checks['app-origin']}")
    check(checks["review-mode"]["detail"] == {"review": False}, f"{checks['review-mode']}")
    # The reader opened the book from its package into the native store, showed its first chapter
    # with exercises, took the right answer and kept the pass in the profile's file; after the
    # reload the pass is shown again.
    for name in ("book-opened", "book-opened-after-reload"):
        opened = checks[name]["detail"]
        check(opened["source"] == "package" and opened["bookId"] == book_id, f"{name} {opened}")
    for name in ("store", "store-after-reload"):
        check(checks[name]["detail"] == {"error": None, "store": "sqlite-native"}, f"{name} {checks[name]}")
    check(checks["session"]["detail"] == "ready", f"session {checks['session']}")
    check(checks["chapter-1-katex"]["detail"]["title"] == "Average speed", f"{checks['chapter-1-katex']}")
    check(checks["chapter-1-katex"]["detail"]["fontLoaded"] is True, f"{checks['chapter-1-katex']}")
    check(checks["exercise-pass"]["detail"]["exercise"] == "runner-speed", f"{checks['exercise-pass']}")
    written = checks["progress-written"]["detail"]
    check(written["attempts"] == 1 and written["file"].endswith("/profiles/self-test.sqlite3"), f"written {written}")
    read_back = checks["progress-read-back"]["detail"]
    check(read_back == {"attemptsInFile": 1, "exercise": "runner-speed", "state": "passed"}, f"{read_back}")
    # Python ran in the page: the sample's code chapter ran its cell, stopped a runaway loop by
    # restarting the worker, and graded the declared wrong program and the worked solution.
    cell = checks["python-cell"]["detail"]
    check(cell["chapter"] == "Speeds in Python" and cell["status"] == "ok", f"python-cell {cell}")
    check(checks["python-stop"]["detail"]["how"] == "terminate", f"python-stop {checks['python-stop']}")
    graded = checks["code-exercise-graded"]["detail"]
    check(graded["exercise"] == "speed-function", f"graded {graded}")
    check(graded["failing"] == {"status": "fail", "code": "upside-down"}, f"graded {graded}")
    for timing in (
        "openToSessionReadyMs",
        "openToSessionReadyAfterReloadMs",
        "pageToChapter1InteractiveMs",
        "chapterOpenToPythonResultMs",
    ):
        check(timing in summary["timings"], f"no {timing} in {summary['timings']}")
    # The print and save dialogs came up over the reader window and were cancelled.
    check(checks["print-dialog"]["detail"]["sheet"] == "GtkPrintUnixDialog", f"{checks['print-dialog']}")
    saves = checks["save-dialog"]["detail"]["sheets"]
    check(saves == ["GtkFileChooserDialog"] * 3, f"{checks['save-dialog']}")
    check(
        checks["review-save-dialog"]["detail"] == {"sheet": "GtkFileChooserDialog"}, f"{checks['review-save-dialog']}"
    )
    help_window = checks["help-window"]["detail"]
    check(help_window["url"] == "fennwold://localhost/index.html?help=window", f"help {help_window}")
    check(
        help_window["menuItem"]
        == {"title": "Fennwold Help", "keyEquivalent": "F1", "command": False, "otherModifiers": False},
        f"help {help_window}",
    )
    refused = checks["network-refused"]["detail"]
    check(refused["probe"] == "https://self-test.fennwold.invalid/probe", f"probe {refused}")
    check(refused["fetch"].startswith("refused (") and refused["directive"] == "connect-src", f"probe {refused}")
    confined = checks["profile-db-confined"]["detail"]
    check(sorted(confined) == ["ATTACH", "VACUUM"], f"profile-db-confined {confined}")

    # Each pass measured its own host calls; the first read the book and added it to the shelf.
    before, after = summary["hostCalls"]["beforeReload"], summary["hostCalls"]["afterReload"]
    check(before and {"readFile", "libraryAdd:file"} <= {c["call"] for c in before}, f"before {before}")
    check(after and "readFile" in {c["call"] for c in after}, f"after {after}")
    check(summary["network"] == {"nonLocalRequests": [], "refusedAttempts": []}, f"network {summary['network']}")
    check(checks["network"]["detail"]["requests"] > 0, f"network {checks['network']}")

    envf = report["env"]
    # The reader screen puts the chapter shown in the address's fragment.
    check(envf["url"].startswith("fennwold://localhost/index.html#/"), f"url {envf['url']}")
    check("AppleWebKit" in envf["userAgent"] and "Linux" in envf["userAgent"], f"agent {envf['userAgent']}")
    check(envf["secureContext"] is True, "not a secure context")
    check(summary["servedFrom"] == "fennwold://localhost", f"served from {summary['servedFrom']}")
    first = summary["timings"]["firstScriptAtMs"]
    check(started - 1000 <= first <= time.time() * 1000, f"first script at {first}, started {started}")

    # What the shell checks wrote reached the files: one attempt in the shell profile's database
    # (the rolled-back one absent) and the book on the self-test shelf under its SHA-256.
    app_data = env.data / "org.fennwold.Fennwold"
    rows = subprocess.run(
        [
            "sqlite3",
            str(app_data / "profiles" / "self-test-shell.sqlite3"),
            "SELECT exercise_id, variant, duration_ms FROM attempts",
        ],
        capture_output=True,
        text=True,
        check=True,
    ).stdout
    check(rows == "ex|2|1234\n", f"attempts in the shell profile: {rows!r}")
    digest = subprocess.run(["sha256sum", str(book)], capture_output=True, text=True, check=True).stdout.split()[0]
    shelf = sorted(p.name for p in (app_data / "library-self-test").iterdir() if p.name.endswith(".fenn"))
    check(shelf == [digest + ".fenn"], f"self-test shelf {shelf}, book {digest}")


@case
def self_test_review_copy(env):
    """The self-test of the sample's review copy: the review mode comes up, a comment written in its
    panel is kept in local storage and in the app's review drafts, and every other check passes as
    on the plain sample."""
    book = env.review_copy()
    r = env.run("--self-test", str(book), "--self-test-timeout", str(FULL_RUN_SECONDS), timeout=FULL_RUN_SECONDS + 60)
    check(r.returncode == 0, f"exit {r.returncode}: {r.stdout} {r.stderr}")
    report = one_json_line(r.stdout)["fennwoldSelfTest"]
    check(report["ok"] is True, f"report not ok: {report}")
    checks = {c["name"]: c for c in report["checks"]}
    review = checks["review-mode"]
    check("skipped" not in review, f"review-mode skipped: {review}")
    # The record's three threads (two on the book, one on the first chapter checked) and the new one.
    detail = review["detail"]
    check(detail["mine"] == 1 and detail["kept"] == 1 and detail["inAppData"] is True, f"review-mode {detail}")
    check(detail["threads"] >= 3, f"review-mode {detail}")
    drafts = env.data / "org.fennwold.Fennwold" / "reviews-self-test"
    kept = [p.read_text() for p in drafts.iterdir() if p.suffix == ".json"]
    check(len(kept) == 1 and "Read in the Linux app's self-test." in kept[0], f"review drafts {kept}")
    check('"key":"fennwold:review:org.fennwold.first-steps:2026-12-15:none"' in kept[0], f"draft {kept[0][:200]}")


@case
def self_test_fails_a_garbage_book(env):
    # Random bytes named like a book pass the launch's name rule; the page must still fail them at
    # the ZIP test.
    path = env.work / "garbage.fenn"
    path.write_bytes(b"x" + os.urandom(5000))
    r = env.run("--self-test", str(path), timeout=120)
    check(r.returncode == 1, f"exit {r.returncode}: {r.stdout} {r.stderr}")
    report = one_json_line(r.stdout)["fennwoldSelfTest"]
    failed = [c for c in report["checks"] if not c["ok"]]
    check(
        failed and failed[0]["name"] == "package-read" and failed[0]["error"] == "garbage.fenn is not a zip archive",
        f"first failure {failed[:1]}",
    )
    check(all(c["error"] == "not run: package-read failed" for c in failed[1:]), f"later {failed[1:]}")
    check(report["summary"]["reloaded"] is False, "a failed first pass reloaded")


@case
def self_test_fails_a_zip_that_is_not_a_book(env):
    # A real ZIP archive: the shell checks pass; the reader refuses to open it, so book-opened, the
    # first book check that needs the book, fails with the page's own words and every check after
    # it is not run; the run ends without a reload.
    path = env.work / "notes.fenn"
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("notes.txt", "not a book\n")
    r = env.run("--self-test", str(path), "--self-test-timeout", "60", timeout=120)
    check(r.returncode == 1, f"exit {r.returncode}: {r.stdout} {r.stderr}")
    report = one_json_line(r.stdout)["fennwoldSelfTest"]
    check(report["ok"] is False, f"report ok: {report}")
    checks = report["checks"]
    names = [c["name"] for c in checks]
    check(names == SHELL_CHECKS + FIRST_PASS_CHECKS, f"checks {names}")
    at = names.index("book-opened")
    check(checks[1]["ok"] is True, f"package-read {checks[1]}")
    check(all(c["ok"] for c in checks[:at]), f"before book-opened {[c for c in checks[:at] if not c['ok']]}")
    check(
        checks[at]["error"].startswith("the package did not open (data-book-source=refused): ")
        and "notes.fenn" in checks[at]["error"],
        f"book-opened {checks[at]}",
    )
    check(all(c["error"] == "not run: book-opened failed" for c in checks[at + 1 :]), f"later {checks[at + 1:]}")
    check(report["summary"]["reloaded"] is False, "a failed first pass reloaded")


def last_central_entry(data):
    """The offset of the last entry of a ZIP archive's central directory (no comment, no ZIP64)."""
    cd_size, cd_offset = struct.unpack_from("<II", data, len(data) - 22 + 12)
    at, last = cd_offset, None
    while at < cd_offset + cd_size:
        last = at
        name, extra, comment = struct.unpack_from("<HHH", data, at + 28)
        at += 46 + name + extra + comment
    return last


@case
def self_test_refuses_a_book_damaged_at_its_end(env):
    # The sample book with the checksum of its last entry changed in the central directory, inside
    # the file's last block: the page is handed every byte (package-read passes), and the reader's
    # own checks refuse the book, with its name, before anything of it is shown.
    data = bytearray(env.sample_book().read_bytes())
    crc = last_central_entry(data) + 16
    check(len(data) - crc <= 4096, f"the checksum is {len(data) - crc} bytes from the end")
    data[crc] ^= 0xFF
    path = env.work / "damaged.fenn"
    path.write_bytes(bytes(data))
    r = env.run("--self-test", str(path), "--self-test-timeout", "120", timeout=240)
    check(r.returncode == 1, f"exit {r.returncode}: {r.stdout} {r.stderr}")
    checks = one_json_line(r.stdout)["fennwoldSelfTest"]["checks"]
    names = [c["name"] for c in checks]
    check(checks[names.index("package-read")]["ok"] is True, f"package-read {checks[names.index('package-read')]}")
    failed = [c for c in checks if not c["ok"]]
    check(failed and failed[0]["name"] == "book-opened", f"first failure {failed[:1]}")
    check(
        failed[0]["error"].startswith("the package did not open (data-book-source=refused): ")
        and "damaged.fenn" in failed[0]["error"],
        f"book-opened {failed[0]}",
    )


@case
def bench_package_window(env):
    # The package benchmark's whole run on its small book: the node readers, the anchors and the
    # real window (with and without the web process extension) all open it and it prints each line.
    r = subprocess.run(
        [
            "node",
            str(env.source_dir / "tools" / "bench-package.mjs"),
            "--small",
            "--runs",
            "1",
            "--window",
            str(env.program),
        ],
        env=env.environ(),
        cwd=env.work,
        capture_output=True,
        text=True,
        timeout=840,
    )
    check(r.returncode == 0, f"exit {r.returncode}: {r.stdout} {r.stderr}")
    for line in (
        "reader, Node zlib and hash",
        "unzip -p | sha256sum",
        "real window (WebKitGTK), opening",
        "the same, bytes by the scheme",
    ):
        check(line in r.stdout, f"no line {line!r} in {r.stdout}")
    check("handed the page the bytes in" in r.stdout, f"no transfer figure in {r.stdout}")


def start_full_self_test(env, book):
    """A self-test of the book with the full run's time, running beside the case."""
    return subprocess.Popen(
        [str(env.program), "--self-test", str(book), "--self-test-timeout", str(FULL_RUN_SECONDS)],
        env=env.environ(),
        cwd=env.work,
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        text=True,
    )


@case
def two_self_tests_at_once(env):
    book = env.sample_book()
    # The first run goes through every check, Python's included (several boots of it).
    first = start_full_self_test(env, book)
    lock = env.data / "org.fennwold.Fennwold" / "profiles" / "self-test-shell.sqlite3.lock"
    deadline = time.time() + 20
    while not lock.exists() and first.poll() is None and time.time() < deadline:
        time.sleep(0.005)
    check(first.poll() is None, "the first self-test ended before the second could start")
    # Freeze the first run while it holds its profiles, so the two surely overlap.
    first.send_signal(signal.SIGSTOP)
    try:
        second = env.run("--self-test", str(book), timeout=60)
    finally:
        first.send_signal(signal.SIGCONT)
    out, err = first.communicate(timeout=FULL_RUN_SECONDS + 60)
    check(second.returncode == 1, f"second: exit {second.returncode}")
    report = one_json_line(second.stdout)["fennwoldSelfTest"]
    check(report["ok"] is False and report["source"] == "shell", f"second report {report}")
    check(
        re.match(
            r'^cannot use the self-test profile "self-test": profile-busy:.*; is another self-test running\?$',
            report["error"],
        ),
        f"second error {report['error']!r}",
    )
    check(first.returncode == 0, f"first: exit {first.returncode}: {out} {err}")
    check(one_json_line(out)["fennwoldSelfTest"]["ok"] is True, f"first report {out}")


@case
def self_test_ends_when_its_web_process_crashes(env):
    """The page's process dies part-way through the checks: the run ends at once, failed, and
    says why, instead of waiting out its time limit."""
    book = env.sample_book()
    app = start_full_self_test(env, book)
    try:
        # The shell's checks open their profile's database: the page is part-way through.
        opened = env.data / "org.fennwold.Fennwold" / "profiles" / "self-test-shell.sqlite3"
        deadline = time.time() + 120
        while not opened.exists() and app.poll() is None and time.time() < deadline:
            time.sleep(0.01)
        check(app.poll() is None and opened.exists(), "the self-test never reached its profile checks")
        # The page's is the first; the help window the checks open for a moment has one of its own,
        # and a process killed while it starts takes the whole program down inside the engine.
        pages = web_processes(app.pid)
        check(pages, "the program has no web process")
        os.kill(pages[0], signal.SIGKILL)
        killed = time.time()
        out, err = app.communicate(timeout=FULL_RUN_SECONDS + 60)
    finally:
        if app.poll() is None:
            app.kill()
            app.wait()
    ended = time.time() - killed
    check(app.returncode == 1, f"exit {app.returncode}: {out} {err}")
    # Far sooner than the time limit, and about as soon as the process was gone.
    check(ended < 30, f"the run ended {ended:.1f} s after its web process died")
    report = one_json_line(out)["fennwoldSelfTest"]
    check(
        report["error"] == 'the web process of the "main" window went away before the reader reported: it crashed',
        f"report {report}",
    )
    check(report["ok"] is False and report["source"] == "shell", f"report {report}")
    check(any(p["event"].get("check") == "profile-db" for p in report["progress"]), f"progress {report['progress']}")
    check('fennwold: the web process of the "main" window went away: it crashed\n' in err, f"stderr {err!r}")


def make_book(folder, title):
    (folder / "chapters").mkdir(parents=True)
    (folder / "book.yml").write_text(f'title: "{title}"\n')
    return folder


def window_names(env, pid):
    """The titles of the process's windows on the display (the display may be shared)."""
    r = subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", ".", "getwindowname", "%@"],
        env=env.environ(),
        capture_output=True,
        text=True,
        timeout=20,
    )
    return set(r.stdout.splitlines())


def wait_for_windows(env, process, names, seconds=30):
    deadline = time.time() + seconds
    seen = set()
    while time.time() < deadline and process.poll() is None:
        seen = window_names(env, process.pid)
        if names <= seen:
            return seen
        time.sleep(0.2)
    raise Failure(f"windows {sorted(names)} did not all open; saw {sorted(seen)}, exit {process.poll()}")


def stop(process):
    process.terminate()
    try:
        return process.communicate(timeout=20)
    except subprocess.TimeoutExpired:
        process.kill()
        return process.communicate()


@case
def source_window_beside_main(env):
    env.private_display = True
    book = make_book(env.work / "algebra", "Linear algebra")
    app = subprocess.Popen(
        [str(env.program), "--source", str(book)],
        env=env.environ(),
        cwd=env.work,
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        text=True,
    )
    try:
        wait_for_windows(env, app, {"Fennwold", "Linear algebra \u2014 Editor"})
    finally:
        out, err = stop(app)
    check(err == FIRST_LAUNCH, f"stderr {err!r}")
    # A folder that is no book is reported on standard error; the reader still opens.
    (env.work / "notes").mkdir()
    app = subprocess.Popen(
        [str(env.program), "--source", "notes/"],
        env=env.environ(),
        cwd=env.work,
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        text=True,
    )
    try:
        seen = wait_for_windows(env, app, {"Fennwold"})
    finally:
        out, err = stop(app)
    check(not any(name.endswith("Editor") for name in seen), f"an editor window opened: {seen}")
    folder = env.work / "notes"
    check(
        err == f"fennwold: --source {folder}/: {folder}/ has no book.yml, so it is not a book's source folder. "
        "Choose the folder that holds book.yml, graph.yml and chapters/ (such as books/playground).\n",
        f"stderr {err!r}",
    )


@case
def self_test_source(env):
    (env.work / "notabook").mkdir()
    r = env.run("--self-test-source", "notabook/", display=False)
    check(r.returncode == 1, f"exit {r.returncode}, stderr {r.stderr!r}")
    report = one_json_line(r.stdout)["fennwoldSelfTest"]
    folder = env.work / "notabook"
    check(
        report
        == {
            "error": f"cannot open the book source: {folder}/ has no book.yml, so it is not a book's source "
            "folder. Choose the folder that holds book.yml, graph.yml and chapters/ (such as "
            "books/playground).",
            "ok": False,
            "source": "shell",
        },
        f"report {report}",
    )
    # A folder whose book.yml cannot be read ends with the reason, without waiting for the time-out.
    book = make_book(env.work / "algebra", "Linear algebra")
    started = time.time()
    r = env.run("--self-test-source", str(book), "--self-test-timeout", "120", timeout=150)
    check(r.returncode == 1, f"exit {r.returncode}, stderr {r.stderr!r}")
    report = one_json_line(r.stdout)["fennwoldSelfTest"]
    check(report["error"].startswith("Linear algebra cannot be shown yet: book.yml"), f"report {report}")
    check(time.time() - started < 100, "the run waited for its time-out")
    # The sample's source runs the editor's checks in order; under Git the history check joins them.
    names = [
        "the editor's state, read in the page",
        "the book, rendered by the reader",
        "the outline",
        "the author tools, with Python in the page",
        "the text of a chapter, read and rendered",
    ]
    for versioned in (False, True):
        folder = env.work / ("sample-git" if versioned else "sample")
        shutil.copytree(env.source_dir / "samples" / "first-steps", folder)
        if versioned:
            git = ["git", "-c", "user.name=Author", "-c", "user.email=author@example.org"]
            subprocess.run([*git, "init", "-q"], cwd=folder, check=True)
            subprocess.run([*git, "add", "."], cwd=folder, check=True)
            subprocess.run([*git, "commit", "-q", "-m", "First version"], cwd=folder, check=True)
        r = env.run("--self-test-source", str(folder), "--self-test-timeout", "600", timeout=660)
        report = one_json_line(r.stdout)["fennwoldSelfTest"]
        check(r.returncode == 0 and report["ok"] is True, f"exit {r.returncode}, report {report}")
        expected = names + (["history and the rendered compare, through the built-in git"] if versioned else [])
        check([c["name"] for c in report["checks"]] == expected, f"checks {report['checks']}")
        check(report["versioning"] == ("versioned" if versioned else "not-versioned"), f"report {report}")
        by_name = {c["name"]: c for c in report["checks"]}
        check(by_name["the author tools, with Python in the page"]["detail"]["python"].startswith("3."), f"{by_name}")
        check(by_name["the book, rendered by the reader"]["detail"]["heading"] != "", f"{by_name}")


def normal_run(env, program=None):
    """Starts the program without a book, waits for its window, closes it; answers its standard error."""
    app = subprocess.Popen(
        [str(program or env.program)],
        env=env.environ(),
        cwd=env.work,
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        text=True,
    )
    try:
        wait_for_windows(env, app, {"Fennwold"})
    finally:
        out, err = stop(app)
    return err


def check_stocked(shelf, starter_book):
    """The shelf holds the starter book, once, recorded in starter.json."""
    import hashlib

    key = hashlib.sha256(starter_book.read_bytes()).hexdigest()
    record = json.loads((shelf / "starter.json").read_text())
    check(record["version"] == 1 and record["keys"] == [key], f"starter.json {record}")
    items = json.loads((shelf / "index.json").read_text())["items"]
    check([(i["key"], i["name"]) for i in items] == [(key, "first-steps.fenn")], f"index {items}")
    check((shelf / f"{key}.fenn").read_bytes() == starter_book.read_bytes(), "the shelf's copy differs")


@case
def starter_shelf(env):
    env.private_display = True
    starter = env.program.parent / "resources" / "starter-shelf"
    check((starter / "books.json").exists(), f"no starter shelf beside the program in {starter}")
    shelf = env.data / "org.fennwold.Fennwold" / "library"
    # A self-test never stocks, not even its own shelf.
    r = env.run(
        "--self-test",
        str(env.sample_book()),
        "--self-test-timeout",
        str(FULL_RUN_SECONDS),
        timeout=FULL_RUN_SECONDS + 60,
    )
    check(r.returncode == 0, f"self-test exit {r.returncode}: {r.stderr!r}")
    check(not (shelf / "starter.json").exists(), "a self-test stocked the shelf")
    check(
        not (env.data / "org.fennwold.Fennwold" / "library-self-test" / "starter.json").exists(),
        "a self-test stocked its own shelf",
    )
    err = normal_run(env)
    check(err == FIRST_LAUNCH, f"first launch: stderr {err!r}")
    check_stocked(shelf, starter / "first-steps.fenn")
    # Never again, even once the learner has emptied the shelf.
    (shelf / "index.json").write_text('{"version": 1, "items": []}')
    for f in shelf.glob("*.fenn"):
        f.unlink()
    err = normal_run(env)
    check(err == "", f"second launch: stderr {err!r}")
    check(list(shelf.glob("*.fenn")) == [], "the second launch stocked again")

    # The installed program finds its starter shelf in share/fennwold.
    stage = env.work / "stage"
    build = env.program.parent.parent
    subprocess.run(
        ["cmake", "--install", str(build), "--component", "desktop", "--prefix", "/usr"],
        env={**os.environ, "DESTDIR": str(stage)},
        check=True,
        capture_output=True,
    )
    installed = stage / "usr" / "bin" / "fennwold"
    shutil.rmtree(env.data / "org.fennwold.Fennwold")
    err = normal_run(env, installed)
    check(err == FIRST_LAUNCH, f"installed first launch: stderr {err!r}")
    check_stocked(shelf, stage / "usr" / "share" / "fennwold" / "starter-shelf" / "first-steps.fenn")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--program", required=True, type=Path)
    parser.add_argument("--source-dir", required=True, type=Path)
    args = parser.parse_args()
    work = Path(tempfile.mkdtemp(prefix="fenn-e2e-"))
    env = Env(args.program.resolve(), args.source_dir.resolve(), work)
    return CASES.run(args.case, env, work)


if __name__ == "__main__":
    sys.exit(main())
