"""The clock rule: graders get no clock and no system randomness, only the seeded generator; the
stubs call through while learner code runs.
"""

import os
import random
import time
import types

from .refs import _MISSING, _MODULES, _len


class GraderClockError(RuntimeError):
    """A grader read the clock or the system's randomness."""


def _clock_message(name):
    return (
        f"{name}() is not available to graders: a verdict may depend only on the submission and the "
        "seed (SPEC 7.6), so graders have no clock and no randomness except the seeded generator. "
        "Use sub.rng(seed) for random values."
    )


class _ClockRule:
    """Stubs for the clock and the system's randomness; they call through only while free."""

    _TIME = (
        "time",
        "time_ns",
        "monotonic",
        "monotonic_ns",
        "perf_counter",
        "perf_counter_ns",
        "process_time",
        "process_time_ns",
        "thread_time",
        "thread_time_ns",
        "clock_gettime",
        "clock_gettime_ns",
        "localtime",
        "gmtime",
        "ctime",
        "asctime",
        "strftime",
    )
    _OS = ("urandom", "getrandom")
    _PURE_WITH_ARGS = {"localtime": 1, "gmtime": 1, "ctime": 1, "asctime": 1, "strftime": 2}

    def __init__(self):
        self.free = [True]
        self.stubs = {}  # id(real) -> (real, stub)
        self.installed = []  # (namespace, key, real)
        self.places = []  # (namespace, key, real, stub)
        self.searched = set()
        for module, names in ((time, self._TIME), (os, self._OS)):
            for name in names:
                real = getattr(module, name, None)
                if real is not None:
                    self.stubs[id(real)] = (real, self._stub(f"{module.__name__}.{name}", real, name))
        import datetime

        self.datetime = datetime
        for cls_name in ("date", "datetime"):
            real = getattr(datetime, cls_name)
            self.stubs[id(real)] = (real, self._replacement(cls_name, real))
        self.random_class = random.Random
        self.real_seed = random.Random.__dict__["seed"]
        self.hidden = random._inst
        free = self.free
        real_seed = self.real_seed

        def seed(self, a=None, version=2):
            if a is None and not free[0]:
                raise GraderClockError(_clock_message("random.seed with no value, or Random"))
            return real_seed(self, a, version)

        seed.__qualname__ = "Random.seed"
        self.stub_seed = seed
        self.bound_real_seed = random.__dict__.get("seed")
        self.bound_stub_seed = types.MethodType(seed, self.hidden)

    def _stub(self, label, real, name):
        free = self.free
        pure = self._PURE_WITH_ARGS.get(name)

        def stub(*args, **kwargs):
            if free[0] or (pure is not None and _len(args) >= pure):
                return real(*args, **kwargs)
            raise GraderClockError(_clock_message(label))

        stub.__name__ = name
        stub.__qualname__ = name
        return stub

    def _replacement(self, cls_name, real):
        free = self.free

        class _Meta(type):
            def __instancecheck__(cls, instance):
                if cls is replacement:
                    return isinstance(instance, real)
                return type.__instancecheck__(cls, instance)

            def __subclasscheck__(cls, subclass):
                if cls is replacement:
                    return issubclass(subclass, real)
                return type.__subclasscheck__(cls, subclass)

        def guarded(method):
            def call(cls, *args, **kwargs):
                if not free[0]:
                    raise GraderClockError(_clock_message(f"datetime.{cls_name}.{method}"))
                if cls is replacement:
                    return getattr(real, method)(*args, **kwargs)
                return getattr(super(replacement, cls), method)(*args, **kwargs)

            call.__name__ = method
            return classmethod(call)

        def __new__(cls, *args, **kwargs):
            if cls is replacement:
                return real(*args, **kwargs)
            return real.__new__(cls, *args, **kwargs)

        namespace = {"__new__": __new__, "__module__": "datetime", "__qualname__": cls_name}
        for method in ("now", "today", "utcnow"):
            if hasattr(real, method):
                namespace[method] = guarded(method)
        replacement = _Meta(cls_name, (real,), namespace)
        return replacement

    def _replace_in(self, namespace, record):
        for key, value in list(namespace.items()):
            entry = self.stubs.get(id(value))
            if entry is not None and entry[0] is value:
                namespace[key] = entry[1]
                if record is not None:
                    record.append((namespace, key, value))

    def remember_places(self):
        """Notes where the real functions live now, so installing need not search every module again."""
        self.places = []
        self.searched = set()
        for module in list(_MODULES.values()):
            if isinstance(module, types.ModuleType):
                namespace = module.__dict__
                self.searched.add(id(namespace))
                for key, value in list(namespace.items()):
                    entry = self.stubs.get(id(value))
                    if entry is not None and entry[0] is value:
                        self.places.append((namespace, key, value, entry[1]))

    def touched(self):
        """The module namespaces that installing the stubs changes."""
        return [namespace for namespace, _key, _real, _stub in self.places]

    def _unsearched(self):
        return [
            module.__dict__
            for module in list(_MODULES.values())
            if isinstance(module, types.ModuleType) and id(module.__dict__) not in self.searched
        ]

    def install(self):
        # The remembered places cover every module there was then; a restore keeps those
        # as they were, so only modules that came later are searched.
        for namespace, key, real, stub in self.places:
            if namespace.get(key, _MISSING) is real:
                namespace[key] = stub
                self.installed.append((namespace, key, real))
        for namespace in self._unsearched():
            self._replace_in(namespace, self.installed)
        type.__setattr__(self.random_class, "seed", self.stub_seed)
        random_module = _MODULES.get("random")
        if random_module is not None:
            random_module.__dict__["seed"] = self.bound_stub_seed

    def uninstall(self):
        for namespace, key, real in self.installed:
            entry = self.stubs.get(id(real))
            if entry is not None and namespace.get(key) is entry[1]:
                namespace[key] = real
        self.installed = []
        type.__setattr__(self.random_class, "seed", self.real_seed)
        random_module = _MODULES.get("random")
        if random_module is not None and self.bound_real_seed is not None:
            random_module.__dict__["seed"] = self.bound_real_seed

    def block(self, snapshot, also=()):
        """Puts the stubs into the live modules and makes them, and `also`, what every restore puts back."""
        self.install()
        namespaces = [namespace for namespace, _key, _real in self.installed]
        namespaces.extend(also)
        random_module = _MODULES.get("random")
        if random_module is not None:
            namespaces.append(random_module.__dict__)
        self.installed = []
        snapshot.adopt(namespaces, (self.random_class,))
