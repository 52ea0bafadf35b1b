// Fetches the Python runtime's large files once per page and compiles its WebAssembly while it
// streams, so every worker after the first starts from memory instead of fetching and
// compiling 12 MB again.
import type { Preloaded } from './worker-messages';

/** The files a worker would otherwise fetch itself at every boot. */
export const PRELOADED_FILES = Object.freeze(['python_stdlib.zip', 'pyodide-lock.json']);

const cache = new Map<string, Promise<Preloaded>>();

/** The compiled module and fetched files under `indexURL`; a part that fails is left to the workers. */
export function preloadRuntime(indexURL: string): Promise<Preloaded> {
  let pending = cache.get(indexURL);
  if (!pending) {
    const wasm = WebAssembly.compileStreaming(fetch(new URL('pyodide.asm.wasm', indexURL))).catch(() => undefined);
    const files = Promise.all(
      PRELOADED_FILES.map(async (name) => {
        const response = await fetch(new URL(name, indexURL));
        return response.ok ? ([name, await response.arrayBuffer()] as const) : null;
      }),
    ).then(
      (pairs) => Object.fromEntries(pairs.filter((p) => p !== null)),
      () => ({}),
    );
    pending = Promise.all([wasm, files]).then(([module, fetched]) => ({
      ...(module ? { wasm: module } : {}),
      ...(Object.keys(fetched).length > 0 ? { files: fetched } : {}),
    }));
    cache.set(indexURL, pending);
  }
  return pending;
}
