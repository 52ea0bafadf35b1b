// The runtime client over real Python workers (Node threads with the real Pyodide): stops that
// interrupt and stops that rebuild the session, and a real grade.
import { afterEach, expect, test } from 'vitest';
import { createPythonRuntime, type PythonRuntime } from './python-runtime';
import { nodeWorkerHost, REAL_PYTHON_TEST_MS } from './testing/node-workers';

const runtimes: PythonRuntime[] = [];
afterEach(() => {
  for (const r of runtimes.splice(0)) r.dispose();
});
async function runtime(interrupt: 'auto' | 'never', interruptGraceMs?: number) {
  const host = await nodeWorkerHost();
  const limits = { bootTimeoutMs: REAL_PYTHON_TEST_MS, ...(interruptGraceMs ? { interruptGraceMs } : {}) };
  const made = createPythonRuntime(host, { interrupt, prewarm: false, limits });
  runtimes.push(made);
  return made;
}
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

test('with shared memory a stop interrupts the loop and keeps the variables', async () => {
  // A loaded machine can keep the worker's thread off a core for longer than the learner's
  // half-second grace; the grace is widened so the path taken is the one under test.
  const python = await runtime('auto', 30_000);
  expect(python.interruptible).toBe(true);
  expect(await python.runCell('x = 41')).toMatchObject({ status: 'ok' });
  const looping = python.runCell('print("looping")\nwhile True: pass');
  await sleep(300);
  // "interrupt" means the loop ended within the grace, on the same worker.
  expect(await python.stop()).toEqual({ path: 'interrupt' });
  const outcome = await looping;
  expect(outcome).toMatchObject({ status: 'stopped', stdout: 'looping\n' });
  expect(outcome.error).toBeUndefined();
  expect(await python.runCell('print(x + 1)')).toMatchObject({ status: 'ok', stdout: '42\n' });
}, 600_000);

test('without interrupting a stop replaces the worker and replays the cells that succeeded', async () => {
  const python = await runtime('never');
  expect(python.interruptible).toBe(false);
  const drawn = (await python.runCell('import random\nx = 41\nfirst = random.random()\nprint(first)')).stdout;
  expect(await python.runCell('raise ValueError("not replayed")')).toMatchObject({ status: 'error' });
  const looping = python.runCell('while True: pass');
  await sleep(300);
  expect(await python.stop()).toEqual({ path: 'terminate', restoredCells: 1 });
  expect(await looping).toMatchObject({ status: 'stopped' });
  // The replayed session has its variables, and its seed drew the same number again.
  expect(await python.runCell('print(first)')).toMatchObject({ status: 'ok', stdout: drawn });
  expect(await python.runCell('print(x + 1)')).toMatchObject({ stdout: '42\n' });
}, 600_000);

test('a replayed cell that fails this time gives restoreFailed and drops it from the history', async () => {
  const python = await runtime('never');
  await python.runCell('x = 41');
  const deadline = Date.now() / 1000 + 1;
  expect(
    await python.runCell(`import time\nif time.time() > ${deadline}: raise RuntimeError("too late")\ny = 1`),
  ).toMatchObject({ status: 'ok' });
  const looping = python.runCell('while True: pass');
  await sleep(1200);
  expect(await python.stop()).toEqual({
    path: 'terminate',
    restoredCells: 1,
    restoreFailed: { index: 1, status: 'error' },
  });
  await looping;
  expect(await python.runCell('print(x + 1, "y" in globals())')).toMatchObject({ stdout: '42 False\n' });
}, 600_000);

test('a real grade passes and a looping submission is cut at its learner budget', async () => {
  const host = await nodeWorkerHost();
  const python = createPythonRuntime(host, {
    limits: { submissionTimeoutMs: 1500, bootTimeoutMs: REAL_PYTHON_TEST_MS },
  });
  runtimes.push(python);
  const grader = {
    file: 'graders/mean.py',
    function: 'grade',
    source:
      'from fenn.grade import Verdict\ndef grade(sub, seed):\n    return Verdict.ok() if sub.function("mean")([1, 3]) == 2 else Verdict.fail("wrong", "no")\n',
  };
  const passed = await python.grade({
    source: 'def mean(xs):\n    print("mean")\n    return sum(xs) / len(xs)',
    grader,
    seed: 3,
  });
  expect(passed).toMatchObject({ verdict: { part: 'code', status: 'pass' }, calls: { stdout: 'mean\n' } });
  const looped = await python.grade({ source: 'while True: pass', grader, seed: 3 });
  expect(looped.verdict).toEqual({
    part: 'code',
    status: 'timeout',
    message: 'The code was still running after 1.5 s, so it was stopped. Look for a loop that never ends.',
  });
  // Learner time is counted from the learner phase, not from the spare's boot.
  // The timer and the clock that measures it round apart by a fraction of a millisecond.
  expect(looped.durationMs).toBeGreaterThanOrEqual(1490);
  expect(looped.durationMs).toBeLessThan(3000);
}, 600_000);
