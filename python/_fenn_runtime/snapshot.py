"""The clean room's snapshot: every module's namespace, its own classes and its functions as they
were, checked at C speed and put back after learner code ran.
"""

import builtins
import sys
import types
from operator import attrgetter as _attrgetter
from operator import is_ as _is

from .refs import (
    _GC_CALLBACKS,
    _MISSING,
    _MODULES,
    _MON,
    _VALUES,
    _addaudithook,
    _all,
    _any,
    _chain,
    _getrecursionlimit,
    _len,
    _map,
    _setprofile,
    _setrecursionlimit,
    _settrace,
    _tuple,
    _type,
)


_PLUMBING = frozenset(
    (
        "typing",
        "inspect",
        "annotationlib",
        "_colorize",
        "tokenize",
        "codecs",
        "io",
        "_io",
        "abc",
        "_abc",
        "site",
        "os",
        "posixpath",
        "genericpath",
        "stat",
        "_collections_abc",
        "collections.abc",
        "_frozen_importlib",
        "_frozen_importlib_external",
        "linecache",
        "enum",
        "types",
        "warnings",
    )
)
_IMMUTABLE_TYPE = 1 << 8
_GUARD_TOOL = 4


def _unchanged(live, keys, values):
    """True when a namespace holds exactly these keys and values, in order, by identity (at C speed)."""
    return _len(live) == _len(keys) and _all(_map(_is, live.values(), values)) and _all(_map(_is, live, keys))


def _restore_dict(live, saved, graveyard):
    for key in [k for k in live if k not in saved]:
        graveyard.append(live.pop(key))
    for key, value in saved.items():
        current = live.get(key, _MISSING)
        if current is not value:
            if current is not _MISSING:
                graveyard.append(current)
            live[key] = value


def _restore_class(cls, real, saved, graveyard, failed):
    for key in [k for k in real if k not in saved]:
        try:
            graveyard.append(real[key])
            type.__delattr__(cls, key)
        except Exception as error:
            failed(f"{cls.__qualname__}.{key}", error)
    for key, value in saved.items():
        current = real.get(key, _MISSING)
        if current is not value:
            try:
                graveyard.append(current)
                type.__setattr__(cls, key, value)
            except Exception as error:
                failed(f"{cls.__qualname__}.{key}", error)


class _Namespace:
    """A module's or class's namespace as it was: its live mapping and a copy of it."""

    __slots__ = ("live", "saved", "keys", "values", "owner")

    def __init__(self, live, owner=None):
        saved = dict(live)
        self.live = live
        self.saved = saved
        self.keys = tuple(saved)
        self.values = tuple(saved.values())
        self.owner = owner  # the class, for a class's namespace

    def unchanged(self):
        return _unchanged(self.live, self.keys, self.values)

    def put_back(self, graveyard, failed):
        if self.owner is None:
            _restore_dict(self.live, self.saved, graveyard)
        else:
            _restore_class(self.owner, self.live, self.saved, graveyard, failed)


_CODE = _attrgetter("__code__")
_DEFAULTS = _attrgetter("__defaults__")
_KWDEFAULTS = _attrgetter("__kwdefaults__")


# Every change of a function's code or defaults passes the audit hook below, which
# counts it: while the count stands still, no function needs checking.
_function_changes = [0]


def _count_function_changes(event, args):
    if event == "object.__setattr__" or event == "object.__delattr__":
        _function_changes[0] += 1


_counting = [False]


def _count_from_now_on():
    """Installs the counting hook once per interpreter (a hook cannot be taken out again)."""
    if not _counting[0]:
        _addaudithook(_count_function_changes)
        _counting[0] = True


class _Functions:
    """Functions with the code, defaults and keyword defaults they had."""

    __slots__ = ("items", "codes", "defaults", "kwdefaults")

    def __init__(self, items, codes=None, defaults=None, kwdefaults=None):
        self.items = _tuple(items)
        self.codes = _tuple(_map(_CODE, self.items)) if codes is None else codes
        self.defaults = _tuple(_map(_DEFAULTS, self.items)) if defaults is None else defaults
        self.kwdefaults = _tuple(_map(_KWDEFAULTS, self.items)) if kwdefaults is None else kwdefaults

    @classmethod
    def joined(cls, parts):
        parts = _tuple(parts)
        column = lambda name: _tuple(_chain(_map(_attrgetter(name), parts)))
        return cls(column("items"), column("codes"), column("defaults"), column("kwdefaults"))

    def unchanged(self):
        items = self.items
        return (
            _all(_map(_is, _map(_CODE, items), self.codes))
            and _all(_map(_is, _map(_DEFAULTS, items), self.defaults))
            and _all(_map(_is, _map(_KWDEFAULTS, items), self.kwdefaults))
        )

    def put_back(self, graveyard):
        for fn, code, defaults, kwdefaults in zip(self.items, self.codes, self.defaults, self.kwdefaults):
            if fn.__code__ is not code:
                graveyard.append(fn.__code__)
                fn.__code__ = code
            if fn.__defaults__ is not defaults:
                graveyard.append(fn.__defaults__)
                fn.__defaults__ = defaults
            if fn.__kwdefaults__ is not kwdefaults:
                graveyard.append(fn.__kwdefaults__)
                fn.__kwdefaults__ = kwdefaults


