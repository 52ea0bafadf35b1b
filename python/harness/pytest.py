"""The few pytest names the test files use, for running them inside Pyodide without pytest."""

import re


class _Raises:
    def __init__(self, expected, match):
        self.expected = expected
        self.match = match
        self.value = None

    def __enter__(self):
        return self

    def __exit__(self, kind, value, tb):
        if kind is None:
            raise AssertionError(f"DID NOT RAISE {self.expected}")
        if not issubclass(kind, self.expected):
            return False
        if self.match is not None and not re.search(self.match, str(value)):
            raise AssertionError(f"the message {str(value)!r} does not match {self.match!r}")
        self.value = value
        return True


def raises(expected, *, match=None):
    return _Raises(expected, match)


def fixture(function=None, **options):
    def mark(fn):
        fn._pytest_fixture = True
        return fn

    return mark(function) if function is not None else mark


class _Mark:
    @staticmethod
    def parametrize(names, values):
        names = [n.strip() for n in names.split(",")] if isinstance(names, str) else list(names)

        def mark(fn):
            fn.__dict__.setdefault("_pytest_params", []).insert(0, (names, list(values)))
            return fn

        return mark


mark = _Mark()
