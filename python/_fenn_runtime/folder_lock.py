"""The folder lock: the library and the book's data made read-only, and os's permission changes
limited to files a learner made in the working folder or /tmp.
"""

import os
import sys

from .refs import _MODULES, _getcwd, _lstat


_CHMOD_MESSAGE = (
    "in a book, permissions can only be changed for files you made in the working " "directory or /tmp (not data/)"
)


def _may_change(path):
    if isinstance(path, os.PathLike):
        path = os.fspath(path)
    if isinstance(path, (bytes, bytearray)):
        path = bytes(path).decode("utf-8", "surrogateescape")
    if not isinstance(path, str):
        return False
    if not path.startswith("/"):
        path = _getcwd().rstrip("/") + "/" + path
    parts = [p for p in path.split("/") if p not in ("", ".")]
    if not parts or ".." in parts:
        return False
    if not (parts[0] == "tmp" or (parts[0] == "book" and len(parts) > 1 and parts[1] != "data")):
        return False
    for i in range(1, len(parts) + 1):
        prefix = "/" + "/".join(parts[:i])
        try:
            mode = _lstat(prefix).st_mode
        except FileNotFoundError:
            if i == len(parts):
                return True
            return False
        except OSError:
            return False
        if (mode & 0o170000) == 0o120000:
            return False
    return True


def _make_guarded_chmod(real):
    def chmod(path, mode, *, dir_fd=None, follow_symlinks=True):
        if dir_fd is None and _may_change(path):
            return real(path, mode, follow_symlinks=follow_symlinks) if not follow_symlinks else real(path, mode)
        raise PermissionError(1, _CHMOD_MESSAGE, path if isinstance(path, (str, bytes)) else str(path))

    chmod.__name__ = "chmod"
    return chmod


def _make_refusal(name):
    def refuse(*args, **kwargs):
        raise PermissionError(1, f"os.{name}() is not available in a book")

    refuse.__name__ = name
    return refuse


def _lock_folders():
    for entry in list(sys.path):
        if not entry:
            continue
        for path in (entry, os.path.dirname(entry.rstrip("/")) or "/"):
            try:
                is_dir = os.path.isdir(path)
                os.chmod(path, 0o555 if is_dir else 0o444)
            except Exception:
                pass
    posix = _MODULES.get("posix") or _MODULES.get("nt")
    real_chmod = os.chmod
    guarded = _make_guarded_chmod(real_chmod)
    for module in (os, posix):
        if module is None:
            continue
        setattr(module, "chmod", guarded)
        for name in ("fchmod", "lchmod", "chown", "fchown", "lchown", "chflags", "lchflags"):
            if hasattr(module, name):
                setattr(module, name, _make_refusal(name))
