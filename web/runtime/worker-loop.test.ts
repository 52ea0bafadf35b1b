// The worker's message loop with the real Pyodide, each worker a Node thread.
import { afterEach, describe, expect, test } from 'vitest';
import { MessageLog, PYODIDE_FOLDER, spawnNodeWorker, type NodeWorkerHandle } from './testing/node-workers';
import type { BootMessage, ToWorker } from './worker-messages';
import type { FromWorker } from './worker-messages';

const BOOT: BootMessage = {
  type: 'boot',
  role: 'session',
  pyodide: '314.0.7',
  outputBytes: 1000000,
  traceEvents: 1000,
  indexURL: PYODIDE_FOLDER,
};
const text = (s: string) => new TextEncoder().encode(s);

const started: NodeWorkerHandle[] = [];
afterEach(() => {
  for (const w of started.splice(0)) w.terminate();
});

async function worker(
  boot?: Partial<BootMessage>,
): Promise<{ w: NodeWorkerHandle; log: MessageLog; booted: FromWorker }> {
  const w = await spawnNodeWorker();
  started.push(w);
  const log = new MessageLog(w);
  if (!boot) return { w, log, booted: { type: 'exited', reason: 'not booted' } };
  w.post({ ...BOOT, ...boot } as ToWorker);
  const booted = await log.next((m) => m.type === 'ready' || m.type === 'boot-failed');
  return { w, log, booted };
}

async function run(w: NodeWorkerHandle, log: MessageLog, id: number, code: string) {
  w.post({ type: 'run', id, code });
  const m = await log.next((m) => (m.type === 'ran' || m.type === 'fatal') && m.id === id);
  if (m.type !== 'ran') throw new Error(`run ${id}: ${JSON.stringify(m)}`);
  return m.outcome;
}

test('a message before boot, or after a failed boot, is answered with fatal', async () => {
  const { w, log } = await worker();
  w.post({ type: 'run', id: 7, code: 'print(1)' });
  expect(await log.next((m) => m.type === 'fatal')).toEqual({
    type: 'fatal',
    id: 7,
    message: 'the worker has not booted',
  });
  w.post({ type: 'boot', role: 'session', pyodide: '314.0.7', outputBytes: 10, traceEvents: 10 });
  expect(await log.next((m) => m.type === 'boot-failed')).toEqual({
    type: 'boot-failed',
    message: 'no indexURL: say where the Pyodide files are served',
  });
  w.post({ type: 'model', id: 8, file: 'm.py', source: '', function: 'f', args: {} });
  expect(await log.next((m) => m.type === 'fatal' && m.id === 8)).toMatchObject({
    message: 'the worker has not booted',
  });
});

describe('boots that fail', () => {
  test.each([
    [{ pyodide: '314.0.8' }, 'Pyodide 314.0.7 is installed, but the profile needs 314.0.8'],
    [{ data: { '../x.csv': text('a') } }, 'data file "../x.csv": use a relative path inside data/'],
    [{ data: { '/etc/x': text('a') } }, 'data file "/etc/x": use a relative path inside data/'],
    [{ data: { 'a//b': text('a') } }, 'data file "a//b": use a relative path inside data/'],
    [{ data: { 'a/./b': text('a') } }, 'data file "a/./b": use a relative path inside data/'],
  ])(
    '%j',
    async (boot, message) => {
      const { booted } = await worker(boot as Partial<BootMessage>);
      expect(booted).toEqual({ type: 'boot-failed', message });
    },
    600_000,
  );
});

describe('a booted session worker', () => {
  test('keeps its namespace, writes data read-only, appends output that bypassed the capture, refuses bridges', async () => {
    const { w, log, booted } = await worker({
      data: { 'a/b/c.csv': text('x,y\n1,2\n'), 'top.txt': text('t') },
      seed: 7,
    });
    expect(booted).toMatchObject({ type: 'ready', pyodide: '314.0.7', python: '3.14.2' });
    expect((booted as { bootMs: number }).bootMs).toBeGreaterThan(0);

    const first = await run(
      w,
      log,
      1,
      'x = 41\nprint("captured")\nimport sys\nsys.__stdout__.write("raw\\n")\nsys.__stdout__.flush()',
    );
    expect(first.status).toBe('ok');
    expect(first.stdout).toBe('captured\nraw\n');
    expect(first.memoryBytes).toBeGreaterThan(1 << 20);
    expect(
      log
        .about(1)
        .filter((m) => m.type === 'output')
        .map((m) => (m as { text: string }).text)
        .join(''),
    ).toBe('captured\n');

    const files = await run(
      w,
      log,
      2,
      [
        'import os, stat',
        'print(x + 1)',
        'print(open("data/a/b/c.csv").read().splitlines()[1])',
        'print(oct(stat.S_IMODE(os.stat("/book/data/a/b/c.csv").st_mode)), oct(stat.S_IMODE(os.stat("/book/data/a").st_mode)))',
        'print(os.getcwd(), os.environ["HOME"], os.environ["PYTHONHASHSEED"], sys.path[0], "" in sys.path)',
        'for path in ("/book/data/a/b/c.csv", "/book/data/new.txt", "/fenn/lib/turtle.py", "/fenn/lib/x.py"):',
        '    try:',
        '        open(path, "w").write("no")',
        '        print("wrote", path)',
        '    except PermissionError:',
        '        print("refused", path)',
      ].join('\n'),
    );
    expect(files.stderr).toBe('');
    expect(files.stdout.split('\n')).toEqual([
      '42',
      '1,2',
      '0o444 0o555',
      '/book /book 0 /fenn/lib False',
      'refused /book/data/a/b/c.csv',
      'refused /book/data/new.txt',
      'refused /fenn/lib/turtle.py',
      'refused /fenn/lib/x.py',
      '',
    ]);

    for (const [id, name] of [
      [3, 'js'],
      [4, 'pyodide'],
      [5, 'ctypes'],
      [6, 'pyodide_js'],
    ] as const) {
      const outcome = await run(w, log, id, `import ${name}`);
      expect(outcome.status).toBe('error');
      expect(outcome.error?.message).toContain('code in a book runs without network, browser or package access');
    }
  }, 600_000);

  test('after boot the thread has no fetch, Worker or eval, and functions cannot be built from text', async () => {
    const { w, log } = await worker({});
    (w.post as (m: unknown) => void)({ type: 'probe-globals' });
    const globals = (await log.next((m) => (m.type as string) === 'globals')) as unknown as Record<string, string>;
    expect(globals).toEqual({
      type: 'globals',
      fetch: 'undefined',
      Worker: 'undefined',
      WebSocket: 'undefined',
      eval: 'code generation is disabled in this worker',
      Function: 'code generation is disabled in this worker',
      AsyncFunction: 'code generation is disabled in this worker',
      GeneratorFunction: 'code generation is disabled in this worker',
    });
    // Python still calls back into the page after the lock-down: its output streams arrive.
    const outcome = await run(w, log, 1, 'print("still talking")');
    const streamed = log
      .about(1)
      .filter((m) => m.type === 'output')
      .map((m) => (m as { text: string }).text);
    expect(streamed.join('')).toBe('still talking\n');
    expect(outcome.status).toBe('ok');
  }, 600_000);
});

