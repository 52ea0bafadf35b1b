// The runtime client over worker doubles and fake timers: queues, stops, budgets, the spare.
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { createPythonRuntime, PythonRuntimeError, type PythonRuntime } from './python-runtime';
import { secondsText } from './profile';
import { FakeHost, outcome, pythonLike, type Script } from './testing/fake-workers';
import type { FromWorker, ToWorker } from './worker-messages';

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
});
afterEach(() => {
  vi.useRealTimers();
});

const settle = (ms: number) => vi.advanceTimersByTimeAsync(ms);

/** Starts a promise and lets fake time run until it settles (or `ms` pass). */
async function within<T>(promise: Promise<T>, ms: number): Promise<T> {
  let done = false;
  promise.then(
    () => (done = true),
    () => (done = true),
  );
  for (let t = 0; t < ms && !done; t += 10) await settle(10);
  if (!done) throw new Error(`still pending after ${ms} ms`);
  return promise;
}

test.each([
  [10000, '10 s'],
  [500, '0.5 s'],
  [1250, '1.25 s'],
  [1, '0.001 s'],
  [1234.5678, '1.235 s'],
  [60000, '60 s'],
  [0, '0 s'],
])('seconds text of %d ms is %s', (ms, text) => {
  expect(secondsText(ms)).toBe(text);
});

