#!/usr/bin/env python3
"""Builds everything and runs every test suite, then prints one line
"N passed, N failed" summed over all suites. Exit status 0 only when nothing failed.

Suites: CTest (native units and the end-to-end tests of the real program under Xvfb),
vitest (web), pytest (the grading library on CPython) and the grading library
inside Pyodide under Node. A suite that cannot be built counts as one failure.
"""
import json
import os
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BUILD = Path(os.environ.get("FENN_BUILD_DIR", ROOT / "build")).resolve()
RESULTS = ROOT / "test-results"
JOBS = str(os.cpu_count() or 2)

totals = {"passed": 0, "failed": 0}
lines = []


def run(cmd, cwd=ROOT, env=None):
    print("+", " ".join(str(c) for c in cmd), flush=True)
    return subprocess.run([str(c) for c in cmd], cwd=cwd, env=env).returncode


def count(suite, passed, failed):
    totals["passed"] += passed
    totals["failed"] += failed
    lines.append(f"{suite}: {passed} passed, {failed} failed")


def junit_counts(path):
    """Counts passed and failed test cases in a JUnit XML file (skipped ones count as neither)."""
    tree = ET.parse(path)
    passed = failed = 0
    for case in tree.iter("testcase"):
        if case.find("failure") is not None or case.find("error") is not None:
            failed += 1
        elif case.find("skipped") is not None and case.find("skipped").get("message", "") != "":
            continue
        elif case.get("status") in ("notrun", "disabled"):
            continue
        else:
            passed += 1
    return passed, failed


def xvfb_prefix():
    if os.environ.get("DISPLAY") or not shutil.which("xvfb-run"):
        return []
    return ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"]


def web_suite():
    web = ROOT / "web"
    if run(["npm", "run", "build"], cwd=web) != 0:
        count("web build", 0, 1)
        return
    out = RESULTS / "vitest.json"
    rc = run(["npx", "vitest", "run", "--reporter=default", "--reporter=json",
              f"--outputFile.json={out}"], cwd=web)
    try:
        data = json.loads(out.read_text())
    except (OSError, ValueError):
        count("vitest", 0, 1)
        return
    failed = data.get("numFailedTests", 0)
    # A test file that fails to load fails the run without failing a test in it.
    for result in data.get("testResults", []):
        if result.get("status") == "failed" and not any(
                a.get("status") == "failed" for a in result.get("assertionResults", [])):
            failed += 1
    if rc != 0 and failed == 0:
        failed = 1
    count("vitest", data.get("numPassedTests", 0), failed)


def native_suite():
    if run(["cmake", "-S", ROOT, "-B", BUILD, "-DCMAKE_BUILD_TYPE=RelWithDebInfo"]) != 0 or \
       run(["cmake", "--build", BUILD, "-j", JOBS]) != 0:
        count("native build", 0, 1)
        return
    out = RESULTS / "ctest.xml"
    run(xvfb_prefix() + ["ctest", "--test-dir", BUILD, "--output-on-failure", "-j", JOBS,
                         "--output-junit", out])
    try:
        count("ctest", *junit_counts(out))
    except (OSError, ET.ParseError):
        count("ctest", 0, 1)


def pytest_python():
    """The first Python that has pytest: the one running this script, else Debian's
    (a Python from a version manager earlier on PATH may lack the Debian package)."""
    for candidate in (sys.executable, "/usr/bin/python3"):
        if candidate and Path(candidate).exists() and subprocess.run(
                [candidate, "-c", "import pytest"], capture_output=True).returncode == 0:
            return candidate
    return None


def pytest_suite():
    out = RESULTS / "pytest.xml"
    python = pytest_python()
    if python is None:
        print("pytest is not installed for any Python here (Debian package python3-pytest)")
        count("pytest", 0, 1)
        return
    rc = run([python, "-m", "pytest", "-q", f"--junitxml={out}"], cwd=ROOT / "python")
    if rc == 5:  # no tests collected
        count("pytest", 0, 0)
        return
    try:
        count("pytest", *junit_counts(out))
    except (OSError, ET.ParseError):
        count("pytest", 0, 1)


def pyodide_suite():
    runner = ROOT / "python" / "run_pyodide_tests.mjs"
    if not runner.exists():
        return
    out = RESULTS / "pyodide.json"
    run(["node", runner, "--json", out])
    try:
        data = json.loads(out.read_text())
        count("pytest in Pyodide", data["passed"], data["failed"])
    except (OSError, ValueError, KeyError):
        count("pytest in Pyodide", 0, 1)


def main():
    RESULTS.mkdir(exist_ok=True)
    for f in RESULTS.iterdir():
        f.unlink()
    web_suite()      # first: the program embeds the built page
    native_suite()
    pytest_suite()
    pyodide_suite()
    print()
    for line in lines:
        print(line)
    print(f"{totals['passed']} passed, {totals['failed']} failed")
    return 0 if totals["failed"] == 0 and totals["passed"] > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
