// The page's Python workers: module workers on the built worker script, each counted in the
// page's one registry, and the address the Pyodide files are served from.
import { createWorkerRegistry, type WorkerRegistry } from './worker-registry';
import { createSnapshotKeeper, MAKE_BOUND_MS, type MemorySnapshots } from './memory-snapshot-keeper';
import { indexedDbSnapshotStorage } from './memory-snapshot-store';
import { RUNTIME_PROFILE } from './profile';
import { makePythonSnapshot } from './python-snapshot';
import { preloadRuntime } from './runtime-preload';
import type { Preloaded, WorkerRole } from './worker-messages';
import type { WorkerHandle, WorkerLike } from './worker-link';

let registry: WorkerRegistry | null = null;

/** The page's registry, writing on the document's root element. */
export function pageRegistry(): WorkerRegistry {
  registry ??= createWorkerRegistry(document.documentElement);
  return registry;
}

/** A counted module worker on the Python worker script, named "fennwold-python". */
export function createCountedWorker(role?: WorkerRole): WorkerLike {
  const worker = new Worker(new URL('./python.worker.ts', import.meta.url), {
    type: 'module',
    name: 'fennwold-python',
  });
  return pageRegistry().count(worker, role);
}

/** Where the page serves the Pyodide files: its own origin's /pyodide/. */
export function pyodideIndexURL(): string {
  return new URL('/pyodide/', location.origin).href;
}

/** True when the page may share memory with its workers. */
export function pageSharesMemory(): boolean {
  return globalThis.crossOriginIsolated === true && typeof SharedArrayBuffer === 'function';
}

let snapshots: MemorySnapshots | null = null;

// The worker that takes the image is not counted: it boots no further and ends with the image.
function imageWorker(): WorkerHandle {
  const worker = new Worker(new URL('./python.worker.ts', import.meta.url), {
    type: 'module',
    name: 'fennwold-python-image',
  });
  let onExit: (reason: string) => void = () => {};
  worker.addEventListener('error', (event) => onExit(event.message || 'the worker failed'));
  return {
    post: (message) => worker.postMessage(message),
    onMessage: (callback) => worker.addEventListener('message', (event) => callback(event.data)),
    onExit: (callback) => (onExit = callback),
    terminate: () => worker.terminate(),
  };
}

/**
 * The page's memory image of a started interpreter, kept in its IndexedDB between launches under
 * the Pyodide version (an image of another build is refused by the worker and thrown away).
 */
export function pageMemorySnapshots(): MemorySnapshots {
  snapshots ??= createSnapshotKeeper({
    storage: indexedDbSnapshotStorage(),
    key: `pyodide-${RUNTIME_PROFILE.pyodide}`,
    make: async () =>
      makePythonSnapshot({
        handle: imageWorker(),
        indexURL: pyodideIndexURL(),
        preloaded: await preloadPageRuntime(),
        timeoutMs: MAKE_BOUND_MS,
      }),
  });
  return snapshots;
}

/** The page's runtime files, fetched and compiled once. */
export function preloadPageRuntime(): Promise<Preloaded> {
  return preloadRuntime(pyodideIndexURL());
}
