// A Python worker in a Node thread: the page's message loop over the thread's port, with Pyodide
// loaded from the folder the boot names. The tests and the Node benchmark run workers this way.
import { parentPort, workerData } from 'node:worker_threads';
import { join } from 'node:path';
import { pathToFileURL, fileURLToPath } from 'node:url';
import { lockDown } from './lock-down';
import { runWorkerLoop, type LoadOptions, type PyodideLike } from './worker-loop';
import type { ToWorker } from './worker-messages';

const port = parentPort!;

// Node-only: reports what the thread's global scope still offers, so tests can see the lock-down.
function probeGlobals(): Record<string, string> {
  const scope = globalThis as unknown as Record<string, unknown>;
  const attempt = (make: () => unknown) => {
    try {
      make();
      return 'allowed';
    } catch (error) {
      return error instanceof Error ? error.message : String(error);
    }
  };
  return {
    type: 'globals',
    fetch: typeof scope.fetch,
    Worker: typeof scope.Worker,
    WebSocket: typeof scope.WebSocket,
    eval: attempt(() => (scope.eval as (code: string) => unknown)('1')),
    Function: attempt(() => function () {}.constructor('return 1')),
    AsyncFunction: attempt(() => async function () {}.constructor('return 1')),
    GeneratorFunction: attempt(() => function* () {}.constructor('yield 1')),
  };
}
runWorkerLoop(
  {
    post: (message) => port.postMessage(message),
    listen: (callback) =>
      port.on('message', (message: ToWorker | { type: 'probe-globals' }) => {
        if (message.type === 'probe-globals') port.postMessage(probeGlobals());
        else callback(message);
      }),
  },
  {
    async loadPyodide(options: LoadOptions): Promise<PyodideLike> {
      const folder = options.indexURL.startsWith('file:') ? fileURLToPath(options.indexURL) : options.indexURL;
      const { loadPyodide } = await import(pathToFileURL(join(folder, 'pyodide.mjs')).href);
      return loadPyodide({ ...options, indexURL: folder.endsWith('/') ? folder : folder + '/' });
    },
    pythonFiles: (workerData as { pythonFiles: Record<string, string> }).pythonFiles,
    lockDown: () => lockDown(globalThis),
    now: () => performance.now(),
  },
);