describe('cells', () => {
  test('three cells queued behind a long one return stopped without reaching the worker', async () => {
    const host = new FakeHost(pythonLike());
    const runtime = createPythonRuntime(host, { prewarm: false });
    const first = await within(runtime.runCell('x = 1'), 2000);
    expect(first).toMatchObject({ status: 'ok', stdout: 'x = 1\n' });
    const long = runtime.runCell('loop');
    const queued = [runtime.runCell('a'), runtime.runCell('b'), runtime.runCell('c')];
    await settle(100);
    const stop = runtime.stop();
    const result = await within(stop, 5000);
    expect(result).toEqual({ path: 'terminate', restoredCells: 1 });
    expect(await long).toMatchObject({ status: 'stopped' });
    for (const cell of queued) expect(await cell).toEqual({ status: 'stopped', stdout: '', stderr: '', durationMs: 0 });
    const [old, fresh] = host.workers;
    expect(old.terminated).toBe(true);
    expect(old.runs()).toEqual(['x = 1', 'loop']);
    expect(fresh.runs()).toEqual(['x = 1']);
    // The replayed session carries on, with the same seed.
    expect(await within(runtime.runCell('d'), 1000)).toMatchObject({ status: 'ok' });
    expect((fresh.posted[0] as { seed: number }).seed).toBe((old.posted[0] as { seed: number }).seed);
  });

  test('stop with nothing running is idle; during a replay it gives the replay', async () => {
    const host = new FakeHost(pythonLike());
    const runtime = createPythonRuntime(host, { prewarm: false });
    expect(await runtime.stop()).toEqual({ path: 'idle' });
    await within(runtime.runCell('x = 1'), 2000);
    const looping = runtime.runCell('loop');
    await settle(10);
    const stopping = runtime.stop();
    await settle(10);
    const during = runtime.stop();
    expect(await within(during, 3000)).toEqual({ path: 'terminate', restoredCells: 1 });
    expect(await stopping).toEqual({ path: 'terminate', restoredCells: 1 });
    expect(await looping).toMatchObject({ status: 'stopped' });
  });

  test('a cell that runs past its limit times out with the Timeout text, and the session is rebuilt', async () => {
    const host = new FakeHost(pythonLike());
    const runtime = createPythonRuntime(host, { prewarm: false });
    await within(runtime.runCell('x = 1'), 2000);
    await within(runtime.runCell('fail'), 2000);
    const started = performance.now();
    const timedOut = await within(runtime.runCell('loop'), 12000);
    expect(performance.now() - started).toBeGreaterThanOrEqual(10000);
    expect(performance.now() - started).toBeLessThan(10100);
    expect(timedOut.status).toBe('timeout');
    expect(timedOut.error).toEqual({
      type: 'Timeout',
      message: 'The code was still running after 10 s, so it was stopped. Look for a loop that never ends.',
      traceback: 'The code was still running after 10 s, so it was stopped. Look for a loop that never ends.',
    });
    await within(runtime.runCell('y = 2'), 3000);
    // Only the cell that ended "ok" was replayed; the failing one was not.
    expect(host.workers[1].runs()).toEqual(['x = 1', 'y = 2']);
  });

  test('a replayed cell that now fails or times out gives restoreFailed and the history keeps the cells before it', async () => {
    for (const [later, status] of [
      ['fail', 'error'],
      ['loop', 'timeout'],
    ] as const) {
      let replaying = false;
      const base = pythonLike();
      const script: Script = (message, worker) =>
        replaying && message.type === 'run' && message.code === 'flaky'
          ? base({ ...message, code: later }, worker)
          : base(message, worker);
      const host = new FakeHost(script);
      const runtime = createPythonRuntime(host, { prewarm: false });
      await within(runtime.runCell('a'), 2000);
      await within(runtime.runCell('flaky', { timeoutMs: 2000 }), 2000);
      await within(runtime.runCell('c'), 2000);
      const looping = runtime.runCell('loop');
      await settle(10);
      replaying = true;
      const result = await within(runtime.stop(), 8000);
      expect(result).toEqual({ path: 'terminate', restoredCells: 1, restoreFailed: { index: 1, status } });
      expect(await looping).toMatchObject({ status: 'stopped' });
      replaying = false;
      const looping2 = runtime.runCell('loop');
      await settle(1200);
      expect(await within(runtime.stop(), 5000)).toEqual({ path: 'terminate', restoredCells: 1 });
      await looping2;
      runtime.dispose();
    }
  });

  test('with shared memory, a stop interrupts: the session and its variables survive', async () => {
    let buffer: Int32Array | null = null;
    const base = pythonLike();
    const script: Script = (message, worker) => {
      if (message.type === 'boot') buffer = new Int32Array(message.interruptBuffer!);
      if (message.type === 'run' && message.code === 'loop') {
        const poll = () => {
          if (Atomics.load(buffer!, 0) === 2)
            worker.send({
              type: 'ran',
              id: message.id,
              outcome: outcome({
                status: 'interrupted',
                stdout: 'partial\n',
                error: { type: 'KeyboardInterrupt', message: '', traceback: 'KeyboardInterrupt' },
              }),
            });
          else setTimeout(poll, 5);
        };
        poll();
        return 'hang';
      }
      return base(message, worker);
    };
    const host = new FakeHost(script, true);
    const runtime = createPythonRuntime(host, { prewarm: false });
    expect(runtime.interruptible).toBe(true);
    await within(runtime.runCell('x = 1'), 2000);
    const looping = runtime.runCell('loop');
    await settle(50);
    expect(await within(runtime.stop(), 1000)).toEqual({ path: 'interrupt' });
    expect(await looping).toEqual({ status: 'stopped', stdout: 'partial\n', stderr: '', durationMs: 1 });
    expect(host.workers).toHaveLength(1);
    const never = createPythonRuntime(new FakeHost(script, true), { interrupt: 'never' });
    expect(never.interruptible).toBe(false);
  });

  test('a worker that dies during a cell gives a RuntimeCrash outcome and a replayed session', async () => {
    const host = new FakeHost(pythonLike());
    const runtime = createPythonRuntime(host, { prewarm: false });
    await within(runtime.runCell('x = 1'), 2000);
    const running = runtime.runCell('loop');
    await settle(10);
    host.workers[0].die('out of memory');
    expect(await running).toMatchObject({
      status: 'error',
      error: { type: 'RuntimeCrash', message: 'The Python runtime stopped while running this cell (out of memory).' },
    });
    await within(runtime.runCell('y'), 3000);
    expect(host.workers[1].runs()).toEqual(['x = 1', 'y']);
  });
});

