"""The engine's cells, models and guards, as a session worker runs them."""

import json
import os

import pytest

import _fenn_runtime as rt
from _fenn_runtime.refs import _REAL_STDOUT
from _fenn_runtime.state import _state

FRESH = "file"

_sent = []


def _sink(stream, text, calls=False, truncated=False):
    _sent.append((stream, text))


_booted = []


def _session(output_bytes=1000000):
    if not _booted:
        rt.setup(output_bytes, 100000, "session", _sink, 0)
        _booted.append(True)
    _state["output_bytes"] = output_bytes


def cell(code, output_bytes=1000000):
    _session(output_bytes)
    return json.loads(rt.run_cell(code))


def test_setup_reports_python_version():
    out = json.loads(rt.setup(1000000, 100000, "session", _sink, 0))
    _booted.append(True)
    assert out["python"].startswith("3.14")


def test_cells_share_a_namespace_and_capture_output():
    first = cell("x = 41\nprint('hello')")
    assert first["status"] == "ok" and first["stdout"] == "hello\n" and first["outputTruncated"] is False
    second = cell("import sys\nprint(x + 1)\nprint('oops', file=sys.stderr)")
    assert second["stdout"] == "42\n" and second["stderr"] == "oops\n"
    assert "".join(text for stream, text in _sent if stream == "stdout").endswith("hello\n42\n")


@pytest.mark.parametrize(
    "code, status, message",
    [
        ("import sys\nsys.exit()", "ok", None),
        ("exit(0)", "ok", None),
        ("quit()", "ok", None),
        ("import sys\nsys.exit(2)", "error", "The code called sys.exit(2), which ends it with an error."),
        ("import sys\nsys.exit('bye')", "error", "The code called sys.exit('bye'), which ends it with an error."),
    ],
)
def test_sys_exit(code, status, message):
    out = cell(code)
    assert out["status"] == status
    if message is None:
        assert "error" not in out
    else:
        assert out["error"]["message"] == message and out["error"]["type"] == "SystemExit"


def test_output_limit_one_megabyte():
    out = cell("import sys\nprint('a' * 2000000)\nprint('more')\nprint('err', file=sys.stderr)")
    marker = "\n[Output stopped here: it passed the 1 MB limit.]\n"
    assert out["stdout"] == "a" * 1000000 + marker
    assert out["stderr"] == "" and out["outputTruncated"] is True


def test_output_limit_in_bytes_and_cut_characters():
    out = cell("print('é' * 1000000)", output_bytes=1500000)
    marker = "\n[Output stopped here: it passed the 1500000 bytes limit.]\n"
    assert out["stdout"] == "é" * 750000 + marker
    out = cell("print('x' + 'é' * 10)", output_bytes=4)
    assert out["stdout"].startswith("xé\n[Output") and out["outputTruncated"]


def test_write_refuses_bytes():
    out = cell("import sys\nsys.stdout.write(b'x')")
    assert out["status"] == "error"
    assert out["error"]["message"] == "write() argument must be str, not bytes"


@pytest.mark.parametrize(
    "module", ["js", "pyodide.ffi", "ctypes", "pyodide_js", "micropip", "_fenn_runtime", "_fenn_runtime.state"]
)
def test_blocked_imports(module):
    out = cell(f"import {module}")
    assert out["status"] == "error" and out["error"]["type"] == "ModuleNotFoundError"
    refused = module.split(".")[0]  # a submodule is refused with its package
    assert out["error"]["message"] == (
        f"No module named {refused!r}: code in a book runs without network, browser or package access "
        "(and without raw memory access), so this module is not available."
    )


def test_ordinary_imports_work():
    assert cell("import json, fractions\nprint(json.dumps([1]))")["stdout"] == "[1]\n"


def test_error_keeps_only_learner_frames():
    out = cell("import json\n\ndef load(text):\n    return json.loads(text)\n\nload('{')\n")
    error = out["error"]
    assert error["type"] == "JSONDecodeError" and error["line"] == 4
    assert 'File "<cell>", line 6' in error["traceback"] and 'File "<cell>", line 4' in error["traceback"]
    assert 'File "/lib' not in error["traceback"] and error["traceback"].count('File "') == 2
    assert not error["traceback"].endswith("\n")


def test_syntax_error_and_suggestion():
    out = cell("x = (1,\n")
    assert out["error"]["type"] == "SyntaxError" and out["error"]["line"] == 1
    out = cell("length = 3\nprint(lenght)")
    assert "Did you mean: 'length'?" in out["error"]["traceback"] and out["error"]["line"] == 2


def test_audit_hook_and_chmod_guards(tmp_path):
    out = cell("import sys\nsys.addaudithook(print)")
    assert out["error"]["message"] == "sys.addaudithook is not available in a book"
    for path in ("/book/data/x.csv", "/fenn/lib/turtle.py", "data/x.csv"):
        out = cell(f"import os\nos.chmod({path!r}, 0o777)")
        assert out["error"]["type"] == "PermissionError", path
        assert "permissions can only be changed" in out["error"]["message"]
    out = cell(
        "import os\nopen('mine.txt', 'w').write('x')\nos.chmod('mine.txt', 0o600)\nprint(oct(os.stat('mine.txt').st_mode & 0o777))"
    )
    assert out["stdout"] == "0o600\n", out
    out = cell("import os\nos.chown('mine.txt', 0, 0)")
    assert out["status"] == "error", out
    assert out["error"]["message"] == "[Errno 1] os.chown() is not available in a book"


