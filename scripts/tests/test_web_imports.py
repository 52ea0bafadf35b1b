"""The page's files import each other in one direction only: no cycle runs through the imports
that stay in the built page nor through those of types alone (which vanish when it is built),
and the modules that stand alone import no other module of web/."""
import re
from pathlib import Path

from test_native_layers import cycle

WEB = Path(__file__).resolve().parents[2] / "web"
SKIPPED = {"node_modules", "dist", "public"}
SUFFIXES = (".ts", ".tsx", ".mjs", ".js")
# A static import or re-export with its specifier: `import x from './a'`, `export * from './b'`,
# `import './c'`; group 1 is what stands between the keyword and `from`, group 2 the specifier.
STATIC = re.compile(r"^\s*(?:import|export)\b([^'\";]*?)(?:\bfrom\s*)?['\"]([^'\"]+)['\"]", re.M | re.S)


def source_files():
    for path in WEB.rglob("*"):
        rel = path.relative_to(WEB).parts
        if path.suffix in SUFFIXES and not path.name.endswith(".d.ts") and not SKIPPED & set(rel):
            yield path


def types_only(clause):
    """Whether an import brings in types alone (`import type`, or every name marked `type`)."""
    clause = clause.strip()
    if clause.startswith("type ") or clause.startswith("type{"):
        return True
    names = re.search(r"\{([^}]*)\}", clause)
    if not names or re.sub(r"\{[^}]*\}", "", clause).strip(" ,"):
        return False
    items = [n.strip() for n in names.group(1).split(",") if n.strip()]
    return bool(items) and all(n.startswith("type ") for n in items)


def resolve(importer, specifier):
    base = (importer.parent / specifier).resolve()
    stem = base.with_suffix("") if base.suffix == ".js" else base
    for candidate in (base, *(stem.with_suffix(s) for s in SUFFIXES), base / "index.ts", base / "index.tsx"):
        if candidate.is_file():
            return candidate
    return None


def file_graph(with_types=False):
    """Each file to the files it imports for use at run time (and for its types, when asked)."""
    graph = {}
    for path in source_files():
        used = set()
        for clause, specifier in STATIC.findall(path.read_text(errors="replace")):
            if specifier.startswith(".") and (with_types or not types_only(clause)):
                target = resolve(path, specifier.split("?")[0])
                if target is not None and WEB in target.parents:
                    used.add(str(target.relative_to(WEB)))
        graph[str(path.relative_to(WEB))] = used
    return graph


def test_type_imports_are_told_apart():
    assert types_only("type { A, B } ")
    assert types_only("{ type A, type B } ")
    assert not types_only("{ type A, b } ")
    assert not types_only("a, { type B } ")
    assert not types_only("* as x ")


def test_web_files_form_no_cycle():
    graph = file_graph()
    assert "shell/boot.ts" in graph and graph["shell/boot.ts"]  # the graph was read
    found = cycle(graph)
    assert found is None, " -> ".join(found)


def test_web_files_form_no_cycle_through_their_types():
    # A module whose types come from a file that imports it builds, but the two can only be
    # read, moved or split together.
    found = cycle(file_graph(with_types=True))
    assert found is None, " -> ".join(found)


def test_standalone_modules_import_no_other_module():
    for module in ("i18n", "editorial"):
        for importer, used in file_graph().items():
            if importer.startswith(module + "/"):
                outside = sorted(u for u in used if not u.startswith(module + "/"))
                assert not outside, f"{importer} imports {outside}"
