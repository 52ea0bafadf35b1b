// Python's start-up image with the real Pyodide in Node threads: a worker started from it is the
// worker a fresh start gives, a damaged image costs only the slow start, and the image kept on
// disk is read back for the build that made it.
import { createHash } from 'node:crypto';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, test } from 'vitest';
import { imageName, nodePythonSnapshot } from './testing/node-snapshot';
import {
  MessageLog,
  PYODIDE_FOLDER,
  REAL_PYTHON_TEST_MS,
  spawnNodeWorker,
  type NodeWorkerHandle,
} from './testing/node-workers';
import type { BootMessage, FromWorker } from './worker-messages';

const started: NodeWorkerHandle[] = [];
afterEach(() => {
  for (const w of started.splice(0)) w.terminate();
});

// Each image is 30 MB: the folders go with the file's tests.
const folders: string[] = [];
const tempFolder = () => {
  const made = mkdtempSync(join(tmpdir(), 'fenn-python-images-'));
  folders.push(made);
  return made;
};
afterAll(() => {
  for (const made of folders) rmSync(made, { recursive: true, force: true });
});

const folder = tempFolder();
let image: Uint8Array;

beforeAll(async () => {
  // An image an older build left behind, which writing this build's image removes.
  writeFileSync(join(folder, 'python-start-314.0.6-0000000000000000.img'), 'old');
  image = await nodePythonSnapshot(folder);
}, REAL_PYTHON_TEST_MS);

async function boot(role: BootMessage['role'], snapshot?: Uint8Array) {
  const w = await spawnNodeWorker();
  started.push(w);
  const log = new MessageLog(w);
  w.post({
    type: 'boot',
    role,
    pyodide: '314.0.7',
    outputBytes: 1_000_000,
    traceEvents: 1000,
    indexURL: PYODIDE_FOLDER,
    data: { 'runs.csv': new TextEncoder().encode('t\n9.5\n') },
    ...(snapshot ? { preloaded: { snapshot } } : {}),
  });
  const booted = await log.next((m) => m.type === 'ready' || m.type === 'boot-failed');
  return { w, log, booted };
}

async function run(w: NodeWorkerHandle, log: MessageLog, code: string) {
  w.post({ type: 'run', id: 1, code });
  const m = await log.next((m) => (m.type === 'ran' || m.type === 'fatal') && m.id === 1);
  if (m.type !== 'ran') throw new Error(JSON.stringify(m));
  return m.outcome;
}

// What a learner's code and a grader can see of the interpreter's start.
const PROBE = [
  'import sys, os',
  'print(sorted(sys.modules))',
  'print(hash("abc"), os.getcwd(), os.environ["HOME"], sys.path)',
  'print(open("data/runs.csv").read().split())',
  'for name in ("js", "pyodide_js", "pyodide"):',
  '    try:',
  '        __import__(name)',
  '        print(name, "imported")',
  '    except Exception as error:',
  '        print(name, type(error).__name__)',
].join('\n');

const digest = (bytes: Uint8Array) => createHash('sha256').update(bytes).digest('hex');
const start = (booted: FromWorker) => (booted as { start?: string }).start;

describe('a worker started from the image', () => {
  test.each(['session', 'grading'] as const)(
    'as a %s worker sees what a fresh start shows',
    async (role) => {
      const fresh = await boot(role);
      const restored = await boot(role, image);
      expect(start(fresh.booted)).toBe('fresh');
      expect(start(restored.booted)).toBe('image');
      const seen = await run(fresh.w, fresh.log, PROBE);
      expect(seen.status).toBe('ok');
      expect(seen.stdout).toContain("['t', '9.5']");
      expect(seen.stdout).toContain('js ModuleNotFoundError');
      expect(await run(restored.w, restored.log, PROBE)).toMatchObject({ status: 'ok', stdout: seen.stdout });
    },
    REAL_PYTHON_TEST_MS,
  );

  test(
    'a damaged image is refused and the worker starts the long way',
    async () => {
      const damaged = image.slice();
      damaged[0] ^= 0xff;
      const { w, log, booted } = await boot('session', damaged);
      expect(booted.type).toBe('ready');
      expect(start(booted)).toBe('image refused: Snapshot has invalid magic number');
      expect(await run(w, log, 'print(6 * 7)')).toMatchObject({ status: 'ok', stdout: '42\n' });
    },
    REAL_PYTHON_TEST_MS,
  );
});

describe('images kept on disk', () => {
  test('the image is written under its build name and older builds are removed', async () => {
    const name = await imageName();
    expect(readdirSync(folder)).toEqual([name]);
    // Compared by digest: the matcher walks a 30 MB array element by element.
    expect(digest(readFileSync(join(folder, name)))).toBe(digest(image));
  });

  test('an image this build wrote before is read, not made again', async () => {
    const other = tempFolder();
    writeFileSync(join(other, await imageName()), new Uint8Array([1, 2, 3]));
    expect(await nodePythonSnapshot(other)).toEqual(new Uint8Array([1, 2, 3]));
  });
});
