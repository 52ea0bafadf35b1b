"""The submission a grader receives: the learner's code, what it left behind, and its drawing."""

import ast
import contextlib
import copy
import types

from .seeded import rng as _rng
from .trace import TurtleTrace, parse_trace
from .verdict import MissingFunction, MissingVariable, NeedsCapability

__all__ = ["Submission", "Drawing", "USES_VOCABULARY"]

USES_VOCABULARY = (
    "loop",
    "for",
    "while",
    "if",
    "def",
    "return",
    "lambda",
    "class",
    "comprehension",
    "try",
    "with",
    "break",
    "continue",
    "yield",
    "match",
    "recursion",
    "import:<module>",
    "call:<name>",
)

_COMPREHENSIONS = (ast.ListComp, ast.SetComp, ast.DictComp, ast.GeneratorExp)
_NODE_KINDS = {
    "loop": (ast.For, ast.AsyncFor, ast.While) + _COMPREHENSIONS,
    "for": (ast.For, ast.AsyncFor, ast.comprehension),
    "while": (ast.While,),
    "if": (ast.If, ast.IfExp),
    "def": (ast.FunctionDef, ast.AsyncFunctionDef),
    "return": (ast.Return,),
    "lambda": (ast.Lambda,),
    "class": (ast.ClassDef,),
    "comprehension": _COMPREHENSIONS,
    "try": (ast.Try,) + ((ast.TryStar,) if hasattr(ast, "TryStar") else ()),
    "with": (ast.With, ast.AsyncWith),
    "break": (ast.Break,),
    "continue": (ast.Continue,),
    "yield": (ast.Yield, ast.YieldFrom),
    "match": (ast.Match,),
}
_FUNCTIONS = (ast.FunctionDef, ast.AsyncFunctionDef)
_SCOPES = _FUNCTIONS + (ast.ClassDef,)


class Drawing:
    """What sub.drawing() captures: the events recorded inside its block."""

    def __init__(self):
        self.trace = TurtleTrace()

    def __repr__(self):
        return f"Drawing({self.trace!r})"


def _dotted_ok(text):
    return bool(text) and all(part.isidentifier() for part in text.split("."))


def _check_construct(c):
    if not isinstance(c, str):
        raise TypeError(f"uses(): construct names are strings, not {type(c).__name__}")
    if c in _NODE_KINDS or c == "recursion":
        return
    for prefix in ("import:", "call:"):
        if c.startswith(prefix) and _dotted_ok(c[len(prefix) :]):
            return
    raise ValueError(f"uses(): unknown construct {c!r}; known constructs are {', '.join(USES_VOCABULARY)}")


# -- reading the syntax tree -----------------------------------------------------


def _own_nodes(function):
    """The nodes of a function's own scope: its body, without nested function or class bodies
    (a nested definition itself, its decorators, defaults and bases are included; lambdas are)."""
    stack = list(reversed(function.body))
    while stack:
        node = stack.pop()
        yield node
        if isinstance(node, _FUNCTIONS):
            children = (
                list(node.decorator_list)
                + list(node.args.defaults)
                + [d for d in node.args.kw_defaults if d is not None]
            )
        elif isinstance(node, ast.ClassDef):
            children = list(node.decorator_list) + list(node.bases) + [k.value for k in node.keywords]
        elif isinstance(node, _COMPREHENSIONS):
            # Loops first, so loop variables are known before the element is read.
            gens = node.generators
            if isinstance(node, ast.DictComp):
                rest = [node.key, node.value]
            else:
                rest = [node.elt]
            children = list(gens) + rest
        else:
            children = list(ast.iter_child_nodes(node))
        stack.extend(reversed(children))


def _params(args):
    names = [a.arg for a in args.posonlyargs + args.args + args.kwonlyargs]
    if args.vararg:
        names.append(args.vararg.arg)
    if args.kwarg:
        names.append(args.kwarg.arg)
    return names


def _bound_locally(function, name, nodes):
    if name in _params(function.args):
        return False if _declared_outer(nodes, name) else True
    bound = False
    for node in nodes:
        if isinstance(node, ast.Name) and node.id == name and isinstance(node.ctx, (ast.Store, ast.Del)):
            bound = True
        elif isinstance(node, _SCOPES) and node.name == name:
            bound = True
        elif isinstance(node, (ast.Import, ast.ImportFrom)):
            for alias in node.names:
                if (alias.asname or alias.name.split(".")[0]) == name:
                    bound = True
        elif isinstance(node, ast.ExceptHandler) and node.name == name:
            bound = True
    return bound and not _declared_outer(nodes, name)


def _declared_outer(nodes, name):
    return any(isinstance(n, (ast.Global, ast.Nonlocal)) and name in n.names for n in nodes)


def _calls_bare(nodes, name):
    return any(isinstance(n, ast.Call) and isinstance(n.func, ast.Name) and n.func.id == name for n in nodes)


def _root_name(expr):
    while True:
        if isinstance(expr, (ast.Attribute, ast.Subscript)):
            expr = expr.value
        elif isinstance(expr, ast.Call):
            expr = expr.func
        elif isinstance(expr, ast.Name):
            return expr.id
        else:
            return None


def _target_names(target):
    return [n.id for n in ast.walk(target) if isinstance(n, ast.Name)]


def _is_staticmethod(function):
    return any(isinstance(d, ast.Name) and d.id == "staticmethod" for d in function.decorator_list)


