"""What the end-to-end scripts share: a registry of named cases, the failure a case raises, and
running one case on its environment with the line CTest's log shows."""
import shutil
import sys
from pathlib import Path


class Failure(Exception):
    """A check of a case that did not hold; its text says what was seen."""


def check(condition, message):
    """Fails the case with `message` unless `condition` holds."""
    if not condition:
        raise Failure(message)


class Cases(dict):
    """Case functions by name: `run_sample_book` registers as "run-sample-book"."""

    def case(self, fn):
        self[fn.__name__.replace("_", "-")] = fn
        return fn

    def run(self, name, env, work):
        """Runs one case, then closes its environment and removes its folder; answers the exit code."""
        try:
            self[name](env)
        except Failure as e:
            print(f"FAILED {name}: {e}", file=sys.stderr)
            return 1
        finally:
            env.close()
            shutil.rmtree(work, ignore_errors=True)
        print(f"passed {name}")
        return 0


def web_processes(pid):
    """The web processes the program with that pid started, oldest first: the first shows the
    window's page; a later one serves another window (a self-test opens the help window for a moment)."""
    found = []
    for task in Path(f"/proc/{pid}/task").glob("*"):
        try:
            children = [int(p) for p in (task / "children").read_text().split()]
        except OSError:
            continue
        for child in children:
            try:
                stat = Path(f"/proc/{child}/stat").read_text()
            except OSError:
                continue
            name, fields = stat[stat.find("(") + 1 : stat.rfind(")")], stat[stat.rfind(")") + 2 :].split()
            if name == "WebKitWebProces":
                found.append((int(fields[19]), child))
    return [child for _, child in sorted(found)]
