// The page's runtimes over module-worker doubles: states and attributes, waiting cells, the
// registry's counts, scratch holders and the runtimes a chapter needs.
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { wordsFor } from '../i18n/catalogues';
import { bookRuntimes, createCheckRuntime } from './book-runtimes';
import { createPageRuntime, type PageEnvironment } from './page-runtime';
import { runtimesNeeded } from './runtimes-needed';
import { AttributeRoot, FakeModuleWorker, pythonLike, type Script } from './testing/fake-workers';
import { createWorkerRegistry } from './worker-registry';
import * as client from './python-runtime';

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
});
afterEach(() => {
  vi.useRealTimers();
});
const settle = (ms: number) => vi.advanceTimersByTimeAsync(ms);
const words = () => wordsFor('en', 'adult');

function environment(script: Script, sharedMemory = false) {
  const root = new AttributeRoot();
  const registry = createWorkerRegistry(root as unknown as Element);
  const workers: FakeModuleWorker[] = [];
  const env: PageEnvironment = {
    root: root as unknown as Element,
    sharedMemory,
    indexURL: 'fennwold://localhost/pyodide/',
    createWorker: (role) => {
      const worker = new FakeModuleWorker(script);
      workers.push(worker);
      return registry.count(worker, role);
    },
    loadClient: async () => client,
  };
  return { env, root, workers, attr: (name: string) => root.getAttribute(name) };
}

describe('registry attributes through a grade', () => {
  test('the spare reads booting, then ready, then none while the only grading worker works', async () => {
    const script: Script = (m) =>
      m.type === 'grade'
        ? [[2000, { type: 'graded', id: m.id, verdict: { part: 'code', status: 'pass' } }]]
        : pythonLike(1000)(m, null as never);
    const { env, attr, workers } = environment(script);
    const runtime = createPageRuntime({ mirror: true, words }, env);
    expect(attr('data-python')).toBe('idle');
    expect(attr('data-python-stop')).toBe('terminate');
    const booted = runtime.boot();
    await settle(0);
    expect(attr('data-python')).toBe('booting');
    await settle(1000);
    expect(await booted).toEqual({ kind: 'ready', bootMs: 1000, version: 'Python 3.14.2 (Pyodide 314.0.7)' });
    expect(attr('data-python')).toBe('ready');
    expect([attr('data-python-workers'), attr('data-python-spare')]).toEqual(['2', 'booting']);
    await settle(1000);
    expect(attr('data-python-spare')).toBe('ready');
    const grading = runtime.grade({ source: '', grader: { file: 'g.py', function: 'g', source: '' }, seed: 0 });
    await settle(10);
    expect(attr('data-python-spare')).toBe('none');
    await settle(2000);
    expect((await grading).verdict.status).toBe('pass');
    expect([attr('data-python-workers'), attr('data-python-spare')]).toEqual(['2', 'booting']);
    await settle(1000);
    expect([attr('data-python-workers'), attr('data-python-workers-peak'), attr('data-python-spare')]).toEqual([
      '2',
      '2',
      'ready',
    ]);
    expect(workers.filter((w) => w.terminated)).toHaveLength(1);
    runtime.dispose();
    await settle(10);
    expect(attr('data-python-workers')).toBe('0');
    expect(attr('data-python')).toBe('idle');
  });

  test('a grading worker made for its role reads as a booting spare before its boot message is sent', () => {
    const { env, attr } = environment(pythonLike(1000));
    env.createWorker('session');
    expect(attr('data-python-spare')).toBe('none');
    env.createWorker('grading');
    expect(attr('data-python-spare')).toBe('booting');
  });

  test('a worker whose error event fires leaves the count', async () => {
    const { env, attr, workers } = environment(pythonLike(1000));
    env.createWorker();
    env.createWorker();
    expect(attr('data-python-workers')).toBe('2');
    workers[0].fail('boom');
    expect([attr('data-python-workers'), attr('data-python-workers-peak')]).toEqual(['1', '2']);
  });

  test('with shared memory the runtime says it interrupts', () => {
    const { env, attr } = environment(pythonLike(), true);
    const runtime = createPageRuntime({ mirror: true, words }, env);
    expect(runtime.interruptible).toBe(true);
    expect(attr('data-python-stop')).toBe('interrupt');
    expect(createPageRuntime({ words, interrupt: 'never' }, env).interruptible).toBe(false);
  });
});

