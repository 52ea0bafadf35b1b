"""Running a piece of code in a namespace and describing the error it stopped with.
"""

import linecache
import sys
import traceback

from .refs import _clock, _len


def _describe(error, filename):
    described = {"type": type(error).__name__}
    try:
        message = str(error)
    except Exception:
        message = "(the error's text could not be read)"
    described["message"] = message
    try:
        te = traceback.TracebackException.from_exception(error)
        kept = [frame for frame in te.stack if frame.filename == filename]
        te.stack = traceback.StackSummary.from_list(kept)
        te.__cause__ = None
        te.__context__ = None
        te.__suppress_context__ = True
        described["traceback"] = "".join(te.format()).rstrip("\n")
    except Exception:
        kept = []
        described["traceback"] = f"{described['type']}: {message}"
    line = None
    if isinstance(error, SyntaxError) and error.filename == filename and error.lineno:
        line = error.lineno
    elif kept:
        line = kept[-1].lineno
    if line is not None:
        described["line"] = line
    return described


def _cache_source(filename, code):
    linecache.cache[filename] = (_len(code), None, code.splitlines(True), filename)


def _run(code, filename, namespace, output, before_restore=None, after=None):
    _cache_source(filename, code)
    saved = (sys.stdout, sys.stderr)
    sys.stdout, sys.stderr = output.stdout, output.stderr
    status, error = "ok", None
    start = _clock()
    try:
        compiled = compile(code, filename, "exec", dont_inherit=True)
        exec(compiled, namespace)
    except KeyboardInterrupt as caught:
        status, error = "interrupted", caught
    except SystemExit as caught:
        if caught.code is not None and caught.code != 0:
            status, error = "error", caught
    except BaseException as caught:
        status, error = "error", caught
    finally:
        duration = (_clock() - start) * 1000.0
        try:
            if before_restore is not None:
                before_restore()
        finally:
            sys.stdout, sys.stderr = saved
            if after is not None:
                after()
    output.send()
    outcome = {
        "status": status,
        "stdout": output.text("stdout"),
        "stderr": output.text("stderr"),
        "durationMs": duration,
        "outputTruncated": output.truncated,
    }
    if error is not None:
        described = _describe(error, filename)
        if isinstance(error, SystemExit):
            described["message"] = f"The code called sys.exit({error.code!r}), which ends it with an error."
        outcome["error"] = described
    return outcome
