// The page's Python workers: module workers on the built worker script, each counted in the
// page's one registry, and the address the Pyodide files are served from.
import { createWorkerRegistry, type WorkerRegistry } from './worker-registry';
import { preloadRuntime } from './runtime-preload';
import type { Preloaded } from './worker-messages';
import type { WorkerLike } from './worker-link';

let registry: WorkerRegistry | null = null;

/** The page's registry, writing on the document's root element. */
export function pageRegistry(): WorkerRegistry {
  registry ??= createWorkerRegistry(document.documentElement);
  return registry;
}

/** A counted module worker on the Python worker script, named "fennwold-python". */
export function createCountedWorker(): WorkerLike {
  const worker = new Worker(new URL('./python.worker.ts', import.meta.url), {
    type: 'module',
    name: 'fennwold-python',
  });
  return pageRegistry().count(worker);
}

/** Where the page serves the Pyodide files: its own origin's /pyodide/. */
export function pyodideIndexURL(): string {
  return new URL('/pyodide/', location.origin).href;
}

/** True when the page may share memory with its workers. */
export function pageSharesMemory(): boolean {
  return globalThis.crossOriginIsolated === true && typeof SharedArrayBuffer === 'function';
}

/** The page's runtime files, fetched and compiled once. */
export function preloadPageRuntime(): Promise<Preloaded> {
  return preloadRuntime(pyodideIndexURL());
}
