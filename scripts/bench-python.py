#!/usr/bin/env python3
"""Python in the page, measured: in one run of the real window (under Xvfb) and in Node, a bare
Pyodide load in a worker, the Python worker's boot to ready (grading role) and one grade of the
benchmark grader, each the median of fresh workers; then, in the same run, the real program on the
sample book (fresh data folder each time), from its code chapter's paint to Python ready and to the
output of the cell the learner ran at once. Run after `bash scripts/build.sh`.

Usage: python3 scripts/bench-python.py [rounds]   (FENN_BUILD_DIR picks another build folder)
"""
import json
import os
import statistics
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.environ.get("FENN_BUILD_DIR", os.path.join(ROOT, "build"))
ROUNDS = sys.argv[1] if len(sys.argv) > 1 else "5"


def window():
    program = os.path.join(BUILD, "tests", "e2e", "python_window_tests")
    command = [program, "--gtest_also_run_disabled_tests", "--gtest_filter=PythonWindow.DISABLED_Benchmark"]
    if not os.environ.get("DISPLAY"):
        command = ["xvfb-run", "-a"] + command
    out = subprocess.run(
        command, capture_output=True, text=True, env={**os.environ, "FENN_BENCH_ROUNDS": ROUNDS}, timeout=900
    )
    for line in out.stdout.splitlines():
        if line.startswith("BENCH "):
            return json.loads(line[6:])
    sys.exit("the window benchmark did not report:\n" + out.stdout[-2000:] + out.stderr[-2000:])


def node():
    web = os.path.join(ROOT, "web")
    bundle = os.path.join(web, "node_modules", ".cache", "fenn-bench-python-node.mjs")
    os.makedirs(os.path.dirname(bundle), exist_ok=True)
    subprocess.run(
        [
            os.path.join(web, "node_modules", ".bin", "esbuild"),
            "runtime/bench-node.ts",
            "--bundle",
            "--platform=node",
            "--format=esm",
            "--packages=external",
            "--log-level=warning",
            "--outfile=" + bundle,
        ],
        cwd=web,
        check=True,
    )
    env = {**os.environ, "FENN_RUNTIME_DIR": os.path.join(web, "runtime")}
    out = subprocess.run(
        ["node", bundle, ROUNDS], cwd=web, capture_output=True, text=True, check=True, timeout=900, env=env
    )
    return json.loads(out.stdout.strip().splitlines()[-1])


def program():
    """The reader end-to-end case `code-chapter`, once per round: its BENCH line each time."""
    script = os.path.join(ROOT, "tests", "e2e", "reader", "reader_e2e.py")
    fennwold = os.path.join(BUILD, "app", "fennwold")
    runs = []
    for _ in range(int(ROUNDS)):
        out = subprocess.run(
            ["dbus-run-session", "--", sys.executable, script, "code-chapter", "--program", fennwold],
            capture_output=True,
            text=True,
            timeout=600,
        )
        lines = [line for line in out.stdout.splitlines() if line.startswith("BENCH ")]
        if out.returncode != 0 or not lines:
            sys.exit("the program's code chapter did not report:\n" + out.stdout[-2000:] + out.stderr[-2000:])
        runs.append(json.loads(lines[-1][6:]))
    keys = ("chapterToReadyMs", "chapterToOutputMs")
    return {
        **{k: [r[k] for r in runs] for k in keys},
        "again": {k: [r["again"][k] for r in runs] for k in keys},
    }


def row(name, results):
    bare, boot, grade = (statistics.median(results[k]) for k in ("bare", "boot", "grade"))
    print(
        f"{name:<8} bare Pyodide load {bare:8.0f} ms   Python worker boot {boot:8.0f} ms   "
        f"grade {grade:7.1f} ms   boot/bare {boot / bare:4.2f}x"
    )


results = {"window": window(), "node": node(), "program": program()}
print(f"medians of {ROUNDS} fresh workers each")
row("window", results["window"])
row("node", results["node"])
print(f"window: fetching and compiling the runtime once for the page took {results['window']['preloadMs']:.0f} ms")
image = statistics.median(results["window"]["fromImage"])
print(
    f"window: memory image taken in {results['window']['makeImageMs']:.0f} ms; a boot from it {image:.0f} ms, "
    f"{image / statistics.median(results['window']['bare']):4.2f}x the bare load"
)
ready, output = (statistics.median(results["program"][k]) for k in ("chapterToReadyMs", "chapterToOutputMs"))
print(
    f"program  code chapter painted -> Python ready {ready:8.0f} ms   -> first cell output {output:8.0f} ms   "
    f"ready/bare {ready / statistics.median(results['window']['bare']):4.2f}x"
)
ready, output = (statistics.median(results["program"]["again"][k]) for k in ("chapterToReadyMs", "chapterToOutputMs"))
print(
    f"program, next launch (Python from the kept memory image) -> Python ready {ready:8.0f} ms   "
    f"-> first cell output {output:8.0f} ms   ready/bare {ready / statistics.median(results['window']['bare']):4.2f}x"
)
print(json.dumps(results))
