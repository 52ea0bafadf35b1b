// Python workers as Node threads for tests and benchmarks: the real message loop and the real
// Pyodide, bundled once from the worker's TypeScript.
import { build } from 'esbuild';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Worker } from 'node:worker_threads';
import { readPythonLibrary } from '../build/python-library';
import type { FromWorker, Preloaded, ToWorker } from '../worker-messages';
import type { WorkerHost } from '../worker-link';

// web/runtime; a bundled copy (the Node benchmark) is told where it is.
const RUNTIME_DIR = process.env.FENN_RUNTIME_DIR ?? join(dirname(fileURLToPath(import.meta.url)), '..');

/**
 * How long a worker may take to boot in a test over real Python workers (each such test is given
 * as long): a bound for a hang. A boot that takes 3 s on a quiet machine takes a minute on two
 * cores shared with other builds, and a test boots several workers.
 */
export const REAL_PYTHON_TEST_MS = 600_000;

/** The folder the Node workers load Pyodide from. */
export const PYODIDE_FOLDER = join(RUNTIME_DIR, '..', 'node_modules', 'pyodide') + '/';

let script: Promise<string> | null = null;

/** The bundled worker script's path (made on first use). */
export function nodeWorkerScript(): Promise<string> {
  script ??= build({
    entryPoints: [join(RUNTIME_DIR, 'node-worker.ts')],
    // The bundle's path comments are relative to this folder: the same text from any working folder.
    absWorkingDir: RUNTIME_DIR,
    bundle: true,
    platform: 'node',
    format: 'esm',
    write: false,
    logLevel: 'silent',
  }).then((result) => {
    const file = join(mkdtempSync(join(tmpdir(), 'fenn-python-worker-')), 'node-worker.mjs');
    writeFileSync(file, result.outputFiles[0].text);
    return file;
  });
  return script;
}

/** One Node worker thread with the handle shape the runtime client expects. */
export interface NodeWorkerHandle {
  post(message: ToWorker): void;
  onMessage(callback: (message: FromWorker) => void): void;
  onExit(callback: (reason: string) => void): void;
  terminate(): void;
}

/** Starts a Python worker thread. */
export async function spawnNodeWorker(pythonFiles = readPythonLibrary()): Promise<NodeWorkerHandle> {
  return startNodeWorker(await nodeWorkerScript(), pythonFiles);
}

/** How a Node worker host boots its workers. */
export interface NodeHostOptions {
  /** What every boot is handed (a Python start-up image, `nodePythonSnapshot`); boots wait for it. */
  readonly preload?: () => Promise<Preloaded>;
}

/** A worker host of Node threads, with shared memory as Node has it. */
export async function nodeWorkerHost(
  options: NodeHostOptions = {},
): Promise<WorkerHost & { readonly started: NodeWorkerHandle[] }> {
  const file = await nodeWorkerScript();
  const pythonFiles = readPythonLibrary();
  const started: NodeWorkerHandle[] = [];
  return {
    sharedMemory: true,
    indexURL: PYODIDE_FOLDER,
    started,
    spawn: () => {
      const handle = startNodeWorker(file, pythonFiles, options.preload);
      started.push(handle);
      return handle;
    },
  };
}

function startNodeWorker(
  file: string,
  pythonFiles: Record<string, string>,
  preload?: () => Promise<Preloaded>,
): NodeWorkerHandle {
  const worker = new Worker(file, { workerData: { pythonFiles } });
  // A boot waits for what the host preloads; what is posted after it keeps its order.
  let sending: Promise<void> = Promise.resolve();
  const send = (message: ToWorker) => {
    if (message.type === 'boot' && preload) {
      sending = preload().then(
        (preloaded) => worker.postMessage({ ...message, preloaded: { ...preloaded, ...message.preloaded } }),
        () => worker.postMessage(message),
      );
    } else {
      sending = sending.then(() => worker.postMessage(message));
    }
  };
  let onExit: ((reason: string) => void) | null = null;
  let ended = false;
  const end = (reason: string) => {
    if (ended) return;
    ended = true;
    onExit?.(reason);
  };
  worker.on('error', (error) => end(error.message || 'the worker failed'));
  worker.on('exit', (code) => end(`the worker exited with code ${code}`));
  return {
    post: send,
    onMessage: (callback) => worker.on('message', callback),
    onExit: (callback) => (onExit = callback),
    terminate: () => {
      ended = true;
      void worker.terminate();
    },
  };
}

/** Collects a worker's messages and waits for the ones a test expects. */
export class MessageLog {
  readonly messages: FromWorker[] = [];
  private waiters: { test: (m: FromWorker) => boolean; resolve: (m: FromWorker) => void }[] = [];

  constructor(handle: NodeWorkerHandle) {
    handle.onMessage((message) => {
      this.messages.push(message);
      this.waiters = this.waiters.filter((w) => (w.test(message) ? (w.resolve(message), false) : true));
    });
  }

  /** The first message (already here or still to come) that passes the test. */
  next(test: (m: FromWorker) => boolean): Promise<FromWorker> {
    const found = this.messages.find(test);
    if (found) return Promise.resolve(found);
    return new Promise((resolve) => this.waiters.push({ test, resolve }));
  }

  /** Messages about one request id, in order. */
  about(id: number): FromWorker[] {
    return this.messages.filter((m) => 'id' in m && m.id === id);
  }
}
