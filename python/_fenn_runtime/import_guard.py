"""The import guard: the modules a book may not use, refused by a finder placed first.
"""


BLOCKED_MODULES = (
    "js",
    "pyodide_js",
    "pyodide",
    "_pyodide",
    "_pyodide_core",
    "micropip",
    "pyodide_http",
    "_fenn_runtime",
    "ctypes",
    "_ctypes",
)


class _ImportGuard:
    """Placed first among the finders: refuses the modules a book may not use."""

    @staticmethod
    def _blocked(name):
        return any(name == entry or name.startswith(entry + ".") for entry in BLOCKED_MODULES)

    @classmethod
    def find_spec(cls, name, path=None, target=None):
        if cls._blocked(name):
            raise ModuleNotFoundError(
                f"No module named {name!r}: code in a book runs without network, browser or package "
                "access (and without raw memory access), so this module is not available.",
                name=name,
            )
        return None

    @classmethod
    def invalidate_caches(cls):
        return None


def _refuse_audit_hook(*args, **kwargs):
    raise RuntimeError("sys.addaudithook is not available in a book")
