// Runs a TypeScript entry under Node: bundles it into node_modules/.cache (so the packages it
// leaves out resolve from node_modules) and imports it. As a command, from web/:
// node tools/run-ts.mjs ENTRY.ts [ARG ...] (only better-sqlite3 left to Node); the entry reads
// its arguments after its own path.
import { build } from 'esbuild';
import { mkdirSync } from 'node:fs';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const web = join(dirname(fileURLToPath(import.meta.url)), '..');

/**
 * Bundles the entry (a path) into a cache folder of that name and runs it; `external` names the
 * packages left to Node (all of them by default).
 */
export async function runTs(entry, cache = 'fenn-run-ts', external = 'all') {
  const outDir = join(web, 'node_modules', '.cache', cache);
  mkdirSync(outDir, { recursive: true });
  const outfile = join(outDir, basename(entry).replace(/\.ts$/, '.mjs'));
  await build({
    entryPoints: [resolve(entry)],
    bundle: true,
    platform: 'node',
    format: 'esm',
    target: 'node20',
    ...(external === 'all' ? { packages: 'external' } : { external }),
    outfile,
    logLevel: 'warning',
  });
  await import(pathToFileURL(outfile).href);
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url))
  await runTs(process.argv[2], 'fenn-run-ts', ['better-sqlite3']);
