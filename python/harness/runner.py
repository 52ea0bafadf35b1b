"""Discovers and runs pytest-style test functions inside Pyodide."""

import importlib.util
import inspect
import itertools
import json
import os
import sys
import tempfile
import traceback
from pathlib import Path

_fixtures = {}
_fixture_values = {}
_counter = itertools.count()


def _load(path, name):
    if name in sys.modules:
        return sys.modules[name]
    spec = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(spec)
    sys.modules[name] = module
    spec.loader.exec_module(module)
    return module


def install(harness_dir):
    _load(os.path.join(harness_dir, "pytest.py"), "pytest")


def load_conftest(path):
    module = _load(path, "conftest")
    for name, value in vars(module).items():
        if callable(value) and getattr(value, "_pytest_fixture", False):
            _fixtures[name] = value


def _fixture(name):
    if name == "tmp_path":
        return Path(tempfile.mkdtemp(prefix=f"test{next(_counter)}-"))
    if name not in _fixture_values:
        _fixture_values[name] = _fixtures[name]()
    return _fixture_values[name]


def _cases(fn):
    """Each call of a test: (id, keyword arguments from its parameter tables)."""
    cases = [("", {})]
    for names, rows in getattr(fn, "_pytest_params", []):
        expanded = []
        for case_id, base in cases:
            for index, row in enumerate(rows):
                values = row if len(names) > 1 else (row,)
                args = dict(base, **dict(zip(names, values)))
                expanded.append((f"{case_id}-{index}" if case_id else str(index), args))
        cases = expanded
    return cases


def collect(path, module_name):
    module = _load(path, module_name)
    names = []
    for name, value in vars(module).items():
        if name.startswith("test") and inspect.isfunction(value):
            for case_id, _ in _cases(value):
                names.append(f"{name}[{case_id}]" if case_id else name)
    return json.dumps({"tests": names, "fresh": getattr(module, "FRESH", None)})


def run(path, module_name, test_id):
    module = _load(path, module_name)
    name, _, case_id = test_id.partition("[")
    case_id = case_id.rstrip("]")
    fn = getattr(module, name)
    args = dict(_cases(fn))[case_id]
    try:
        for parameter in inspect.signature(fn).parameters:
            if parameter not in args:
                args[parameter] = _fixture(parameter)
        fn(**args)
    except BaseException:
        return json.dumps({"ok": False, "error": traceback.format_exc()})
    return json.dumps({"ok": True})
