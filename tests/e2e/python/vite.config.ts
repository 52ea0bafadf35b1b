// Builds the Python window test's page with the page's own plug-ins: the worker script embeds
// the library, and Pyodide is left to the program's embedded /pyodide/ files.
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { pythonLibraryPlugin } from '../../../web/runtime/build/python-library';

export default {
  root: dirname(fileURLToPath(import.meta.url)),
  base: '/',
  logLevel: 'warn',
  plugins: [pythonLibraryPlugin()],
  worker: { format: 'es', plugins: () => [pythonLibraryPlugin()] },
  build: { emptyOutDir: true, target: 'es2022', modulePreload: false, assetsInlineLimit: 0 },
};
