#!/usr/bin/env python3
"""Measures start-up: from exec of the program to the first script of its page, in the real
WebKitGTK window under Xvfb, over several self-test runs of the sample book; then, taking turns
in the same run, exec to the shelf painted, exec to the sample book's first chapter painted, and
a bare WebKitGTK window's exec to its first script (the anchor), each driven by WebKitWebDriver.
The bare window's first frame painted, marked the way the program marks its screens, is printed
beside the anchor as the floor of any page. --compare OTHER_PROGRAM adds another build's shelf
and first chapter to the same turns, so two builds are compared under the same load.

Usage: dbus-run-session -- python3 scripts/bench-startup.py [--program build/app/fennwold]
       [--book build/first-steps.fenn] [--runs 10] [--compare build/app/fennwold-before] [--windows-only]
       [--only shelf|chapter]
(bash scripts/build.sh makes both). Prints one line per run and a summary line per measure.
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


def one_run(program, book, display):
    with tempfile.TemporaryDirectory(prefix="fenn-bench-") as data:
        env = {**os.environ, "DISPLAY": display, "XDG_DATA_HOME": data}
        exec_ms = time.time() * 1000
        r = subprocess.run(
            [str(program), "--self-test", str(book), "--self-test-timeout", "60"],
            env=env,
            capture_output=True,
            text=True,
            timeout=120,
        )
        exit_ms = time.time() * 1000
    if r.returncode != 0:
        raise SystemExit(f"the self-test failed (exit {r.returncode}): {r.stdout}{r.stderr}")
    report = json.loads(r.stdout)["fennwoldSelfTest"]
    timings = report["summary"]["timings"]
    return {
        "execToFirstScriptMs": timings["firstScriptAtMs"] - exec_ms,
        "launchToFirstScriptMs": timings["launchToFirstScriptMs"],
        "execToExitMs": exit_ms - exec_ms,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", type=Path, default=ROOT / "build" / "app" / "fennwold")
    parser.add_argument("--book", type=Path, default=ROOT / "build" / "first-steps.fenn")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--bare", type=Path, default=ROOT / "build" / "tests" / "e2e" / "bare_webkit_window")
    parser.add_argument("--compare", type=Path, help="another build of the program, timed in the same turns")
    parser.add_argument("--windows-only", action="store_true", help="skip the self-test runs, time the windows only")
    parser.add_argument("--only", choices=("shelf", "chapter"), help="time only this screen of the program")
    parser.add_argument(
        "--empty-data",
        action="store_true",
        help="start every turn on an empty data folder, a learner's first launch (the bare window's too)",
    )
    args = parser.parse_args()
    for p in (args.program, args.book, *([args.compare] if args.compare else [])):
        if not p.exists():
            sys.exit(f"{p} is missing: run bash scripts/build.sh first")
    xvfb = None
    display = os.environ.get("DISPLAY")
    if not display:
        xvfb, display = start_xvfb()
    try:
        if not args.windows_only:
            self_test_runs(args.program, args.book, display, args.runs)
        window_runs(args.program, args.book, args.bare, display, args.runs, args.compare, args.only, args.empty_data)
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()


def self_test_runs(program, book, display, count):
    """Exec to the page's first script and exec to exit over self-test runs of the book."""
    one_run(program, book, display)  # warm-up: the first start fills the disk caches
    runs = []
    for i in range(count):
        m = one_run(program, book, display)
        runs.append(m)
        print(
            f"run {i + 1}: exec to first script {m['execToFirstScriptMs']:.0f} ms "
            f"(launch to first script {m['launchToFirstScriptMs']} ms), exec to exit {m['execToExitMs']:.0f} ms"
        )
    first = [m["execToFirstScriptMs"] for m in runs]
    total = [m["execToExitMs"] for m in runs]
    print(
        f"start-up, exec to the page's first script: median {statistics.median(first):.0f} ms "
        f"(min {min(first):.0f}, max {max(first):.0f}) over {len(runs)} runs; "
        f"whole self-test run median {statistics.median(total):.0f} ms"
    )


