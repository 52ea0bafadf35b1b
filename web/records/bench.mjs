// Runs the learner-store benchmark: node records/bench.mjs (from web/); with the argument
// `export`, the progress export benchmark (bench-export-main.ts).
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { runTs } from '../tools/run-ts.mjs';

const here = dirname(fileURLToPath(import.meta.url));
await runTs(join(here, process.argv[2] === 'export' ? 'bench-export-main.ts' : 'bench-main.ts'), 'fenn-records-bench', [
  'better-sqlite3',
]);
