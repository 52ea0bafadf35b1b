// The run-only grader in the real runtime: Pyodide in Node threads with the grading library.
import { afterEach, expect, test } from 'vitest';
import { createPythonRuntime, type PythonRuntime } from '../../runtime/python-runtime';
import { nodeWorkerHost, REAL_PYTHON_TEST_MS } from '../../runtime/testing/node-workers';
import { runLearnerCode } from '.';

const runtimes: PythonRuntime[] = [];
afterEach(() => {
  for (const r of runtimes.splice(0)) r.dispose();
});

test('a passing program runs with its output, a failing one stops with its Python error read out', async () => {
  const python = createPythonRuntime(await nodeWorkerHost(), {
    limits: { submissionTimeoutMs: 1500, bootTimeoutMs: REAL_PYTHON_TEST_MS },
  });
  runtimes.push(python);
  const ok = await runLearnerCode(python, 'import turtle\nprint(sum(range(5)))\nturtle.forward(10)', 7);
  expect(ok).toMatchObject({ ran: true, run: { status: 'ok', stdout: '10\n' } });
  if (ok.ran) expect(ok.run.trace).toBeDefined();

  const failing = await runLearnerCode(python, 'x = 1\n\ndef f():\n    return x / 0\n\nf()\n', 7);
  expect(failing).toMatchObject({ ran: true, run: { status: 'error', error: { type: 'ZeroDivisionError' } } });
  if (failing.ran) expect(failing.run.error?.line).toBe(4);

  const looping = await runLearnerCode(python, 'while True: pass', 7, 1500);
  expect(looping).toMatchObject({ ran: true, run: { status: 'timeout', error: { type: 'TimeoutError' } } });
}, 600_000);
