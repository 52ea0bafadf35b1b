// Runs a source compiler benchmark (from web/): node source/bench.mjs for one long chapter,
// node source/bench.mjs book for a whole generated book.
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { runTs } from '../tools/run-ts.mjs';

const here = dirname(fileURLToPath(import.meta.url));
await runTs(join(here, process.argv[2] === 'book' ? 'book-bench-main.ts' : 'bench-main.ts'), 'fenn-source-bench');
