// Build-time: puts the Python runtime's files under /pyodide/ in the page build, exactly the
// five a worker loads, and no Python packages.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

/** The files served under /pyodide/. */
export const PYODIDE_ASSETS = Object.freeze([
  'pyodide.mjs',
  'pyodide.asm.mjs',
  'pyodide.asm.wasm',
  'python_stdlib.zip',
  'pyodide-lock.json',
]);

/** The installed pyodide package. */
export const PYODIDE_PACKAGE = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'node_modules', 'pyodide');

/** A Vite plug-in that emits the five files into the build under pyodide/. */
export function pyodideAssetsPlugin() {
  return {
    name: 'fenn-pyodide-assets',
    apply: 'build' as const,
    generateBundle(this: { emitFile(file: { type: 'asset'; fileName: string; source: Uint8Array }): string }) {
      for (const name of PYODIDE_ASSETS)
        this.emitFile({
          type: 'asset',
          fileName: `pyodide/${name}`,
          source: readFileSync(join(PYODIDE_PACKAGE, name)),
        });
    },
  };
}
