"""Calling a grader and turning what it did into the part verdict."""

import traceback

from .verdict import GradeFailure, Verdict

__all__ = ["run_grader"]


def _crash_message(error):
    lines = [f"{type(error).__name__}: {error}"]
    for frame in traceback.extract_tb(error.__traceback__):
        lines.append(f'  File "{frame.filename}", line {frame.lineno}, in {frame.name}')
    return "\n".join(lines)


def run_grader(grader, sub, seed, part="code"):
    """Calls grader(sub, seed) and returns the part verdict as a dict.

    Only Exception subclasses are judged here: a stop, an exit or the engine's own
    markers pass through to the caller.
    """
    try:
        result = grader(sub, seed)
        if not isinstance(result, Verdict):
            raise TypeError(
                f"the grader returned {type(result).__name__}, not a Verdict: end it with "
                "return Verdict.ok() or return Verdict.fail(code, ...)"
            )
        return result.to_json(part)
    except GradeFailure as failure:
        return failure.to_json(part)
    except Exception as error:
        return {"part": part, "status": "grader-error", "code": "grader-crashed", "message": _crash_message(error)}
