"""Output capture: a run's two streams sharing one byte limit, sent to the sink in batches and cut
with a marker where the limit is passed.
"""

import io

from .refs import _clock, _len


OUTPUT_MARKER = "\n[Output stopped here: it passed the {limit} limit.]\n"


def _utf8_size(text):
    return _len(text.encode("utf-8", "surrogatepass"))


def _marker(limit):
    if limit > 0 and limit % 1000000 == 0:
        return OUTPUT_MARKER.format(limit=f"{limit // 1000000} MB")
    return OUTPUT_MARKER.format(limit=f"{limit} bytes")


class _TextOut(io.TextIOBase):
    """A writable text stream that is not a terminal; write takes only text."""

    encoding = "utf-8"
    errors = "strict"

    def writable(self):
        return True

    def readable(self):
        return False

    def isatty(self):
        return False

    def flush(self):
        return None

    def write(self, text):
        if not isinstance(text, str):
            raise TypeError(f"write() argument must be str, not {type(text).__name__}")
        self._take(text)
        return _len(text)

    def _take(self, text):
        """Drops the text; streams that keep it say where."""


class _Stream(_TextOut):
    """One of a run record's two streams."""

    def __init__(self, output, name):
        self._output = output
        self._name = name

    @property
    def name(self):
        return f"<{self._name}>"

    def _take(self, text):
        self._output.write(self._name, text)


class _Discard(_TextOut):
    """What models and a loading grader print goes nowhere."""


class _Output:
    """The output of one run: two streams sharing one byte limit, sent to the sink in batches."""

    def __init__(self, limit, calls=False, sink=None, marker_limit=None):
        self.limit = limit
        # Learner calls get what the submission left of the run's limit; their marker names the run's limit.
        self.marker_limit = limit if marker_limit is None else marker_limit
        self.calls = calls
        self.sink = sink
        self.used = 0
        self.truncated = False
        self.pieces = {"stdout": [], "stderr": []}
        self.pending = []
        self.last_sent = 0.0
        self.sendings = 0
        self.stdout = _Stream(self, "stdout")
        self.stderr = _Stream(self, "stderr")

    def write(self, stream, text):
        if self.truncated or not text:
            return
        data = text.encode("utf-8", "surrogatepass")
        left = self.limit - self.used
        if _len(data) > left:
            cut = max(left, 0)
            while cut > 0 and cut < _len(data) and (data[cut] & 0xC0) == 0x80:
                cut -= 1
            text = data[:cut].decode("utf-8", "surrogatepass") + _marker(self.marker_limit)
            self.truncated = True
            self.used = self.limit
        else:
            self.used += _len(data)
        self.pieces[stream].append(text)
        if self.sink is not None:
            self.pending.append((stream, text))
            now = _clock()
            if self.sendings < 200 or now - self.last_sent > 0.05 or self.truncated:
                self.sendings += 1
                self.send()

    def send(self):
        if not self.pending or self.sink is None:
            self.pending = []
            return
        pending, self.pending = self.pending, []
        self.last_sent = _clock()
        for stream in ("stdout", "stderr"):
            text = "".join(t for s, t in pending if s == stream)
            if text:
                if self.calls:
                    self.sink(stream, text, True, self.truncated)
                else:
                    self.sink(stream, text)

    def text(self, stream):
        return "".join(self.pieces[stream])
