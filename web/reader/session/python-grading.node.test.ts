// Code exercises graded by the real Python runtime (Node threads with the real Pyodide):
// the session's grader, seed and result handling against real verdicts.
import { afterAll, expect, test } from 'vitest';
import { MemoryStore } from '../../records/store';
import { createPythonRuntime, type PythonRuntime } from '../../runtime/python-runtime';
import { nodeWorkerHost, REAL_PYTHON_TEST_MS } from '../../runtime/testing/node-workers';
import { ReaderSession } from './reader-session';
import { bookArgs, TestClock } from './testing/book';

const GRADER = [
  'from fenn.grade import Verdict',
  '',
  'def check(sub, seed):',
  '    count = sub.function("count")',
  '    if count([1, 2, 3]) == 3:',
  '        return Verdict.ok("Counted every item.")',
  '    return Verdict.fail("wrong-count", "count([1, 2, 3]) should be 3")',
  '',
].join('\n');

const runtimes: PythonRuntime[] = [];
afterAll(() => {
  for (const r of runtimes.splice(0)) r.dispose();
});

test('a code exercise is graded, recorded and tried through the real runtime', async () => {
  const python = createPythonRuntime(await nodeWorkerHost(), {
    prewarm: false,
    limits: { bootTimeoutMs: REAL_PYTHON_TEST_MS },
  });
  runtimes.push(python);
  const store = new MemoryStore();
  const session = await ReaderSession.open({
    ...bookArgs(store, new TestClock(), { python }),
    graders: { 'graders/count.py': GRADER },
  });

  const miss = await session.submitCode('c1', 'def count(xs):\n    return 0\n');
  expect(miss).toMatchObject({
    recorded: true,
    status: 'fail',
    verdict: { part: 'code', status: 'fail', code: 'wrong-count', message: 'count([1, 2, 3]) should be 3' },
  });
  const pass = await session.submitCode('c1', 'def count(xs):\n    return len(xs)\n');
  expect(pass.verdict).toEqual({
    part: 'code',
    status: 'pass',
    message: 'Correct. Counted every item.',
    comment: 'Counted every item.',
  });
  expect((await store.listAttempts('book')).map((a) => a.status)).toEqual(['fail', 'pass']);

  const run = await session.runCode('c1', 'print(sum([1, 2, 3]))');
  expect(run).toMatchObject({ ran: true, run: { status: 'ok', stdout: '6\n' } });
  const broken = await session.runCode('c1', 'print(1 / 0)');
  expect(broken).toMatchObject({ ran: true, run: { status: 'error', error: { type: 'ZeroDivisionError' } } });
  expect(await store.listAttempts('book')).toHaveLength(2);
}, 600_000);