class _ModuleEntry:
    """One module as the snapshot saw it: its type, its namespace, its own classes and its functions."""

    __slots__ = ("module", "kind", "namespace", "classes", "functions")

    def __init__(self, module, namespaces_of_classes, functions):
        self.module = module
        self.kind = type(module)
        self.namespace = _Namespace(module.__dict__)
        self.classes = _tuple(namespaces_of_classes)
        self.functions = _Functions(functions)


class _Group:
    """Module entries whose namespaces and functions are checked together, at C speed."""

    __slots__ = ("entries", "namespaces", "lives", "lengths", "keys", "values", "functions", "checked_at", "code_ids")

    def __init__(self, entries):
        self.entries = _tuple(entries)
        namespaces = []
        for entry in self.entries:
            namespaces.append(entry.namespace)
            namespaces.extend(entry.classes)
        self.namespaces = _tuple(namespaces)
        self.lives = _tuple(ns.live for ns in namespaces)
        self.lengths = _tuple(_len(ns.keys) for ns in namespaces)
        self.keys = _tuple(_chain(ns.keys for ns in namespaces))
        self.values = _tuple(_chain(ns.values for ns in namespaces))
        self.functions = _Functions.joined(entry.functions for entry in self.entries)
        self.checked_at = None  # the count of function changes when the functions last matched
        self.code_ids = frozenset(_map(id, self.functions.codes))

    def namespaces_unchanged(self):
        lives = self.lives
        return (
            _tuple(_map(_len, lives)) == self.lengths
            and _all(_map(_is, _chain(_map(_VALUES, lives)), self.values))
            and _all(_map(_is, _chain(lives), self.keys))
        )

    def functions_unchanged(self):
        if self.checked_at == _function_changes[0]:
            return True
        if not self.functions.unchanged():
            return False
        self.checked_at = _function_changes[0]
        return True

    def unchanged(self):
        return self.namespaces_unchanged() and self.functions_unchanged()

    def put_back(self, graveyard, failed):
        if not self.namespaces_unchanged():
            for namespace in self.namespaces:
                if not namespace.unchanged():
                    namespace.put_back(graveyard, failed)
        if not self.functions_unchanged():
            self.functions.put_back(graveyard)
            self.checked_at = _function_changes[0]


class _CodeIds:
    """The ids of the code objects of a snapshot's functions, kept by group."""

    __slots__ = ("sets",)

    def __init__(self, sets):
        self.sets = sets

    def __contains__(self, code_id):
        return _any(code_id in ids for ids in self.sets)


