// Runs the session benchmark: node reader/session/bench/bench.mjs (from web/).
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { runTs } from '../../../tools/run-ts.mjs';

await runTs(join(dirname(fileURLToPath(import.meta.url)), 'bench-main.ts'), 'fenn-session-bench', ['better-sqlite3']);
