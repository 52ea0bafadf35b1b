// Build-time side of the worker's Python library: reads the files from python/ and offers them
// to the worker bundle as the virtual module `virtual:fenn-python-library`.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { PYTHON_LIBRARY_FILES } from '../library-files';

/** The repository's python/ folder (a bundled copy, the Node benchmark, is told where web/runtime is). */
export const PYTHON_DIR = process.env.FENN_RUNTIME_DIR
  ? join(process.env.FENN_RUNTIME_DIR, '..', '..', 'python')
  : join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..', 'python');

/** The virtual module's id, as the worker imports it. */
export const PYTHON_LIBRARY_MODULE = 'virtual:fenn-python-library';

/** The library's texts by path under /fenn/lib. */
export function readPythonLibrary(folder = PYTHON_DIR): Record<string, string> {
  const out: Record<string, string> = {};
  for (const path of PYTHON_LIBRARY_FILES) out[path] = readFileSync(join(folder, path), 'utf8');
  return out;
}

/** The module text that default-exports the library table. */
export function pythonLibraryModule(): string {
  return `export default ${JSON.stringify(readPythonLibrary())};\n`;
}

/** A Vite (and Rollup) plug-in that serves the virtual module, rebuilt when a file changes. */
export function pythonLibraryPlugin() {
  const resolved = '\0' + PYTHON_LIBRARY_MODULE;
  return {
    name: 'fenn-python-library',
    resolveId(id: string) {
      return id === PYTHON_LIBRARY_MODULE ? resolved : undefined;
    },
    load(this: { addWatchFile?(file: string): void }, id: string) {
      if (id !== resolved) return undefined;
      for (const path of PYTHON_LIBRARY_FILES) this.addWatchFile?.(join(PYTHON_DIR, path));
      return pythonLibraryModule();
    },
  };
}