describe('failed boots and waiting cells', () => {
  test('a failed boot shows failed with the error cut to 300 characters; cells say Python is unavailable and retry', async () => {
    let fail = true;
    const long = 'x'.repeat(400);
    const script: Script = (m) =>
      m.type === 'boot' && fail ? [[100, { type: 'boot-failed', message: long }]] : pythonLike(100)(m, null as never);
    const { env, attr } = environment(script);
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const runtime = createPageRuntime({ mirror: true, words, prewarm: false }, env);
    const outcome = runtime.runCell('print(1)');
    await settle(200);
    expect(await outcome).toEqual({
      status: 'error',
      stdout: '',
      stderr: '',
      durationMs: 0,
      error: {
        type: 'PythonUnavailable',
        message: words().t('code.pythonUnavailable'),
        traceback: words().t('code.pythonUnavailable'),
      },
    });
    expect(words().t('code.pythonUnavailable')).not.toBe('code.pythonUnavailable');
    expect(runtime.state()).toEqual({ kind: 'failed', error: `Python could not start: ${long}` });
    expect(attr('data-python')).toBe('failed');
    expect(attr('data-python-error')).toBe(`Python could not start: ${long}`.slice(0, 300));
    expect(warn).toHaveBeenCalledWith(`Fennwold: Python could not start: Python could not start: ${long}`);
    fail = false;
    const second = runtime.runCell('print(2)');
    await settle(300);
    expect(await second).toMatchObject({ status: 'ok', stdout: 'print(2)\n' });
    expect(attr('data-python')).toBe('ready');
    expect(attr('data-python-error')).toBeNull();
    warn.mockRestore();
  });

  test('stop while a cell waits for the boot returns it stopped, and it never runs', async () => {
    const { env, workers } = environment(pythonLike(1000));
    const runtime = createPageRuntime({ words, prewarm: false }, env);
    const waiting = runtime.runCell('print(1)');
    await settle(100);
    expect(await runtime.stop()).toEqual({ path: 'idle' });
    expect(await waiting).toEqual({ status: 'stopped', stdout: '', stderr: '', durationMs: 0 });
    await settle(2000);
    expect(workers.flatMap((w) => w.posted).filter((m) => m.type === 'run')).toEqual([]);
  });
});

describe('warming', () => {
  test('warming fetches the runtime files once per call, asks for the image to be ready and starts no worker; a failed fetch is left to the boot', async () => {
    const { env, workers, attr } = environment(pythonLike(1000));
    let preloads = 0;
    let prepared = 0;
    const runtime = createPageRuntime(
      { mirror: true, words },
      {
        ...env,
        preload: async () => {
          preloads++;
          if (preloads === 2) throw new Error('offline');
          return {};
        },
        memorySnapshots: {
          load: async () => {},
          prepare: async () => void prepared++,
          forBoot: async () => undefined,
          booted: () => {},
          settled: async () => {},
        },
      },
    );
    await runtime.warm();
    await runtime.warm();
    expect([preloads, prepared]).toEqual([2, 2]);
    expect(workers).toHaveLength(0);
    expect(attr('data-python')).toBe('idle');
  });
});

describe('a boot held back for its image', () => {
  test("is timed from when it goes: a wait for the image and the worker's own start may add up past the bound", async () => {
    const { env, attr } = environment(pythonLike(20_000));
    let finish!: (bytes: Uint8Array) => void;
    const made = new Promise<Uint8Array>((resolve) => (finish = resolve));
    const runtime = createPageRuntime(
      { mirror: true, words, prewarm: false },
      {
        ...env,
        memorySnapshots: {
          load: async () => {},
          prepare: async () => {},
          forBoot: () => made,
          booted: () => {},
          settled: async () => {},
        },
      },
    );
    const booted = runtime.boot();
    await settle(50_000);
    finish(new Uint8Array(8));
    await settle(15_000);
    expect(attr('data-python')).toBe('booting');
    await settle(5000);
    expect((await booted).kind).toBe('ready');
  });
});