def _calls_itself(function, is_method):
    nodes = list(_own_nodes(function))
    name = function.name
    if is_method:
        if _is_staticmethod(function):
            return False
        positional = function.args.posonlyargs + function.args.args
        if not positional:
            return False
        instances = {positional[0].arg}
        for node in nodes:
            if isinstance(node, (ast.For, ast.AsyncFor, ast.comprehension)):
                if _root_name(node.iter) in instances:
                    instances.update(_target_names(node.target))
        for node in nodes:
            if (
                isinstance(node, ast.Call)
                and isinstance(node.func, ast.Attribute)
                and node.func.attr == name
                and _root_name(node.func.value) in instances
            ):
                return True
        return False
    if _bound_locally(function, name, nodes):
        return False
    if _calls_bare(nodes, name):
        return True
    nested = {n.name: n for n in nodes if isinstance(n, _FUNCTIONS)}
    for inner_name, inner in nested.items():
        if not _calls_bare(nodes, inner_name):
            continue
        inner_nodes = list(_own_nodes(inner))
        if not _bound_locally(inner, name, inner_nodes) and _calls_bare(inner_nodes, name):
            return True
    return False


def _uses_recursion(tree):
    methods = set()
    for node in ast.walk(tree):
        if isinstance(node, ast.ClassDef):
            methods.update(id(s) for s in node.body if isinstance(s, _FUNCTIONS))
    for node in ast.walk(tree):
        if isinstance(node, _FUNCTIONS) and _calls_itself(node, id(node) in methods):
            return True
        if isinstance(node, (ast.Assign, ast.AnnAssign)) and isinstance(node.value, ast.Lambda):
            lam = node.value
            targets = node.targets if isinstance(node, ast.Assign) else [node.target]
            params = _params(lam.args)
            body = list(ast.walk(lam.body))
            for target in targets:
                if isinstance(target, ast.Name) and target.id not in params and _calls_bare(body, target.id):
                    return True
    return False


def _imported(tree):
    names = []
    for node in ast.walk(tree):
        if isinstance(node, ast.Import):
            names.extend(alias.name for alias in node.names)
        elif isinstance(node, ast.ImportFrom) and node.level == 0 and node.module:
            names.append(node.module)
            names.extend(f"{node.module}.{alias.name}" for alias in node.names if alias.name != "*")
    return names


def _callee(func):
    parts = []
    node = func
    while isinstance(node, ast.Attribute):
        parts.append(node.attr)
        node = node.value
    if isinstance(node, ast.Name):
        parts.append(node.id)
        return ".".join(reversed(parts))
    if isinstance(func, ast.Attribute):
        return func.attr
    return None


def _matches(tree, construct):
    if construct == "recursion":
        return _uses_recursion(tree)
    if construct.startswith("import:"):
        module = construct[len("import:") :]
        return any(m == module or m.startswith(module + ".") for m in _imported(tree))
    if construct.startswith("call:"):
        wanted = construct[len("call:") :]
        for node in ast.walk(tree):
            if isinstance(node, ast.Call):
                name = _callee(node.func)
                if name is None:
                    continue
                if name == wanted or ("." not in wanted and name.rsplit(".", 1)[-1] == wanted):
                    return True
        return False
    kinds = _NODE_KINDS[construct]
    for node in ast.walk(tree):
        if isinstance(node, kinds):
            return True
        if construct == "if" and isinstance(node, ast.comprehension) and node.ifs:
            return True
    return False


class Submission:
    """The learner's submission as the grader sees it, after the code ran."""

    def __init__(self, source, namespace=None, *, stdout="", trace=None, vars=None):
        self.source = source
        self.namespace = namespace if namespace is not None else {}
        self.stdout = stdout
        self.vars = types.MappingProxyType(copy.deepcopy(dict(vars)) if vars else {})
        self._trace_source = trace
        self._parsed_trace = None
        self._tree = None

    def __repr__(self):
        return f"<Submission of {len(self.source)} characters>"

    def function(self, name):
        value = self.namespace.get(name) if name in self.namespace else None
        if value is None or not callable(value):
            raise MissingFunction(name)
        return value

    def var(self, name):
        if name not in self.namespace:
            raise MissingVariable(name)
        return self.namespace[name]

    def _syntax_tree(self):
        if self._tree is None:
            self._tree = ast.parse(self.source)
        return self._tree

    def uses(self, *constructs):
        if not constructs:
            raise ValueError("uses() needs at least one construct, such as uses('for', 'while')")
        for c in constructs:
            _check_construct(c)
        tree = self._syntax_tree()
        return any(_matches(tree, c) for c in constructs)

    def turtle_trace(self, since=None):
        source = self._trace_source
        if source is None:
            trace = TurtleTrace()
        elif callable(source) and not isinstance(source, TurtleTrace):
            trace = parse_trace(source())
        else:
            if self._parsed_trace is None:
                self._parsed_trace = parse_trace(source)
            trace = self._parsed_trace
        if since is None:
            return trace
        if not isinstance(since, int) or isinstance(since, bool) or since < 0:
            raise ValueError(f"turtle_trace(since=...) takes a mark from trace_mark(), not {since!r}")
        return TurtleTrace(trace.events[since:], trace.truncated)

    def trace_mark(self):
        return len(self.turtle_trace().events)

    @contextlib.contextmanager
    def drawing(self):
        mark = self.trace_mark()
        captured = Drawing()
        try:
            yield captured
        finally:
            captured.trace = self.turtle_trace(since=mark)

    def figure(self):
        raise NeedsCapability("figure()", "python-sci", "matplotlib")

    def rng(self, seed):
        return _rng(seed)
