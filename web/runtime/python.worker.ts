// The Python worker script of the page: the message loop over the worker's own port, Pyodide
// imported at run time from the folder the boot names (never bundled), the library embedded.
/// <reference lib="webworker" />
import pythonFiles from 'virtual:fenn-python-library';
import { lockDown } from './lock-down';
import { runWorkerLoop, type LoadOptions, type PyodideLike } from './worker-loop';
import type { ToWorker } from './worker-messages';

const scope = self as unknown as DedicatedWorkerGlobalScope;

runWorkerLoop(
  {
    post: (message) => scope.postMessage(message),
    listen: (callback) => scope.addEventListener('message', (event) => callback(event.data as ToWorker)),
  },
  {
    async loadPyodide(options: LoadOptions): Promise<PyodideLike> {
      const indexURL = new URL(options.indexURL, scope.location.href).href;
      const loader = await import(/* @vite-ignore */ new URL('pyodide.mjs', indexURL).href);
      return loader.loadPyodide({ ...options, indexURL });
    },
    pythonFiles,
    lockDown: () => lockDown(globalThis),
    now: () => performance.now(),
  },
);
