"""The native modules include each other in one direction only: the folders of app/ form a
graph without cycles, read from the includes of their sources (tests and benchmarks aside)."""
import re
from pathlib import Path

APP = Path(__file__).resolve().parents[2] / "app"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/', re.M)


def folder_graph():
    graph = {}
    for source in APP.rglob("*"):
        if source.suffix not in (".h", ".cpp") or len(source.relative_to(APP).parts) < 2:
            continue
        parts = source.relative_to(APP).parts
        if "tests" in parts or "bench" in parts or "testing" in parts:
            continue
        module = parts[0]
        for used in INCLUDE.findall(source.read_text(errors="replace")):
            if used != module and (APP / used).is_dir():
                graph.setdefault(module, set()).add(used)
    return graph


def cycle(graph):
    """One cycle as a list of folders, or None."""
    state = {}

    def visit(node, path):
        state[node] = "open"
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                return path[path.index(nxt) :] + [nxt]
            if nxt not in state:
                found = visit(nxt, path + [nxt])
                if found:
                    return found
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node, [node])
            if found:
                return found
    return None


def test_the_finder_sees_a_cycle():
    assert cycle({"a": {"b"}, "b": {"c"}, "c": {"a"}}) == ["a", "b", "c", "a"]
    assert cycle({"a": {"b"}, "b": {"c"}}) is None


def test_native_modules_form_no_cycle():
    graph = folder_graph()
    assert "shell" in graph  # the graph was read
    assert cycle(graph) is None, " -> ".join(cycle(graph))


def test_base_uses_no_other_module():
    assert folder_graph().get("base", set()) == set()
