// Runs the session benchmark: node reader/session/bench/bench.mjs (from web/).
// The TypeScript is bundled next to node_modules so better-sqlite3 resolves.
import { build } from 'esbuild';
import { mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const outDir = join(here, '..', '..', '..', 'node_modules', '.cache', 'fenn-session-bench');
mkdirSync(outDir, { recursive: true });
const outfile = join(outDir, 'bench-main.mjs');
await build({
  entryPoints: [join(here, 'bench-main.ts')],
  bundle: true,
  platform: 'node',
  format: 'esm',
  target: 'node20',
  external: ['better-sqlite3'],
  outfile,
  logLevel: 'warning',
});
await import(pathToFileURL(outfile).href);