describe('booting', () => {
  test.each([
    [
      'another version',
      [[10, { type: 'ready', pyodide: '314.0.8', python: '3.14.2', bootMs: 5 }]],
      'Pyodide 314.0.8 booted; python@2026.1 needs 314.0.7',
    ],
    ['a failed boot', [[10, { type: 'boot-failed', message: 'no wasm' }]], 'Python could not start: no wasm'],
    ['no answer', [], 'Python could not start: it did not finish starting within 60 s'],
  ] as const)('%s rejects the boot and ends the worker', async (_, answers, message) => {
    const host = new FakeHost((m) => (m.type === 'boot' ? (answers as unknown as [number, FromWorker][]) : 'hang'));
    const runtime = createPythonRuntime(host, { prewarm: false });
    const boot = runtime.boot();
    await expect(within(boot, 61000)).rejects.toThrow(new PythonRuntimeError(message));
    expect(host.workers[0].terminated).toBe(true);
  });

  test('boot starts a spare grading worker; booting messages carry what each role needs', async () => {
    const host = new FakeHost(pythonLike());
    const runtime = createPythonRuntime(host, { data: { 'a.csv': new Uint8Array([49]) }, sessionSeed: 99 });
    expect(await within(runtime.boot(), 2000)).toEqual({ pyodide: '314.0.7', python: '3.14.2', bootMs: 1000 });
    expect(host.workers.map((w) => w.role)).toEqual(['session', 'grading']);
    const [session, grading] = host.workers.map((w) => w.posted[0]) as ToWorker[];
    expect(session).toEqual({
      type: 'boot',
      role: 'session',
      pyodide: '314.0.7',
      outputBytes: 1000000,
      traceEvents: 100000,
      indexURL: '/pyodide/',
      data: { 'a.csv': new Uint8Array([49]) },
      seed: 99,
    });
    expect(grading).not.toHaveProperty('seed');
    expect(grading).not.toHaveProperty('interruptBuffer');
  });
});

describe('grading', () => {
  const request = { source: 's', grader: { file: 'g.py', function: 'grade', source: 'g' }, seed: 1 };
  const gradeScript =
    (after: (id: number) => readonly (readonly [number, FromWorker])[] | 'hang'): Script =>
    (message) =>
      message.type === 'boot'
        ? pythonLike(1000)(message, null as never)
        : message.type === 'grade'
          ? after(message.id)
          : 'hang';

  test.each([-1, 1.5, 2 ** 53, Number.NaN])('seed %d is refused before any worker is touched', async (seed) => {
    const host = new FakeHost(pythonLike());
    const runtime = createPythonRuntime(host);
    await expect(runtime.grade({ ...request, seed })).rejects.toThrow(
      new PythonRuntimeError(`grade: the seed must be a non-negative integer, not ${seed}`),
    );
    expect(host.workers).toHaveLength(0);
  });

  test('a looping submission times out after its learner budget; grader time is not charged to it', async () => {
    const host = new FakeHost(
      gradeScript((id) => [
        [0, { type: 'phase', id, phase: 'prepare' }],
        [3000, { type: 'phase', id, phase: 'learner' }],
        [3100, { type: 'output', id, stream: 'stdout', text: 'going\n' }],
      ]),
    );
    const runtime = createPythonRuntime(host);
    await within(runtime.boot(), 2000);
    await settle(1000);
    const spare = host.workers[1];
    const started = performance.now();
    const result = await within(runtime.grade(request), 20000);
    expect(performance.now() - started).toBeGreaterThanOrEqual(13000);
    expect(performance.now() - started).toBeLessThan(13100);
    expect(result).toEqual({
      verdict: {
        part: 'code',
        status: 'timeout',
        message: 'The code was still running after 10 s, so it was stopped. Look for a loop that never ends.',
      },
      stdout: 'going\n',
      stderr: '',
      durationMs: 10000,
    });
    expect(spare.posted[1]).toMatchObject({ type: 'grade' });
    expect(spare.terminated).toBe(true);
    expect(host.live('grading')).toHaveLength(1);
    expect(host.live('grading')[0]).not.toBe(spare);
  });

  test('a looping grader fails after its budget, with the learner code it called charged to the learner', async () => {
    const run = outcome({ stdout: 'ran\n' });
    const host = new FakeHost(
      gradeScript((id) => [
        [0, { type: 'phase', id, phase: 'prepare' }],
        [1000, { type: 'phase', id, phase: 'learner' }],
        [1500, { type: 'phase', id, phase: 'grader', run }],
        [2500, { type: 'learner', id, inside: true }],
        [2600, { type: 'output', id, stream: 'stdout', text: 'called\n', calls: true, truncated: false }],
        [8500, { type: 'learner', id, inside: false }],
      ]),
    );
    const runtime = createPythonRuntime(host, { prewarm: false });
    const started = performance.now();
    const result = await within(runtime.grade({ ...request, timeoutMs: 20000 }), 30000);
    // After the 1 s boot: grader time is 1 s preparing + 1 s before the call + 3 s after it; the 6 s
    // inside the call and the 0.5 s run are the learner's.
    expect(performance.now() - started - 1000).toBeGreaterThanOrEqual(11500);
    expect(performance.now() - started - 1000).toBeLessThan(11600);
    expect(result).toEqual({
      verdict: {
        part: 'code',
        status: 'grader-error',
        code: 'grader-crashed',
        message: 'The grader ran for more than 5 s and was stopped.',
      },
      stdout: 'ran\n',
      stderr: '',
      durationMs: 1,
      calls: { stdout: 'called\n', stderr: '', outputTruncated: false },
    });
  });

  test.each([
    [
      'learner',
      'error',
      'The Python runtime stopped while running the code (gone). Code that uses a great deal of memory can cause this.',
    ],
    ['grader', 'grader-error', "The grader's worker stopped: gone"],
  ] as const)('a worker that dies in the %s phase gives a verdict, not a rejection', async (phase, status, message) => {
    const host = new FakeHost(
      gradeScript((id) => [[0, { type: 'phase', id, phase, ...(phase === 'grader' ? { run: outcome() } : {}) }]]),
    );
    const runtime = createPythonRuntime(host, { prewarm: false });
    const grading = runtime.grade(request);
    await settle(1100);
    host.workers[0].die('gone');
    expect((await within(grading, 100)).verdict).toMatchObject({ status, message });
  });

  test('the spare is taken at once: two grades at the same time never share a worker', async () => {
    const host = new FakeHost(
      gradeScript((id) => [[100, { type: 'graded', id, verdict: { part: 'code', status: 'pass' } }]]),
    );
    const runtime = createPythonRuntime(host);
    await within(runtime.boot(), 2000);
    const both = Promise.all([runtime.grade(request), runtime.grade(request)]);
    const results = await within(both, 5000);
    expect(results.map((r) => r.verdict.status)).toEqual(['pass', 'pass']);
    const graded = host.workers.filter((w) => w.posted.some((m) => m.type === 'grade'));
    expect(graded).toHaveLength(2);
    expect(graded.every((w) => w.posted.filter((m) => m.type === 'grade').length === 1 && w.terminated)).toBe(true);
    await settle(1100);
    expect(host.live('grading')).toHaveLength(1);
  });
});

