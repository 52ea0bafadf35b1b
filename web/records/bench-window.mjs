// The learner-store benchmark in the real program: node records/bench-window.mjs PROGRAM
// (from web/; PROGRAM is build/app/records/progress_window). Records the benchmark's
// 100,000 attempts into a profile database in one transaction, then has the program's
// WebKitGTK window load the book's progress from it through the SQL plug-in, in seven
// rounds each beside the anchor (the leanest read of the same rows through the plug-in).
import { build } from 'esbuild';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { startXvfb } from '../../tools/xvfb.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const program = resolve(process.argv[2] ?? join(here, '../../build/app/records/progress_window'));
const outDir = join(here, '..', 'node_modules', '.cache', 'fenn-records-bench');
mkdirSync(outDir, { recursive: true });

// The profile database, written under Node with the store itself.
await build({
  entryPoints: [join(here, 'bench-window-fill.ts')],
  bundle: true,
  platform: 'node',
  format: 'esm',
  target: 'node20',
  external: ['better-sqlite3'],
  outfile: join(outDir, 'fill.mjs'),
  logLevel: 'warning',
});
// The page's script: the records code bundled for the page, then the call that runs it.
await build({
  entryPoints: [join(here, '../shell/progress-bench.ts')],
  bundle: true,
  platform: 'browser',
  format: 'iife',
  target: 'es2022',
  globalName: 'fennBench',
  outfile: join(outDir, 'page.js'),
  logLevel: 'warning',
});

const median = (list) => [...list].sort((a, b) => a - b)[list.length >> 1];
const dir = mkdtempSync(join(tmpdir(), 'fenn-bench-window-'));
let xvfb;
try {
  const database = join(dir, 'org.fennwold.progress-bench', 'profiles', 'default.sqlite3');
  mkdirSync(dirname(database), { recursive: true });
  const { fill } = await import(pathToFileURL(join(outDir, 'fill.mjs')).href);
  await fill(database);
  const script = join(dir, 'script.js');
  writeFileSync(script, `${readFileSync(join(outDir, 'page.js'), 'utf8')}\nreturn await fennBench.run(7);\n`);
  let display = process.env.DISPLAY;
  if (!display) ({ display, xvfb } = await startXvfb());
  const r = spawnSync(program, [script], {
    env: { ...process.env, DISPLAY: display, XDG_DATA_HOME: dir },
    encoding: 'utf8',
  });
  if (r.status !== 0) throw new Error(`the page run failed (exit ${r.status}): ${r.stdout}${r.stderr}`);
  const result = JSON.parse(r.stdout.trim().split('\n').pop());
  console.log(
    JSON.stringify({
      attempts: result.attempts,
      loadProgressMedianMs: Number(median(result.load).toFixed(1)),
      anchorLeanestReadMedianMs: Number(median(result.anchor).toFixed(1)),
      cachedLoadMedianMs: Number(median(result.cached).toFixed(1)),
      cachedLoadMaxMs: Math.round(Math.max(...result.cached)),
      cachedAnchorMedianMs: Number(median(result.cachedAnchor).toFixed(1)),
      cacheRebuildMs: Math.round(result.cacheRebuild),
      sessionOpenMedianMs: Number(median(result.session).toFixed(1)),
      sessionOpenMaxMs: Math.round(Math.max(...result.session)),
      sessionAnchorMedianMs: Number(median(result.sessionAnchor).toFixed(1)),
      sessionFirstSnapshotMedianMs: Number(median(result.snapshot).toFixed(1)),
      sessionOpenWithoutCacheMs: Math.round(result.sessionWithoutCache),
      sessionParts: Object.fromEntries(Object.entries(result.sessionParts).map(([k, ms]) => [k, Math.round(ms)])),
      cacheOutcomes: result.outcomes,
      loadMs: result.load.map((ms) => Math.round(ms)),
      anchorMs: result.anchor.map((ms) => Math.round(ms)),
      oneLoadMs: Object.fromEntries(Object.entries(result.parts).map(([k, ms]) => [k, Math.round(ms)])),
      userAgent: result.userAgent,
    }),
  );
} finally {
  xvfb?.kill();
  rmSync(dir, { recursive: true, force: true });
}