class _Snapshot:
    """The interpreter as the grader left it, put back after learner code ran.

    Walking every module for its classes and functions is the costly part, so a
    grade's snapshot can be made from the one taken when the worker booted (`base`,
    which the caller has found unchanged): its modules keep their entries, and only
    new modules and those named in `walk` are walked.
    """

    def __init__(self, roots, base=None, walk=(), volatile=()):
        self.graveyard = []
        # What a restore could not put back; a grade with any ends in an error verdict.
        self.failures = []
        self.builtins = _Namespace(builtins.__dict__)
        self.modules_table = _Namespace(_MODULES)
        self.importer_cache = dict(sys.path_importer_cache)
        self.meta_path = list(sys.meta_path)
        self.path = list(sys.path)
        self.path_hooks = list(sys.path_hooks)
        self.recursion_limit = _getrecursionlimit()
        self.gc_callbacks = list(_GC_CALLBACKS)
        seen_classes, seen_functions = set(), set()
        earlier = base.by_name if base is not None else {}
        self.by_name = {}
        for name, module in list(_MODULES.items()):
            if name in ("turtle", "__main__") or not isinstance(module, types.ModuleType):
                continue
            entry = earlier.get(name)
            if entry is None or entry.module is not module or name in walk:
                classes, functions = [], []
                self._collect(name, module.__dict__.values(), classes, functions, seen_classes, seen_functions, 0)
                entry = _ModuleEntry(module, classes, functions)
            self.by_name[name] = entry
        self.module_objects = tuple(entry.module for entry in self.by_name.values())
        self.kinds = tuple(entry.kind for entry in self.by_name.values())
        critical_names = {"builtins", "sys"}
        for name in self.by_name:
            if any(name == r or name.startswith(r + ".") for r in roots):
                critical_names.add(name)
        referenced = set()
        for name in list(critical_names):
            entry = self.by_name.get(name)
            if entry is None:
                continue
            for value in entry.namespace.values:
                if isinstance(value, types.ModuleType):
                    referenced.add(getattr(value, "__name__", None))
                elif isinstance(value, (type, types.FunctionType)):
                    referenced.add(getattr(value, "__module__", None))
        critical_names.update(n for n in referenced if n and n not in _PLUMBING)
        self.critical_names = _tuple(n for n in critical_names if n in self.by_name)
        self._group(base.parts if base is not None else (), volatile)

    def _group(self, earlier, volatile=()):
        """Groups the entries for checking, keeping each group of `earlier` whose entries all stand.

        Modules named `volatile` get a group of their own, so that changing one of them
        (as grading does with the clock's modules and sys) rebuilds a small group only.
        """
        mine = set(_map(id, self.by_name.values()))
        parts, kept = [], set()
        for group in earlier:
            if _all(id(entry) in mine for entry in group.entries):
                parts.append(group)
                kept.update(_map(id, group.entries))
        rest = [(name, entry) for name, entry in self.by_name.items() if id(entry) not in kept]
        for chosen in (True, False):
            entries = [entry for name, entry in rest if (name in volatile) is chosen]
            if entries:
                parts.append(_Group(entries))
        self.parts = _tuple(parts)
        self.critical = _Group(self.by_name[n] for n in self.critical_names)
        self.code_ids = _CodeIds(_tuple(group.code_ids for group in self.parts))

    def unchanged(self):
        """True when every module still holds what this snapshot saved."""
        return _all(_map(_Group.unchanged, self.parts))

    def _collect(self, module_name, values, classes, functions, seen_classes, seen_functions, depth):
        for value in list(values):
            if isinstance(value, type):
                if depth >= 3 or id(value) in seen_classes:
                    continue
                if getattr(value, "__module__", None) != module_name or value.__flags__ & _IMMUTABLE_TYPE:
                    continue
                seen_classes.add(id(value))
                real = value.__dict__
                classes.append(_Namespace(real, value))
                self._collect(
                    module_name, list(real.values()), classes, functions, seen_classes, seen_functions, depth + 1
                )
            else:
                for fn in self._functions_in(value):
                    if id(fn) not in seen_functions:
                        seen_functions.add(id(fn))
                        functions.append(fn)

    @staticmethod
    def _functions_in(value):
        if isinstance(value, types.FunctionType):
            return (value,)
        if isinstance(value, (classmethod, staticmethod)):
            inner = value.__func__
            return (inner,) if isinstance(inner, types.FunctionType) else ()
        if isinstance(value, property):
            return tuple(f for f in (value.fget, value.fset, value.fdel) if isinstance(f, types.FunctionType))
        return ()

    def _failed(self, what, error):
        self.failures.append(f"{what}: {type(error).__name__}: {error}")

    def restore(self, full=True):
        graveyard = self.graveyard
        # The builtins first, with references taken at import: a learner may have rebound
        # the very builtins the checks below would use.
        failed = self._failed
        if not self.builtins.unchanged():
            self.builtins.put_back(graveyard, failed)
        if not self.modules_table.unchanged():
            self.modules_table.put_back(graveyard, failed)
        if not _all(_map(_is, _map(_type, self.module_objects), self.kinds)):
            for module, kind in zip(self.module_objects, self.kinds):
                if type(module) is not kind:
                    try:
                        module.__class__ = kind
                    except Exception as error:
                        failed(f"module {module.__name__}", error)
        for group in self.parts if full else (self.critical,):
            group.put_back(graveyard, failed)
        for live, saved in (
            (sys.meta_path, self.meta_path),
            (sys.path, self.path),
            (sys.path_hooks, self.path_hooks),
            (_GC_CALLBACKS, self.gc_callbacks),
        ):
            if live != saved or any(a is not b for a, b in zip(live, saved)):
                self.graveyard.extend(live)
                live[:] = saved
        if sys.path_importer_cache != self.importer_cache:
            self.graveyard.append(dict(sys.path_importer_cache))
            sys.path_importer_cache.clear()
            sys.path_importer_cache.update(self.importer_cache)
        _settrace(None)
        _setprofile(None)
        if _MON is not None:
            for tool in range(6):
                if tool != _GUARD_TOOL and _MON.get_tool(tool) is not None:
                    try:
                        _MON.set_events(tool, 0)
                        _MON.free_tool_id(tool)
                    except Exception:
                        pass
        if _getrecursionlimit() != self.recursion_limit:
            _setrecursionlimit(self.recursion_limit)

    def adopt(self, namespaces, classes):
        """Takes what these module namespaces and classes hold now as what to put back.

        Entries may be shared with the snapshot this one was made from, so changed
        entries are copied, never altered.
        """
        spaces = set(_map(id, namespaces))
        owners = set(_map(id, classes))

        def renewed(entry):
            mine = id(entry.namespace.live) in spaces
            if not mine and not any(id(c.owner) in owners for c in entry.classes):
                return entry
            copy = _ModuleEntry.__new__(_ModuleEntry)
            copy.module, copy.kind, copy.functions = entry.module, entry.kind, entry.functions
            copy.namespace = _Namespace(entry.namespace.live) if mine else entry.namespace
            copy.classes = _tuple(
                _Namespace(c.owner.__dict__, c.owner) if id(c.owner) in owners else c for c in entry.classes
            )
            return copy

        self.by_name = {name: renewed(entry) for name, entry in self.by_name.items()}
        self._group(self.parts)