describe('models and disposal', () => {
  test('a model past its limit resolves with the model timeout, and the next call gets a new model worker', async () => {
    const host = new FakeHost((m) =>
      m.type === 'boot'
        ? [[500, { type: 'ready', pyodide: '314.0.7', python: '3.14.2', bootMs: 500 }]]
        : m.type === 'model' && m.function === 'slow'
          ? [[11000, { type: 'modelled', id: m.id, result: { status: 'ok', values: {} } }]]
          : m.type === 'model'
            ? [[5, { type: 'modelled', id: m.id, result: { status: 'ok', values: { y: 2 } } }]]
            : 'hang',
    );
    const runtime = createPythonRuntime(host, { prewarm: false });
    const slow = await within(
      runtime.runModel({ model: { file: 'm.py', function: 'slow', source: '' }, args: {} }),
      12000,
    );
    expect(slow).toEqual({
      status: 'error',
      message:
        'The model m.py::slow ran for more than 10 s and was stopped. Make it faster: the explore waits for it after every change.',
    });
    const quick = await within(
      runtime.runModel({ model: { file: 'm.py', function: 'f', source: '' }, args: { x: 1 } }),
      2000,
    );
    expect(quick).toEqual({ status: 'ok', values: { y: 2 } });
    expect(host.workers.map((w) => [w.role, w.terminated])).toEqual([
      ['model', true],
      ['model', false],
    ]);
  });

  test('after dispose every worker is ended and operations are refused', async () => {
    const host = new FakeHost(pythonLike());
    const runtime: PythonRuntime = createPythonRuntime(host);
    await within(runtime.boot(), 3000);
    const modelling = runtime.runModel({ model: { file: 'm.py', function: 'f', source: '' }, args: {} });
    const running = runtime.runCell('loop');
    await settle(1100);
    runtime.dispose();
    expect(await running).toMatchObject({ status: 'stopped' });
    expect(await modelling).toEqual({
      status: 'error',
      message: 'The Python worker stopped while the model ran (terminated).',
    });
    await settle(10);
    expect(host.workers.every((w) => w.terminated)).toBe(true);
    const refused = new PythonRuntimeError('the Python runtime was disposed');
    await expect(runtime.runCell('x')).rejects.toThrow(refused);
    await expect(runtime.grade({ ...request(), seed: 0 })).rejects.toThrow(refused);
    await expect(runtime.runModel({ model: { file: 'm.py', function: 'f', source: '' }, args: {} })).rejects.toThrow(
      refused,
    );
    function request() {
      return { source: '', grader: { file: 'g.py', function: 'g', source: '' } };
    }
  });
});
