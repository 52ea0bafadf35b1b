// Runs the editorial benchmark (from web/): node history/editorial-bench.mjs [RUNS] [git_requests]
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { runTs } from '../tools/run-ts.mjs';

await runTs(join(dirname(fileURLToPath(import.meta.url)), 'editorial-bench-main.ts'), 'fenn-editorial-bench');