def test_library_folders_are_read_only():
    out = cell("open('/fenn/lib/evil.py', 'w')")
    assert out["status"] == "error"
    assert os.stat("/fenn/lib").st_mode & 0o777 == 0o555


def test_turtle_trace_per_cell():
    assert "trace" not in cell("y = 1")
    out = cell("import turtle\nt = turtle.Turtle()\nt.forward(100)")
    assert out["trace"]["events"] == [
        {"op": "new", "t": 0, "at": [0.0, 0.0], "heading": 0.0},
        {"op": "move", "t": 0, "from": [0.0, 0.0], "to": [100.0, 0.0], "pen": True, "color": "black", "width": 1},
    ]
    assert "trace" not in cell("z = 2")  # only the restart's announcement
    out = cell("t.left(90)")
    assert out["trace"]["events"][0] == {"op": "new", "t": 0, "at": [100.0, 0.0], "heading": 0.0}
    assert out["trace"]["events"][1] == {"op": "turn", "t": 0, "from": 0.0, "to": 90.0, "by": 90.0}


def test_malformed_recorder_events_are_dropped():
    out = cell(
        "import turtle\nturtle._recorder.events.append(('move', 0, (0, 0)))\n"
        "turtle._recorder.events.append(('dot', 0, (1.0, 2.0), 5, 'not a colour'))"
    )
    assert out["trace"]["events"][-1] == {"op": "dot", "t": 0, "at": [1.0, 2.0], "size": 5, "color": "black"}


def test_charts_are_taken_after_a_cell():
    out = cell("import fenn\nfenn.chart('T', x='s').line([1, 2], [3, float('nan')])")
    assert out["charts"] == [{"series": [{"kind": "line", "x": [1.0, 2.0], "y": [3.0, None]}], "title": "T", "x": "s"}]
    assert "charts" not in cell("w = 1")


@pytest.mark.parametrize(
    "result, expected",
    [
        ("{'x': float('nan')}", {"status": "ok", "values": {}}),
        (
            "{'a': 2, 'b': True, 's': 'hi', 'v': (1, 2), 'l': [1.5], 't': ['p'], 'm': [[1, 2], [3, 4]], 'e': [], 3: 'skip'}",
            {
                "status": "ok",
                "values": {
                    "a": {"kind": "number", "value": 2.0},
                    "b": {"kind": "boolean", "value": True},
                    "s": {"kind": "string", "value": "hi"},
                    "v": {"kind": "vector", "items": [1.0, 2.0]},
                    "l": {"kind": "list", "items": [1.5]},
                    "t": {"kind": "list", "items": ["p"]},
                    "m": {"kind": "matrix", "rows": [[1.0, 2.0], [3.0, 4.0]]},
                    "e": {"kind": "list", "items": []},
                },
            },
        ),
        # Integers too large for a float are not finite numbers: skipped like an infinity, never a crash.
        (
            "{'big': 10 ** 400, 'v': (1, 10 ** 400), 'l': [10 ** 400], 'm': [[1, 10 ** 400]], 'ok': 1}",
            {"status": "ok", "values": {"ok": {"kind": "number", "value": 1.0}}},
        ),
    ],
)
def test_model_values(result, expected):
    source = f"def f(**kw):\n    return {result}\n"
    assert json.loads(rt.run_model("m.py", source, "f", "{}")) == expected


def test_model_refusals():
    ragged = json.loads(rt.run_model("m.py", "def f():\n    return {'m': [[1, 2], [3]]}\n", "f", "{}"))
    assert ragged["status"] == "error" and ragged["message"].startswith(
        "The model m.py::f returned m = list, which an explore cannot use"
    )
    five = json.loads(rt.run_model("m.py", "def g():\n    return 5\n", "g", "{}"))
    assert five["message"].startswith("The model m.py::g returned int, not a dict")
    missing = json.loads(rt.run_model("m.py", "x = 1\n", "h", "{}"))
    assert missing["message"] == (
        "m.py has no function 'h': define def h(...) taking the explore's "
        "parameters, or fix the python: item in :model:"
    )
    boom = json.loads(rt.run_model("m.py", "def k(a):\n    return 1 / a\n", "k", '{"a": 0}'))
    assert boom["message"].startswith("The model m.py::k stopped with an error:\nTraceback")
    assert "ZeroDivisionError" in boom["message"]


def test_model_cache_keeps_state_and_seeds_random():
    source = "import random\ncalls = []\ndef f(x):\n    calls.append(x)\n    return {'n': len(calls), 'r': random.random()}\n"
    first = json.loads(rt.run_model("c.py", source, "f", '{"x": 1}'))
    second = json.loads(rt.run_model("c.py", source, "f", '{"x": 2}'))
    assert first["values"]["n"]["value"] == 1.0 and second["values"]["n"]["value"] == 2.0
    assert first["values"]["r"] == second["values"]["r"]  # seeded with 0 before every call
    printed = json.loads(rt.run_model("p.py", "def f():\n    print('x')\n    return {}\n", "f", "{}"))
    assert printed == {"status": "ok", "values": {}}


def test_recover_puts_streams_back():
    import sys

    sys.stdout = None
    assert rt.recover() == "{}"
    assert sys.stdout is _REAL_STDOUT


def test_keyboard_interrupt_in_a_cell_is_interrupted():
    out = cell("raise KeyboardInterrupt")
    assert out["status"] == "interrupted"
