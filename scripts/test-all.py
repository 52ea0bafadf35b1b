#!/usr/bin/env python3
"""Builds everything and runs every test suite, then prints one line
"N passed, N failed, N skipped" summed over all suites. Exit status 0 only when nothing
failed and something passed.

Suites: vitest (web), CTest (native units and the end-to-end tests of the real program
under Xvfb), pytest (the grading library on CPython, and this script's own tests) and the
grading library inside Pyodide under Node.

What counts as a failure, so that a red run can never print "0 failed": a failed or
erroring test; a test that did not run (a missing executable, a disabled test); a suite
that cannot be built, whose runner is missing, whose report cannot be read, or that ran
no test at all; a runner that exits non-zero with no failure in its report; a skip that
gives no reason. Skips with a reason are counted and listed with the reason.
"""
import json
import os
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET
from dataclasses import dataclass, field
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


@dataclass
class Tally:
    """One suite's result: counts, the skipped tests with their reasons, and what failed."""

    suite: str
    passed: int = 0
    failed: list = field(default_factory=list)  # names (or descriptions) of failures
    skipped: list = field(default_factory=list)  # (test name, reason)

    def fail(self, what):
        self.failed.append(what)
        return self


@dataclass(frozen=True)
class Setup:
    """Where the suites read from and write to."""

    root: Path
    build: Path
    results: Path
    jobs: str


def run(cmd, cwd, env=None):
    print("+", " ".join(str(c) for c in cmd), flush=True)
    return subprocess.run([str(c) for c in cmd], cwd=cwd, env=env).returncode


# CTest marks a test "notrun" both for a real skip and for a missing executable; only
# these messages are skips.
CTEST_SKIP_MESSAGES = ("SKIP_REGULAR_EXPRESSION_MATCHED", "SKIP_RETURN_CODE")


def skip_reason(output):
    """The reason a skipped test printed: GoogleTest writes it on the lines after
    "Skipped"; otherwise the output's first line that is not a result marker."""
    lines = [line.strip() for line in output.splitlines()]
    for i, line in enumerate(lines):
        if line.endswith("Skipped"):
            reason = " ".join(l for l in lines[i + 1 :] if l and not l.startswith("[")).strip()
            if reason:
                return reason
    rest = [l for l in lines if l and not l.startswith("[")]
    return rest[0] if rest else ""


def junit_tally(path, suite):
    """Reads a JUnit XML file written by CTest or pytest."""
    tally = Tally(suite)
    for case in ET.parse(path).iter("testcase"):
        name = ".".join(p for p in (case.get("classname"), case.get("name")) if p)
        if case.get("classname") == case.get("name"):
            name = case.get("name")
        if case.find("failure") is not None or case.find("error") is not None:
            tally.fail(name)
            continue
        skipped = case.find("skipped")
        status = case.get("status")
        if status == "disabled":
            tally.fail(f"{name} (disabled)")
        elif status == "notrun":
            message = skipped.get("message", "") if skipped is not None else ""
            if not message.startswith(CTEST_SKIP_MESSAGES):
                tally.fail(f"{name} (not run: {message or 'no reason'})")
                continue
            reason = skip_reason(case.findtext("system-out") or "")
            if reason:
                tally.skipped.append((name, reason))
            else:
                tally.fail(f"{name} (skipped without a reason)")
        elif skipped is not None:
            reason = (skipped.get("message") or skipped.text or "").strip()
            if reason:
                tally.skipped.append((name, reason))
            else:
                tally.fail(f"{name} (skipped without a reason)")
        else:
            tally.passed += 1
    return tally


def vitest_tally(data):
    """Reads vitest's JSON report. vitest records no reason for a skip, so a skipped or
    to-do test counts as a failure: a test that cannot run here should say why."""
    tally = Tally("vitest")
    for result in data.get("testResults", []):
        assertions = result.get("assertionResults", [])
        for a in assertions:
            name = f"{Path(result.get('name', '?')).name} > {a.get('fullName') or a.get('title')}"
            status = a.get("status")
            if status == "passed":
                tally.passed += 1
            elif status in ("skipped", "pending", "todo", "disabled"):
                tally.fail(f"{name} ({status}, vitest gives no reason)")
            else:
                tally.fail(name)
        # A test file that fails to load fails the run without failing a test in it.
        if result.get("status") == "failed" and not any(a.get("status") == "failed" for a in assertions):
            tally.fail(f"{result.get('name', '?')} ({result.get('message', 'failed to load')})")
    return tally


def xvfb_prefix():
    if os.environ.get("DISPLAY") or not shutil.which("xvfb-run"):
        return []
    return ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"]


def checked(tally, rc):
    """A runner that exits non-zero with nothing failed in its report still failed, and a
    suite that ran nothing is missing."""
    if rc != 0 and not tally.failed:
        tally.fail(f"the runner exited with status {rc}")
    if tally.passed == 0 and not tally.failed and not tally.skipped:
        tally.fail("no test ran")
    return tally


def web_suite(setup):
    web = setup.root / "web"
    if run(["npm", "run", "build"], cwd=web) != 0:
        return Tally("web build").fail("npm run build")
    out = setup.results / "vitest.json"
    rc = run(["npx", "vitest", "run", "--reporter=default", "--reporter=json", f"--outputFile.json={out}"], cwd=web)
    try:
        tally = vitest_tally(json.loads(out.read_text()))
    except (OSError, ValueError):
        return Tally("vitest").fail("no readable report")
    return checked(tally, rc)