describe('a grading worker', () => {
  const GRADER = [
    'from fenn.grade import Verdict',
    'def grade(sub, seed):',
    '    double = sub.function("double")',
    '    rows = open("/book/data/t/r.csv").read().split()',
    '    if double(int(rows[0])) != 2 * int(rows[0]):',
    '        return Verdict.fail("not-doubled", "Multiply by two.")',
    '    return Verdict.ok()',
  ].join('\n');
  const grade = (
    id: number,
    source: string,
    graderFunction = 'grade',
    data?: Record<string, Uint8Array>,
  ): ToWorker => ({
    type: 'grade',
    id,
    source,
    graderFile: 'graders/double.py',
    graderFunction,
    graderSource: GRADER,
    seed: 5,
    ...(data ? { data } : {}),
  });

  async function graded(message: ToWorker) {
    const { w, log } = await worker({ role: 'grading' });
    w.post(message);
    const id = (message as { id: number }).id;
    const end = await log.next((m) => (m.type === 'graded' || m.type === 'fatal') && m.id === id);
    const phases = log
      .about(id)
      .filter((m) => m.type === 'phase')
      .map((m) => (m as { phase: string }).phase);
    return { end, phases, log };
  }

  test('a grader without its function ends after prepare with a grader-error', async () => {
    const { end, phases } = await graded(grade(1, 'def double(x): return 2 * x', 'missing'));
    expect(phases).toEqual(['prepare']);
    expect(end).toMatchObject({ type: 'graded', verdict: { part: 'code', status: 'grader-error' } });
    expect((end as { verdict: { message: string } }).verdict.message).toContain("has no function 'missing'");
  }, 600_000);

  test('a submission that raises gets an error verdict with its traceback and no grader phase', async () => {
    const { end, phases } = await graded(grade(2, 'def double(x): return 2 * x\nraise ValueError("nope")'));
    expect(phases).toEqual(['prepare', 'learner']);
    const verdict = (end as { verdict: { status: string; message: string } }).verdict;
    expect(verdict.status).toBe('error');
    expect(verdict.message).toContain('ValueError: nope');
    expect(verdict.message).toContain('Traceback');
    expect(end).toMatchObject({ run: { status: 'error', error: { type: 'ValueError' } } });
  }, 600_000);

  test('a grade writes its data, reports phases and learner calls, and passes or fails', async () => {
    const data = { 't/r.csv': text('21\n') };
    const pass = await graded(grade(3, 'def double(x):\n    print("called", x)\n    return 2 * x', 'grade', data));
    expect(pass.phases).toEqual(['prepare', 'learner', 'grader']);
    expect(pass.end).toMatchObject({
      type: 'graded',
      verdict: { status: 'pass' },
      run: { status: 'ok' },
      calls: { stdout: 'called 21\n', outputTruncated: false },
    });
    const inside = pass.log
      .about(3)
      .filter((m) => m.type === 'learner')
      .map((m) => (m as { inside: boolean }).inside);
    expect(inside).toEqual([true, false]);
    const fail = await graded(grade(4, 'def double(x): return x + 3', 'grade', data));
    expect(fail.end).toMatchObject({ verdict: { status: 'fail', code: 'not-doubled' } });
  }, 600_000);

  test('a grade with a data path outside data/ is answered with fatal for that id', async () => {
    const { end } = await graded(grade(5, '', 'grade', { '../../fenn/lib/turtle.py': text('x') }));
    expect(end).toEqual({
      type: 'fatal',
      id: 5,
      message: 'data file "../../fenn/lib/turtle.py": use a relative path inside data/',
    });
  }, 600_000);
});
