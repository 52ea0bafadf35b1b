"""The learner guard: watches for learner code the grader calls, frees the clock inside it and
puts the snapshot back on the way out; and the streams that keep only what learner code prints.
"""

import sys

from .output import _Stream
from .refs import _MON, _getframe
from .snapshot import _GUARD_TOOL


_TRUSTED_PREFIXES = ("/fenn/lib/", "/lib/python", "<frozen ")


class _Refused:
    """Stands in for sys.monitoring while a grader runs."""

    def __getattr__(self, name):
        raise RuntimeError("sys.monitoring is not available in graded code")


class _LearnerGuard:
    """Watches for learner code the grader calls: frees the clock inside, restores on the way out."""

    def __init__(self, snapshot, notify, grader_file, free):
        self.snapshot = snapshot
        self.notify = notify
        self.grader_file = grader_file
        self.cache = {}
        self.free = free
        self.streams = None
        self.on = False

    def is_learner(self, code):
        known = self.cache.get(id(code))
        if known is not None:
            return known
        filename = code.co_filename
        learner = not (
            id(code) in self.snapshot.code_ids or filename == self.grader_file or filename.startswith(_TRUSTED_PREFIXES)
        )
        self.snapshot.graveyard.append(code)
        self.cache[id(code)] = learner
        return learner

    def start(self):
        if _MON is None:
            return
        events = _MON.events
        try:
            _MON.use_tool_id(_GUARD_TOOL, "fenn-clean-room")
        except ValueError:
            _MON.free_tool_id(_GUARD_TOOL)
            _MON.use_tool_id(_GUARD_TOOL, "fenn-clean-room")
        disable = _MON.DISABLE

        def entering(code, offset, *rest):
            if self.is_learner(code):
                self.enter()
                return None
            return disable

        def throwing(code, offset, exception):
            if self.is_learner(code):
                self.enter()

        def leaving(code, offset, value):
            if self.is_learner(code):
                self.leave()
                return None
            return disable

        def unwinding(code, offset, exception):
            if self.is_learner(code):
                self.leave()

        _MON.register_callback(_GUARD_TOOL, events.PY_START, entering)
        _MON.register_callback(_GUARD_TOOL, events.PY_RESUME, entering)
        _MON.register_callback(_GUARD_TOOL, events.PY_THROW, throwing)
        _MON.register_callback(_GUARD_TOOL, events.PY_RETURN, leaving)
        _MON.register_callback(_GUARD_TOOL, events.PY_YIELD, leaving)
        _MON.register_callback(_GUARD_TOOL, events.PY_UNWIND, unwinding)
        _MON.set_events(
            _GUARD_TOOL,
            events.PY_START
            | events.PY_RESUME
            | events.PY_THROW
            | events.PY_RETURN
            | events.PY_YIELD
            | events.PY_UNWIND,
        )
        self.on = True

    def enter(self):
        if self.free[0]:
            return
        self.streams = (sys.stdout, sys.stderr)
        self.free[0] = True
        self.notify(True)

    def leave(self):
        if not self.free[0]:
            return
        frame = _getframe(3)  # above the callback, its wrapper and the ending learner frame
        while frame is not None:
            if self.is_learner(frame.f_code):
                return
            frame = frame.f_back
        try:
            self.snapshot.restore(full=False)
        except Exception as error:
            self.snapshot._failed("restore", error)
        if self.streams is not None:
            sys.stdout, sys.stderr = self.streams
        self.free[0] = False
        self.notify(False)

    def stop(self):
        if self.on and _MON is not None:
            try:
                _MON.set_events(_GUARD_TOOL, 0)
                clear = getattr(_MON, "clear_tool_id", None)
                if clear is not None:
                    clear(_GUARD_TOOL)
                _MON.free_tool_id(_GUARD_TOOL)
            except Exception:
                pass
        self.on = False
        if self.free[0]:
            self.free[0] = False
            self.notify(False)


class _CallStream(_Stream):
    """While the grader runs: keeps what learner code prints, drops what the grader prints."""

    def __init__(self, output, name, free):
        super().__init__(output, name)
        self._free = free

    def _take(self, text):
        if self._free[0]:
            self._output.write(self._name, text)
