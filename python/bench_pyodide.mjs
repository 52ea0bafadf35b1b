// Times what a grading worker spends: booting Pyodide with the library (load, write
// /fenn/lib, import the engine, set up the grading role), and one grade of a small
// grader (prepare, run the submission, finish). Each round is a fresh interpreter,
// as each submission gets a fresh grading worker.
// Usage: node python/bench_pyodide.mjs [rounds]
import { bootInterpreter } from "./harness/boot.mjs";

const rounds = Number(process.argv[2] ?? 5);
const GRADER = `
from fenn.grade import Verdict

def grader(sub, seed):
    mean = sub.function("mean")
    rng = sub.rng(seed)
    for _ in range(20):
        xs = [rng.randint(-50, 50) for _ in range(rng.randint(1, 10))]
        if abs(mean(xs) - sum(xs) / len(xs)) > 1e-9:
            return Verdict.fail("wrong-mean", "Check the division.", observed=xs)
    return Verdict.ok()
`;
const SOURCE = "def mean(xs):\n    return sum(xs) / len(xs)\n";

const boots = [];
const grades = [];
for (let i = 0; i < rounds; i++) {
  const started = performance.now();
  const { pyodide } = await bootInterpreter();
  const engine = pyodide.pyimport("_fenn_runtime");
  const sent = [];
  engine.setup(1000000, 100000, "grading", (stream, text) => sent.push([stream, text]), 0);
  const booted = performance.now();
  const notices = [];
  const prepared = engine.grade_prepare("graders/mean.py", GRADER, "grader", 12345);
  if (prepared) throw new Error(prepared);
  const run = JSON.parse(engine.grade_run(SOURCE, 12345));
  if (run.status !== "ok") throw new Error(JSON.stringify(run));
  const result = JSON.parse(engine.grade_finish(12345, (inside) => notices.push(inside), "{}"));
  const finished = performance.now();
  if (result.verdict.status !== "pass") throw new Error(JSON.stringify(result));
  if (notices.length !== 40) throw new Error(`expected 20 learner calls, saw ${notices.length / 2}`);
  boots.push(booted - started);
  grades.push(finished - booted);
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
console.log(`rounds: ${rounds}`);
console.log(`boot (Pyodide + library + grading setup): median ${median(boots).toFixed(0)} ms, ` +
            `min ${Math.min(...boots).toFixed(0)} ms`);
console.log(`grade (prepare + run + finish, 20 learner calls): median ${median(grades).toFixed(1)} ms, ` +
            `min ${Math.min(...grades).toFixed(1)} ms`);
