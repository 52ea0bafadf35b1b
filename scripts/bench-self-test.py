#!/usr/bin/env python3
"""Times the whole two-pass self-test, from exec of the program to its exit, beside a bare
WebKitGTK window that loads one page and exits, in the same run under the same Xvfb.

Usage: python3 scripts/bench-self-test.py [--program build/app/fennwold]
         [--anchor build/app/selftest/bare_window] [--book build/first-steps.fenn] [--runs 5]
         [--keep-data]
(bash scripts/build.sh makes all three). The two take turns, after one warm-up run each; prints
each round with the machine's load average, the medians and how many times the anchor the
self-test takes (the target is 10x). Each run has a new data folder, as on a first launch, so
Python's start-up image is made in the run; with --keep-data every self-test uses the warm-up's
folder and starts Python from the image it kept.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
TARGET = 10.0


def start_xvfb():
    read_fd, write_fd = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=(write_fd,),
        stderr=subprocess.DEVNULL,
    )
    os.close(write_fd)
    with os.fdopen(read_fd) as f:
        return proc, ":" + f.readline().strip()


# The self-test's own limit and the wait for the process: bounds for a hang, not for speed, since
# a loaded machine stretches a first launch's Python start many times over.
SELF_TEST_LIMIT_S = 300


def timed(args, display, data=None):
    """Milliseconds from exec to exit, and the process's result; a fresh data folder unless one is given."""
    with tempfile.TemporaryDirectory(prefix="fenn-bench-") as fresh:
        env = {**os.environ, "DISPLAY": display, "XDG_DATA_HOME": str(data or fresh)}
        start = time.perf_counter()
        r = subprocess.run(args, env=env, capture_output=True, text=True, timeout=SELF_TEST_LIMIT_S + 60)
        return (time.perf_counter() - start) * 1000, r


def load():
    """The one-minute load average, as the figures are read beside it."""
    return os.getloadavg()[0]


def self_test(program, book, display, data=None):
    command = [str(program), "--self-test", str(book), "--self-test-timeout", str(SELF_TEST_LIMIT_S)]
    ms, r = timed(command, display, data)
    if r.returncode != 0:
        raise SystemExit(f"the self-test failed (exit {r.returncode}): {r.stdout}{r.stderr}")
    report = json.loads(r.stdout)["fennwoldSelfTest"]
    if not report["summary"]["reloaded"]:
        raise SystemExit("the self-test did not run its second pass")
    return ms, len(report["checks"])


def bare(anchor, display):
    ms, r = timed([str(anchor)], display)
    if r.returncode != 0:
        raise SystemExit(f"the bare window failed (exit {r.returncode}): {r.stderr}")
    return ms


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", type=Path, default=ROOT / "build" / "app" / "fennwold")
    parser.add_argument("--anchor", type=Path, default=ROOT / "build" / "app" / "selftest" / "bare_window")
    parser.add_argument("--book", type=Path, default=ROOT / "build" / "first-steps.fenn")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--keep-data", action="store_true", help="every self-test on the warm-up's data folder")
    args = parser.parse_args()
    for p in (args.program, args.anchor, args.book):
        if not p.exists():
            sys.exit(f"{p} is missing: run bash scripts/build.sh first")
    xvfb = None
    display = os.environ.get("DISPLAY")
    if not display:
        xvfb, display = start_xvfb()
    kept = tempfile.TemporaryDirectory(prefix="fenn-bench-kept-") if args.keep_data else None
    data = Path(kept.name) if kept else None
    loads = []
    try:
        # Warm-up: the first start of each fills the disk caches (and, kept, the data folder).
        bare(args.anchor, display)
        self_test(args.program, args.book, display, data)
        anchors, runs = [], []
        for i in range(args.runs):
            anchors.append(bare(args.anchor, display))
            ms, checks = self_test(args.program, args.book, display, data)
            runs.append(ms)
            loads.append(load())
            print(
                f"round {i + 1}: bare window {anchors[-1]:.0f} ms, two-pass self-test ({checks} checks) {ms:.0f} ms "
                f"({runs[-1] / anchors[-1]:.1f}x), load average {loads[-1]:.1f}",
                flush=True,
            )
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        if kept:
            kept.cleanup()
    anchor, run = statistics.median(anchors), statistics.median(runs)
    ratio = run / anchor
    print(
        f"median of {args.runs}: bare WebKitGTK window {anchor:.0f} ms (anchor), "
        f"two-pass self-test exec to exit {run:.0f} ms, {ratio:.1f}x the anchor (target within {TARGET:.0f}x); "
        f"{'data folder kept' if args.keep_data else 'a new data folder each run'}, "
        f"load average {min(loads):.0f}-{max(loads):.0f}"
    )
    return 0 if ratio <= TARGET else 1


if __name__ == "__main__":
    sys.exit(main())
