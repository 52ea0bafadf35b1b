#!/usr/bin/env python3
"""Times the whole two-pass self-test, from exec of the program to its exit, beside a bare
WebKitGTK window that loads one page and exits, in the same run under the same Xvfb.

Usage: python3 scripts/bench-self-test.py [--program build/app/fennwold]
         [--anchor build/app/selftest/bare_window] [--book build/first-steps.fenn] [--runs 5]
(bash scripts/build.sh makes all three). The two take turns, after one warm-up run each; prints
each round, the medians and how many times the anchor the self-test takes (the target is 10x).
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


def timed(args, display):
    """Milliseconds from exec to exit, and the process's result; each run has a fresh data folder."""
    with tempfile.TemporaryDirectory(prefix="fenn-bench-") as data:
        env = {**os.environ, "DISPLAY": display, "XDG_DATA_HOME": data}
        start = time.perf_counter()
        r = subprocess.run(args, env=env, capture_output=True, text=True, timeout=180)
        return (time.perf_counter() - start) * 1000, r


def self_test(program, book, display):
    ms, r = timed([str(program), "--self-test", str(book), "--self-test-timeout", "120"], display)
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
    args = parser.parse_args()
    for p in (args.program, args.anchor, args.book):
        if not p.exists():
            sys.exit(f"{p} is missing: run bash scripts/build.sh first")
    xvfb = None
    display = os.environ.get("DISPLAY")
    if not display:
        xvfb, display = start_xvfb()
    try:
        # Warm-up: the first start of each fills the disk caches.
        bare(args.anchor, display)
        self_test(args.program, args.book, display)
        anchors, runs = [], []
        for i in range(args.runs):
            anchors.append(bare(args.anchor, display))
            ms, checks = self_test(args.program, args.book, display)
            runs.append(ms)
            print(f"round {i + 1}: bare window {anchors[-1]:.0f} ms, two-pass self-test ({checks} checks) {ms:.0f} ms")
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
    anchor, run = statistics.median(anchors), statistics.median(runs)
    ratio = run / anchor
    print(
        f"median of {args.runs}: bare WebKitGTK window {anchor:.0f} ms (anchor), "
        f"two-pass self-test exec to exit {run:.0f} ms, {ratio:.1f}x the anchor (target within {TARGET:.0f}x)"
    )
    return 0 if ratio <= TARGET else 1


if __name__ == "__main__":
    sys.exit(main())