def native_build(setup):
    return (
        run(["cmake", "-S", setup.root, "-B", setup.build, "-DCMAKE_BUILD_TYPE=RelWithDebInfo"], cwd=setup.root) == 0
        and run(["cmake", "--build", setup.build, "-j", setup.jobs], cwd=setup.root) == 0
    )


def ctest_suite(setup, build=native_build):
    if not build(setup):
        return Tally("native build").fail("cmake configure or build")
    out = setup.results / "ctest.xml"
    rc = run(
        xvfb_prefix()
        + ["ctest", "--test-dir", setup.build, "--output-on-failure", "-j", setup.jobs, "--output-junit", out],
        cwd=setup.root,
    )
    try:
        tally = junit_tally(out, "ctest")
    except (OSError, ET.ParseError):
        return Tally("ctest").fail("no readable report")
    return checked(tally, rc)


def pytest_python():
    """The first Python that has pytest: the one running this script, else Debian's
    (a Python from a version manager earlier on PATH may lack the Debian package)."""
    for candidate in (sys.executable, "/usr/bin/python3"):
        if (
            candidate
            and Path(candidate).exists()
            and subprocess.run([candidate, "-c", "import pytest"], capture_output=True).returncode == 0
        ):
            return candidate
    return None


def pytest_suite(setup, folder="python", name="pytest"):
    python = pytest_python()
    if python is None:
        print("pytest is not installed for any Python here (Debian package python3-pytest)")
        return Tally(name).fail("pytest is not installed")
    out = setup.results / f"{name.replace(' ', '-')}.xml"
    rc = run([python, "-m", "pytest", "-q", "-p", "no:cacheprovider", f"--junitxml={out}"], cwd=setup.root / folder)
    try:
        tally = junit_tally(out, name)
    except (OSError, ET.ParseError):
        return Tally(name).fail(f"no readable report (pytest exit status {rc})")
    return checked(tally, rc)


def script_suite(setup):
    return pytest_suite(setup, folder="scripts", name="test script")


def pyodide_suite(setup):
    runner = setup.root / "python" / "run_pyodide_tests.mjs"
    if not runner.exists():
        return Tally("pytest in Pyodide").fail(f"{runner.relative_to(setup.root)} is missing")
    out = setup.results / "pyodide.json"
    rc = run(["node", runner, "--json", out], cwd=setup.root)
    try:
        data = json.loads(out.read_text())
        tally = Tally("pytest in Pyodide", passed=int(data["passed"]))
        tally.failed = [f"test {i + 1}" for i in range(int(data["failed"]))]
    except (OSError, ValueError, KeyError, TypeError):
        return Tally("pytest in Pyodide").fail("no readable report")
    return checked(tally, rc)


def browser_suite(setup):
    """The browser database worker in headless Chromium. Its runner skips every test, with
    the reason, only when Chromium cannot start; the skips then show in the totals."""
    name = "browser worker in Chromium"
    runner = setup.root / "web" / "records" / "browser" / "run-chromium.mjs"
    if not runner.exists():
        return Tally(name).fail(f"{runner.relative_to(setup.root)} is missing")
    out = setup.results / "browser-worker.json"
    rc = run(["node", runner, "--json", out], cwd=setup.root / "web")
    try:
        data = json.loads(out.read_text())
        tally = Tally(name, passed=len(data["passed"]))
        tally.failed = [f"{test}: {why}" for test, why in data["failed"]]
        tally.skipped = [(test, why) for test, why in data["skipped"]]
    except (OSError, ValueError, KeyError, TypeError):
        return Tally(name).fail("no readable report")
    return checked(tally, rc)


# The suites in order: the web build comes first because the program embeds the page.
SUITES = (web_suite, browser_suite, ctest_suite, pytest_suite, script_suite, pyodide_suite)


def summary(tallies):
    """The report's lines: one per suite, the failures and skips by name, then the total."""
    lines = []
    for t in tallies:
        lines.append(f"{t.suite}: {t.passed} passed, {len(t.failed)} failed, " f"{len(t.skipped)} skipped")
    for t in tallies:
        lines += [f"  FAILED {t.suite}: {what}" for what in t.failed]
    for t in tallies:
        lines += [f"  skipped {t.suite}: {name}: {reason}" for name, reason in t.skipped]
    passed = sum(t.passed for t in tallies)
    failed = sum(len(t.failed) for t in tallies)
    skipped = sum(len(t.skipped) for t in tallies)
    lines.append(f"{passed} passed, {failed} failed, {skipped} skipped")
    return lines, (0 if failed == 0 and passed > 0 else 1)


def usable_cores():
    """The cores this process may run on: a run pinned with `taskset` or limited by its
    container has fewer than the machine, and a parallelism fit to the machine's count would
    put several window tests on each core."""
    try:
        return len(os.sched_getaffinity(0))
    except (AttributeError, OSError):
        return os.cpu_count() or 2


def main(setup=None, suites=SUITES):
    setup = setup or Setup(
        root=ROOT,
        build=Path(os.environ.get("FENN_BUILD_DIR", ROOT / "build")).resolve(),
        results=ROOT / "test-results",
        jobs=str(min(usable_cores(), int(os.environ.get("FENN_JOBS", "64")))),
    )
    setup.results.mkdir(parents=True, exist_ok=True)
    for f in setup.results.iterdir():
        if f.is_file():
            f.unlink()
    tallies = []
    for suite in suites:
        try:
            tallies.append(suite(setup))
        except Exception as error:  # a crash in a suite's runner is that suite's failure
            tallies.append(Tally(suite.__name__).fail(f"{type(error).__name__}: {error}"))
    lines, status = summary(tallies)
    print()
    print("\n".join(lines))
    return status


if __name__ == "__main__":
    sys.exit(main())
