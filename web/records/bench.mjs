// Runs the learner-store benchmark: node records/bench.mjs (from web/); with the argument
// `export`, the progress export benchmark (bench-export-main.ts).
// The TypeScript is bundled next to node_modules so better-sqlite3 resolves.
import { build } from 'esbuild';
import { mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const outDir = join(here, '..', 'node_modules', '.cache', 'fenn-records-bench');
mkdirSync(outDir, { recursive: true });
const entry = process.argv[2] === 'export' ? 'bench-export-main.ts' : 'bench-main.ts';
const outfile = join(outDir, entry.replace(/\.ts$/, '.mjs'));
await build({
  entryPoints: [join(here, entry)],
  bundle: true,
  platform: 'node',
  format: 'esm',
  target: 'node20',
  external: ['better-sqlite3'],
  outfile,
  logLevel: 'warning',
});
await import(pathToFileURL(outfile).href);
