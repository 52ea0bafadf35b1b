"""The test script's totals: a red run never prints "0 failed", skips are counted with
their reasons, and a missing or empty suite is a failure."""
import importlib.util
import json
import shutil
import subprocess
import sys
import textwrap
from pathlib import Path

import pytest

_spec = importlib.util.spec_from_file_location("test_all", Path(__file__).resolve().parent.parent / "test-all.py")
test_all = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(test_all)


def setup_in(tmp_path):
    return test_all.Setup(root=tmp_path / "src", build=tmp_path / "build", results=tmp_path / "results", jobs="2")


# A CTest project whose tests pass, fail, are missing, skip with a reason the way a
# GoogleTest case prints one, and skip without a reason.
CTEST_PROJECT = textwrap.dedent(
    """\
    cmake_minimum_required(VERSION 3.20)
    project(fixture NONE)
    enable_testing()
    add_test(NAME passes COMMAND true)
    add_test(NAME fails COMMAND false)
    add_test(NAME missing COMMAND {missing})
    add_test(NAME skips COMMAND sh -c "printf 'x.cpp:3: Skipped\\\\nneeds a display\\\\n\\\\n[  SKIPPED ] A.B (0 ms)\\\\n'")
    set_tests_properties(skips PROPERTIES SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")
    """
)


@pytest.mark.skipif(shutil.which("cmake") is None, reason="cmake is not installed")
def test_ctest_failing_missing_and_skipped(tmp_path, capsys):
    setup = setup_in(tmp_path)
    setup.root.mkdir()
    (setup.root / "CMakeLists.txt").write_text(CTEST_PROJECT.format(missing=tmp_path / "gone" / "binary"))

    def configure(s):
        return subprocess.run(["cmake", "-S", s.root, "-B", s.build], capture_output=True).returncode == 0

    status = test_all.main(setup, suites=[lambda s: test_all.ctest_suite(s, build=configure)])
    out = capsys.readouterr().out.splitlines()
    assert status == 1
    assert out[-1] == "1 passed, 2 failed, 1 skipped"
    assert "  skipped ctest: skips: needs a display" in out
    assert any(line.startswith("  FAILED ctest: missing (not run") for line in out)
    assert "  FAILED ctest: fails" in out


def junit(tmp_path, body):
    path = tmp_path / "r.xml"
    path.write_text(f"<testsuites><testsuite>{body}</testsuite></testsuites>")
    return path


@pytest.mark.parametrize(
    "body, passed, failed, skipped",
    [
        ('<testcase classname="t" name="ok"/>', 1, 0, 0),
        ('<testcase classname="t" name="bad"><failure message="x"/></testcase>', 0, 1, 0),
        ('<testcase classname="t" name="err"><error message="x"/></testcase>', 0, 1, 0),
        ('<testcase classname="t" name="s"><skipped message="no network"/></testcase>', 0, 0, 1),
        ('<testcase classname="t" name="s"><skipped message=""/></testcase>', 0, 1, 0),
        ('<testcase name="d" classname="d" status="disabled"/>', 0, 1, 0),
        (
            '<testcase name="n" classname="n" status="notrun"><skipped message="SKIP_RETURN_CODE=77"/>'
            "<system-out>no GPU here</system-out></testcase>",
            0,
            0,
            1,
        ),
        (
            '<testcase name="n" classname="n" status="notrun"><skipped message="SKIP_RETURN_CODE=77"/>'
            "<system-out></system-out></testcase>",
            0,
            1,
            0,
        ),
    ],
)
def test_junit_cases(tmp_path, body, passed, failed, skipped):
    tally = test_all.junit_tally(junit(tmp_path, body), "s")
    assert (tally.passed, len(tally.failed), len(tally.skipped)) == (passed, failed, skipped)


@pytest.mark.parametrize(
    "report, passed, failed",
    [
        (
            {
                "testResults": [
                    {"name": "a.test.ts", "status": "passed", "assertionResults": [{"title": "x", "status": "passed"}]}
                ]
            },
            1,
            0,
        ),
        (
            {
                "testResults": [
                    {"name": "a.test.ts", "status": "failed", "message": "SyntaxError", "assertionResults": []}
                ]
            },
            0,
            1,
        ),
        (
            {
                "testResults": [
                    {
                        "name": "a.test.ts",
                        "status": "passed",
                        "assertionResults": [{"title": "x", "status": "skipped"}, {"title": "y", "status": "todo"}],
                    }
                ]
            },
            0,
            2,
        ),
    ],
)
def test_vitest_cases(report, passed, failed):
    tally = test_all.vitest_tally(report)
    assert (tally.passed, len(tally.failed)) == (passed, failed)


@pytest.mark.parametrize(
    "tally, rc, failed",
    [
        (test_all.Tally("s", passed=3), 0, 0),
        (test_all.Tally("s", passed=3), 1, 1),  # non-zero exit with a clean report
        (test_all.Tally("s"), 0, 1),  # nothing ran
    ],
)
def test_checked(tally, rc, failed):
    assert len(test_all.checked(tally, rc).failed) == failed


def test_missing_runner_and_crashing_suite_fail_the_run(tmp_path, capsys):
    setup = setup_in(tmp_path)
    setup.root.mkdir()

    def crashes(_):
        raise RuntimeError("boom")

    def passes(_):
        return test_all.Tally("fine", passed=5)

    status = test_all.main(setup, suites=[passes, test_all.pyodide_suite, crashes])
    out = capsys.readouterr().out.splitlines()
    assert status == 1
    assert out[-1] == "5 passed, 2 failed, 0 skipped"
    assert "  FAILED pytest in Pyodide: python/run_pyodide_tests.mjs is missing" in out
    assert "  FAILED crashes: RuntimeError: boom" in out


def test_all_green_exits_zero(tmp_path, capsys):
    status = test_all.main(
        setup_in(tmp_path), suites=[lambda _: test_all.Tally("a", passed=2, skipped=[("t", "needs a display")])]
    )
    assert status == 0
    assert capsys.readouterr().out.splitlines()[-1] == "2 passed, 0 failed, 1 skipped"


def test_a_run_pinned_to_one_core_runs_one_test_at_a_time():
    # `taskset` leaves the machine's count unchanged; the suites must follow the cores the run
    # may use, or a CI runner with two cores gets as many window tests at once as the host has.
    script = (
        "import importlib.util, os, sys\n"
        f"spec = importlib.util.spec_from_file_location('t', {str(Path(test_all.__file__))!r})\n"
        "m = importlib.util.module_from_spec(spec); spec.loader.exec_module(m)\n"
        "os.sched_setaffinity(0, {min(os.sched_getaffinity(0))})\n"
        "print(m.usable_cores())\n"
    )
    out = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, check=True).stdout
    assert out.strip() == "1"