def window_runs(program, book, bare, display, runs, compare=None, only=None, empty=False):
    """Exec to shelf painted and exec to first chapter painted, beside the bare window's exec to
    first script (and its first frame painted), in turns; each start on a copy of a learner's data
    folder that was stocked once, or with `empty` on an empty one (a first launch: new profile,
    starter shelf, no cached card). With `compare`, that build's shelf and chapter take turns too;
    with `only`, just that screen is timed."""
    import shutil

    sys.path.insert(0, str(ROOT / "tests" / "e2e" / "reader"))
    from webdriver import Driver

    painted = (
        "const e = performance.getEntriesByName(arguments[0])[0];"
        " return e ? performance.timeOrigin + e.startTime : null"
    )

    def timed(binary, args, data, script, *script_args, then=None):
        """Exec to the script's answer; with `then` (a second script), both, in order."""
        env = {**os.environ, "DISPLAY": display, "XDG_DATA_HOME": data, "NO_AT_BRIDGE": "1"}
        d = Driver(binary, args, env)
        try:
            at = d.wait_for(script, *script_args, seconds=60)
            later = d.wait_for(*then, seconds=60) if then else None
            # When the page's navigation began: what the program's own start took before its page.
            starts[binary == bare].append(d.run("return performance.timeOrigin") - d.exec_ms)
        finally:
            d.quit()
        return (at - d.exec_ms, later - d.exec_ms) if then else at - d.exec_ms

    starts = {True: [], False: []}  # navigation starts of the bare window, and of the program

    # The sample book as the starter shelf put it there: the same bytes open it at once (another
    # build of it would ask which copy to keep).
    shelf_copy = Path(program).parent / "resources" / "starter-shelf" / "first-steps.fenn"
    with tempfile.TemporaryDirectory(prefix="fenn-bench-") as base:
        stocked = Path(base) / "stocked"
        stocked.mkdir()
        timed(program, [], str(stocked), painted, "fennwold:shelf-painted")  # stocks the shelf, warms caches
        timed(bare, [], str(stocked), "return window.firstScriptAtMs")
        if compare:
            timed(compare, [], str(stocked), painted, "fennwold:shelf-painted")

        def fresh_folder(data):
            if empty:
                data.mkdir()
            else:
                shutil.copytree(stocked, data)

        results = {"bare": [], "bare-painted": [], "shelf-shown": [], "shelf": [], "chapter": []}
        if compare:
            results.update({"compare-shelf-shown": [], "compare-shelf": [], "compare-chapter": []})
        for i in range(runs):
            turn = [(program, "shelf", "chapter")] + (
                [(compare, "compare-shelf", "compare-chapter")] if compare else []
            )
            # Builds compared take the first place in turns, so neither always follows the anchor.
            if i % 2:
                turn.reverse()
            data = Path(base) / f"run-{i}"
            fresh_folder(data)
            first, frame = timed(bare, [], str(data), "return window.firstScriptAtMs", then=(painted, "bare:painted"))
            results["bare"].append(first)
            results["bare-painted"].append(frame)
            for binary, shelf_key, chapter_key in turn:
                data = Path(base) / f"run-{i}-{shelf_key}"
                fresh_folder(data)
                if only != "chapter":
                    shown, complete = timed(
                        binary,
                        [],
                        str(data),
                        painted,
                        "fennwold:shelf-shown",
                        then=(painted, "fennwold:shelf-painted"),
                    )
                    results[shelf_key + "-shown"].append(shown)
                    results[shelf_key].append(complete)
                if only != "shelf":
                    if empty:
                        data = Path(base) / f"run-{i}-{chapter_key}"
                        fresh_folder(data)
                    results[chapter_key].append(
                        timed(binary, [str(shelf_copy)], str(data), painted, "fennwold:chapter-painted")
                    )
            print(
                f"window run {i + 1}: "
                + ", ".join(f"{name} {values[-1]:.0f} ms" for name, values in results.items() if values)
            )
    anchor = statistics.median(results["bare"])
    print(
        f"exec to the page's navigation start: bare window median {statistics.median(starts[True]):.0f} ms, "
        f"program median {statistics.median(starts[False]):.0f} ms"
    )
    for name, label in (
        ("bare", "bare WebKitGTK window, exec to first script (anchor)"),
        ("bare-painted", "bare WebKitGTK window, exec to first frame painted"),
        ("shelf-shown", "exec to the shelf's books painted (covers of cards still being built may follow)"),
        ("shelf", "exec to the shelf painted with every card"),
        ("chapter", "exec to the first chapter painted"),
        ("compare-shelf-shown", f"{compare}: exec to the shelf's books painted"),
        ("compare-shelf", f"{compare}: exec to the shelf painted with every card"),
        ("compare-chapter", f"{compare}: exec to the first chapter painted"),
    ):
        if not results.get(name):
            continue
        m = statistics.median(results[name])
        print(
            f"{label}: median {m:.0f} ms (min {min(results[name]):.0f}, max {max(results[name]):.0f}), "
            f"{m / anchor:.2f}x the anchor"
        )


if __name__ == "__main__":
    main()
