// Runs the source checks' benchmark (from web/): node history/bench.mjs
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { runTs } from '../tools/run-ts.mjs';

await runTs(join(dirname(fileURLToPath(import.meta.url)), 'check-bench-main.ts'), 'fenn-check-bench');
