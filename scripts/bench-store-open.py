#!/usr/bin/env python3
"""Times the opening of the learner's store in the real program: starts the reader window on a
fresh data folder (a first launch: new profile, migrations, starter shelf) and on one whose
profile is already at the current schema, in turns, and reads from the page when the opening
began and when its first state was known, and which store it got (`data-store`: a fallback to
memory is counted apart). Beside each opening, in the same run of the program, the anchor: one
command round trip that does no work (a call without the command secret, which the program
refuses at once), median of five, timed by the page.

Optionally beside it: the window suites as the full suite runs them (`--beside-suites`, CTest with
as many jobs as cores, started again whenever they end) and busy processes (`--busy N`).

Usage: dbus-run-session -- python3 scripts/bench-store-open.py [--program build/app/fennwold]
       [--runs 20] [--beside-suites] [--busy 32]
(after bash scripts/build.sh). Prints one line per opening and a summary per kind.
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "e2e" / "reader"))
from webdriver import Driver, WebDriverError  # noqa: E402

# The store's marks, as the page's opener names them.
BEGUN = "fennwold:store-open-begun"
SETTLED = "fennwold:store-open-settled"
SETTLED_STORE = (
    "const s = document.documentElement.getAttribute('data-store');"
    " if (!s || s === 'pending' || s === 'busy') return null;"
    " const at = (n) => performance.getEntriesByName(n)[0]?.startTime;"
    f" return {{store: s, error: document.documentElement.getAttribute('data-store-error'),"
    f" begun: at('{BEGUN}'), settled: at('{SETTLED}')}};"
)
# Five command round trips that do no work, one after another; the median in ms.
ROUND_TRIP = """
const done = arguments[arguments.length - 1];
(async () => {
  const times = [];
  for (let i = 0; i < 5; i++) {
    const t = performance.now();
    await fetch('fennwold://ipc/launch_info', {method: 'POST', body: '{}'}).then((r) => r.text(), () => '');
    times.push(performance.now() - t);
  }
  times.sort((a, b) => a - b);
  done(times[2]);
})();
"""
WINDOW_SUITES = r"^(e2e\.|ReaderWindow\.|ReadingWindow\.|DocumentsWindow\.|Sheets\.|Webview\.|WebView\.|CloseFlush\.)"


def start_xvfb():
    read_fd, write_fd = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=(write_fd,),
        stderr=subprocess.DEVNULL,
    )
    os.close(write_fd)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_fd, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read_fd)
    return proc, ":" + number.decode().strip()


def usable_cores():
    try:
        return len(os.sched_getaffinity(0))
    except (AttributeError, OSError):
        return os.cpu_count() or 2


class Beside:
    """The load beside the openings: the window suites started again whenever they end, and busy
    processes; all of it ended with the run."""

    def __init__(self, build, suites, busy):
        self.build = build
        self.suites = None
        self.want_suites = suites
        self.busy = [
            subprocess.Popen([sys.executable, "-c", "while True: pass"], start_new_session=True) for _ in range(busy)
        ]
        self.suite_runs = 0
        self.poll()

    def poll(self):
        if self.want_suites and (self.suites is None or self.suites.poll() is not None):
            self.suite_runs += 1
            self.suites = subprocess.Popen(
                [
                    "xvfb-run",
                    "-a",
                    "ctest",
                    "--test-dir",
                    str(self.build),
                    "-j",
                    str(usable_cores()),
                    "-R",
                    WINDOW_SUITES,
                ],
                stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL,
                start_new_session=True,
            )

    def end(self):
        for p in self.busy + ([self.suites] if self.suites else []):
            if p.poll() is None:
                os.killpg(p.pid, signal.SIGTERM)
                p.wait()


def load_average():
    return os.getloadavg()[0]


def open_once(program, data, display):
    env = {**os.environ, "DISPLAY": display, "XDG_DATA_HOME": str(data), "NO_AT_BRIDGE": "1"}
    # WebKitWebDriver itself gives up making its session on a very busy machine: tried again, as
    # that says nothing of the store (the program's run was cut before its page began).
    for attempt in range(3):
        try:
            d = Driver(program, [], env)
            break
        except WebDriverError as e:
            if attempt == 2:
                raise
            print(f"  (WebKitWebDriver: {e}; trying again)", flush=True)
    try:
        settled = d.wait_for(SETTLED_STORE, seconds=120, what="the learner's store to open")
        round_trip = d.run_async(ROUND_TRIP)
    finally:
        d.quit()
    return settled, round_trip


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default=str(ROOT / "build" / "app" / "fennwold"))
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--beside-suites", action="store_true")
    parser.add_argument("--busy", type=int, default=0)
    args = parser.parse_args()
    program = Path(args.program).resolve()

    xvfb, display = start_xvfb()
    beside = Beside(program.parent.parent, args.beside_suites, args.busy)
    results = {"fresh": [], "existing": []}
    fallbacks = {"fresh": 0, "existing": 0}
    try:
        with tempfile.TemporaryDirectory(prefix="fenn-store-bench-") as base:
            existing = Path(base) / "existing"
            existing.mkdir()
            open_once(program, existing, display)  # a first launch: the profile at the current schema
            for i in range(args.runs):
                for kind in ("fresh", "existing") if i % 2 == 0 else ("existing", "fresh"):
                    beside.poll()
                    data = Path(base) / f"{kind}-{i}"
                    if kind == "existing":
                        shutil.copytree(existing, data)
                    else:
                        data.mkdir()
                    load = load_average()
                    settled, round_trip = open_once(program, data, display)
                    opening = settled["settled"] - settled["begun"]
                    results[kind].append((opening, round_trip))
                    if settled["store"] != "sqlite-native":
                        fallbacks[kind] += 1
                    print(
                        f"{kind} {i + 1}: {settled['store']} in {opening:.0f} ms; empty round trip {round_trip:.1f} ms;"
                        f" load {load:.1f}" + (f"; {settled['error']}" if settled["error"] else ""),
                        flush=True,
                    )
                    shutil.rmtree(data, ignore_errors=True)
    finally:
        beside.end()
        xvfb.terminate()
        xvfb.wait()
    if args.beside_suites:
        print(f"window suites beside: {beside.suite_runs} runs started")
    for kind, rows in results.items():
        if not rows:
            continue
        openings = [o for o, _ in rows]
        trips = [t for _, t in rows]
        print(
            f"{kind} profile: opening median {statistics.median(openings):.0f} ms (max {max(openings):.0f}),"
            f" empty round trip median {statistics.median(trips):.1f} ms (max {max(trips):.1f});"
            f" {fallbacks[kind]} of {len(rows)} fell back to memory"
        )
    return 1 if any(fallbacks.values()) else 0


if __name__ == "__main__":
    sys.exit(main())
