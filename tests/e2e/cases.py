"""What the end-to-end scripts share: a registry of named cases, the failure a case raises, and
running one case on its environment with the line CTest's log shows."""
import shutil
import sys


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
