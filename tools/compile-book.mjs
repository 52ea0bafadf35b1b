#!/usr/bin/env node
// Compiles a book source folder (book.yml, graph.yml, chapters/*.md, graders/, data/,
// assets/) into the package layout, for tools/pack-fenn.mjs to pack:
//
//   node tools/compile-book.mjs <book source folder> <output folder>
//
// Every finding goes to stderr, one per line. With an error nothing is written and the
// exit code is 1. Runs with plain node: esbuild bundles the compiler's TypeScript, whose
// packages Node then loads from web/node_modules.
import { build } from '../web/node_modules/esbuild/lib/main.js';
import { mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const web = join(dirname(fileURLToPath(import.meta.url)), '..', 'web');
const outDir = join(web, 'node_modules', '.cache', 'fenn-compile-book');
mkdirSync(outDir, { recursive: true });
const outfile = join(outDir, `compile-book-${process.pid}.mjs`);
await build({
  entryPoints: [join(web, 'source', 'build-book.ts')],
  bundle: true,
  platform: 'node',
  format: 'esm',
  target: 'node20',
  packages: 'external',
  outfile,
  logLevel: 'warning',
});
const { main } = await import(pathToFileURL(outfile).href);
const { rmSync } = await import('node:fs');
rmSync(outfile, { force: true });
const code = await main(process.argv.slice(2), {
  out: (text) => process.stdout.write(text),
  err: (text) => process.stderr.write(text),
});
process.exitCode = code;
