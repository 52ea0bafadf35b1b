// Times what a grading worker spends: booting Pyodide with the library (load, write
// /fenn/lib, import the engine, set up the grading role), the first grade of a small
// grader (prepare, run the submission, finish) and three more grades on the same
// worker. Each round is a fresh interpreter. The anchor is the same grader and
// submission run bare in a plain interpreter, which is what the clean room adds to.
// Usage: node python/bench_pyodide.mjs [rounds]
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { bootInterpreter, PYTHON_DIR } from "./harness/boot.mjs";

const rounds = Number(process.argv[2] ?? 5);
const GRADER = readFileSync(join(PYTHON_DIR, "bench_grader.py"), "utf8");
const SOURCE = "def mean(xs):\n    return sum(xs) / len(xs)\n";

/** One grade on a booted worker's engine: prepare, run, finish; its time in ms. */
function gradeOnce(engine) {
  const notices = [];
  const started = performance.now();
  const prepared = engine.grade_prepare("graders/mean.py", GRADER, "grader", 12345);
  if (prepared) throw new Error(prepared);
  const run = JSON.parse(engine.grade_run(SOURCE, 12345));
  if (run.status !== "ok") throw new Error(JSON.stringify(run));
  const result = JSON.parse(engine.grade_finish(12345, (inside) => notices.push(inside), "{}"));
  const took = performance.now() - started;
  if (result.verdict.status !== "pass") throw new Error(JSON.stringify(result));
  if (notices.length !== 40) throw new Error(`expected 20 learner calls, saw ${notices.length / 2}`);
  return took;
}

// The anchor: the same submission and grader run bare in a plain interpreter, with no
// clean room (no snapshot, no restores, no clock rule, no watching of learner calls).
const BARE = `
import time, types
from fenn.grade import Submission, run_grader
def bare(source, grader_source):
    started = time.perf_counter()
    main = types.ModuleType("__main__")
    exec(compile(source, "<submission>", "exec"), main.__dict__)
    module = types.ModuleType("__grader__")
    exec(compile(grader_source, "graders/mean.py", "exec"), module.__dict__)
    verdict = run_grader(module.grader, Submission(source, main.__dict__, stdout=""), 12345)
    assert verdict["status"] == "pass", verdict
    return (time.perf_counter() - started) * 1000
`;

const boots = [];
const firsts = [];
const laters = [];
const bares = [];
for (let i = 0; i < rounds; i++) {
  const started = performance.now();
  const { pyodide } = await bootInterpreter();
  const engine = pyodide.pyimport("_fenn_runtime");
  engine.setup(1000000, 100000, "grading", () => {}, 0);
  boots.push(performance.now() - started);
  firsts.push(gradeOnce(engine));
  for (let k = 0; k < 3; k++) laters.push(gradeOnce(engine));
}
const { pyodide: plain } = await bootInterpreter();
plain.runPython(BARE);
const bare = plain.globals.get("bare");
for (let k = 0; k < 4 * rounds; k++) bares.push(bare(SOURCE, GRADER));

const median = (xs) => {
  const sorted = [...xs].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const ms = (xs) => `median ${median(xs).toFixed(1)} ms (min ${Math.min(...xs).toFixed(1)}, max ${Math.max(...xs).toFixed(1)})`;
console.log(`rounds: ${rounds} fresh workers; Pyodide ${(await import("../web/node_modules/pyodide/package.json", { with: { type: "json" } })).default.version}`);
console.log(`boot (Pyodide + library + grading setup): ${ms(boots)}`);
console.log(`first grade of a worker (prepare + run + finish, 20 learner calls): ${ms(firsts)}`);
console.log(`grade after a grade on the same worker: ${ms(laters)}`);
console.log(`anchor, the same grader and submission run bare (no clean room): ${ms(bares)}`);
