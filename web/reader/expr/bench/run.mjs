// Runs the expression benchmark: bundles bench.ts with esbuild (already
// installed with vite) and prints both engines' throughput.
//   cd web && node reader/expr/bench/run.mjs
import { build } from 'esbuild';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const dir = mkdtempSync(join(tmpdir(), 'fenn-bench-'));
const out = join(dir, 'bench.mjs');
try {
  await build({
    entryPoints: [join(here, 'bench.ts')],
    bundle: true,
    platform: 'node',
    format: 'esm',
    outfile: out,
    nodePaths: [join(here, '../../../node_modules')],
    logLevel: 'error',
  });
  const { runBench, report } = await import(pathToFileURL(out).href);
  const ms = Number(process.env.FENN_BENCH_MS ?? 1500);
  const rows = runBench(ms);
  console.log(report(rows));
  if (rows.some((r) => r.ours < r.mathjs)) process.exitCode = 1;
} finally {
  rmSync(dir, { recursive: true, force: true });
}