describe('disposal during a boot', () => {
  test.each([
    ['while the client loads', 0],
    ['while the worker boots', 500],
  ])(
    'a runtime disposed %s leaves the root to the next runtime and no worker behind; it boots anew when asked',
    async (_when, after) => {
      const { env, attr, workers } = environment(pythonLike(1000));
      const runtime = createPageRuntime({ mirror: true, words }, env);
      const first = runtime.boot();
      await settle(after);
      runtime.dispose();
      // The next book's runtime has written its own state on the shared root meanwhile.
      env.root.setAttribute('data-python', 'booting');
      await settle(3000);
      expect((await first).kind).toBe('idle');
      expect(attr('data-python')).toBe('booting');
      expect(attr('data-python-workers')).toBe(workers.length === 0 ? null : '0');
      const again = runtime.boot();
      await settle(3000);
      expect((await again).kind).toBe('ready');
      expect(attr('data-python')).toBe('ready');
    },
  );
});

describe('book runtimes', () => {
  test('scratch runtime: one holder released keeps it; both released dispose it after a second; a new holder in time keeps it', async () => {
    const { env, workers } = environment(pythonLike(100));
    const book = bookRuntimes({}, words, env);
    expect(book.scratch('javascript')).toBeUndefined();
    expect(book.holdScratch('javascript')).toBeTypeOf('function');
    const scratch = book.scratch('python')!;
    expect(book.scratch('python')).toBe(scratch);
    const releaseA = book.holdScratch('python');
    const releaseB = book.holdScratch('python');
    const booting = scratch.boot();
    await settle(200);
    await booting;
    expect(scratch.state().kind).toBe('ready');
    releaseA();
    releaseA();
    await settle(2000);
    expect(scratch.state().kind).toBe('ready');
    releaseB();
    await settle(900);
    const releaseC = book.holdScratch('python');
    await settle(500);
    expect(scratch.state().kind).toBe('ready');
    releaseC();
    await settle(1000);
    expect(scratch.state().kind).toBe('idle');
    // The scratch runtime has no spare grading worker.
    expect(workers.map((w) => (w.posted[0] as { role: string }).role)).toEqual(['session']);
    book.dispose();
  });

  test('the book runtime mirrors its state and passes the data to its workers', async () => {
    const { env, attr, workers } = environment(pythonLike(100));
    const data = { 'a.csv': new Uint8Array([1]) };
    const book = bookRuntimes(data, words, env);
    const booting = book.runtimes.python.boot();
    await settle(300);
    await booting;
    expect(attr('data-python')).toBe('ready');
    expect(workers[0].posted[0]).toMatchObject({
      type: 'boot',
      role: 'session',
      data,
      indexURL: 'fennwold://localhost/pyodide/',
    });
    book.dispose();
    expect(attr('data-python')).toBe('idle');
  });
});

test('the check runtime grades on one fresh worker at a time, keeps no spare, and sends data only when there is some', async () => {
  const script: Script = (m) =>
    m.type === 'grade'
      ? [[10, { type: 'graded', id: m.id, verdict: { part: 'code', status: 'pass' } }]]
      : pythonLike(100)(m, null as never);
  const cases: Record<string, Uint8Array>[] = [{}, { 'a.csv': new Uint8Array([1]) }];
  for (const data of cases) {
    const { env, workers, attr } = environment(script);
    const check = await createCheckRuntime(data, env);
    const grading = check.grade({ source: '', grader: { file: 'g.py', function: 'g', source: '' }, seed: 0 });
    await settle(200);
    expect((await grading).verdict.status).toBe('pass');
    await settle(1000);
    expect(workers).toHaveLength(1);
    expect(attr('data-python-workers')).toBe('0');
    expect('data' in workers[0].posted[0]).toBe(Object.keys(data).length > 0);
    check.dispose();
  }
});

test.each([
  ['a graded exercise without a runtime', [{ type: 'fenn:exercise', grader: 'g.py::grade' }], ['python']],
  [
    'a cell in a section',
    [{ type: 'section', children: [{ type: 'fenn:cell', runtime: 'python', code: 'x' }] }],
    ['python'],
  ],
  ['an exercise naming its runtime', [{ type: 'fenn:exercise', grader: 'g.py::f', runtime: 'python' }], ['python']],
  ['no cells and no graded exercises', [{ type: 'fenn:exercise' }, { type: 'paragraph', children: [] }], []],
])('a chapter with %s needs %j', (_, children, names) => {
  expect([...runtimesNeeded({ children })]).toEqual(names);
});
