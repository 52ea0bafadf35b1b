import { defineConfig } from 'vitest/config';
import { pythonLibraryPlugin } from './runtime/build/python-library';
import { pyodideAssetsPlugin } from './runtime/build/pyodide-assets';

// Every engine the page runs in reads WOFF2, so the older font formats KaTeX's style sheet
// also names are left out of the embedded assets.
const woff2Only = {
  postcssPlugin: 'fenn-woff2-only',
  Once(root: { walkDecls(prop: string, visit: (decl: { value: string }) => void): void }) {
    root.walkDecls('src', (decl) => {
      decl.value = decl.value.replace(/,\s*url\([^)]*\.(?:woff|ttf)\)\s*format\(["'](?:woff|truetype)["']\)/g, '');
    });
  },
};

/** The build and test configuration of the page. */
export default defineConfig({
  base: './',
  css: { postcss: { plugins: [woff2Only] } },
  esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
  plugins: [pythonLibraryPlugin(), pyodideAssetsPlugin()],
  // Workers are module workers; the Python worker embeds the library and imports Pyodide from
  // /pyodide/ when it runs.
  worker: { format: 'es', plugins: () => [pythonLibraryPlugin()] },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    modulePreload: false,
    assetsInlineLimit: 0,
  },
  test: {
    include: ['**/*.test.ts', '**/*.test.tsx'],
    // The cases over the program's own Git need its native request tool: CTest runs them with
    // FENN_GIT_REQUESTS naming it (web_history_git).
    exclude: ['node_modules/**', 'dist/**', ...(process.env.FENN_GIT_REQUESTS ? [] : ['**/*.git.test.{ts,tsx}'])],
    environment: 'node',
    // CI machines may have two cores and a load of fifty beside the suites; there a test that
    // compiles the sample book takes over thirty seconds. The limits are for hangs, not speed.
    testTimeout: 120_000,
    hookTimeout: 120_000,
    setupFiles: ['./tools/vitest-setup.ts'],
  },
});
