"""Code cells: running one in the shared namespace, and putting the streams back after a stop.
"""

import sys

from .output import _Output
from .refs import _REAL_STDERR, _REAL_STDOUT, _json
from .running import _run
from .state import _state
from .trace import _restart_recorder, _take_charts, _trace_and_charts


def run_cell(code):
    announced = _restart_recorder()
    _take_charts()
    if _state["namespace"] is None:
        _state["namespace"] = {"__name__": "__main__"}
    output = _Output(_state["output_bytes"], sink=_state["sink"])
    outcome = _run(code, "<cell>", _state["namespace"], output)
    _trace_and_charts(outcome, announced)
    return _json(outcome)


def recover():
    sys.stdout, sys.stderr = _REAL_STDOUT, _REAL_STDERR
    return "{}"
