// Runs a source compiler benchmark (from web/): node source/bench.mjs for one long chapter,
// node source/bench.mjs book for a whole generated book.
// The TypeScript is bundled with its packages left to Node, which loads them from node_modules.
import { build } from 'esbuild';
import { mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const outDir = join(here, '..', 'node_modules', '.cache', 'fenn-source-bench');
mkdirSync(outDir, { recursive: true });
const entry = process.argv[2] === 'book' ? 'book-bench-main.ts' : 'bench-main.ts';
const outfile = join(outDir, entry.replace(/\.ts$/, '.mjs'));
await build({
  entryPoints: [join(here, entry)],
  bundle: true,
  platform: 'node',
  format: 'esm',
  target: 'node20',
  packages: 'external',
  outfile,
  logLevel: 'warning',
});
await import(pathToFileURL(outfile).href);
