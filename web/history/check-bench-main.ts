// The checks' benchmark: a generated book of 50 chapters in a folder on disk. The full check
// without Python is timed beside its anchor, the folder read and compileBook alone; then the
// editor's quick check after one chapter changed beside its anchor, compiling that chapter alone.
// Contenders take turns; before each call the chapters it should compile afresh are changed on disk.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { compileBook, compileInputOf } from '../source/book';
import { readBookFolder } from '../source/book-folder';
import { writeBenchBook } from '../source/bench-text';
import { compileChapter } from '../source/chapter';
import { nodeBookFs } from '../source/node-book-fs';
import { runChecks } from './check-runner';
import { previewCheck } from './check-runs';

const CHAPTERS = 50;
const SECTIONS = 4;
const ROUNDS = Number(process.env.FENN_BENCH_RUNS ?? 7);
const dir = mkdtempSync(join(tmpdir(), 'fenn-check-bench-'));
const texts = writeBenchBook(dir, CHAPTERS, SECTIONS);
const chapterPath = (c: number) => join(dir, 'chapters', `${String(c + 1).padStart(2, '0')}-chapter.md`);
texts.forEach((text, c) => writeFileSync(chapterPath(c), text));
let edits = 0;
/** Changes the middle chapter (or every chapter), so what changed cannot come from a cache. */
const touch = (every: boolean) => {
  edits++;
  texts.forEach((text, c) => {
    if (every || c === CHAPTERS >> 1) writeFileSync(chapterPath(c), `${text}\n\nEdit ${edits}.\n`);
  });
};

const fs = nodeBookFs(dir);
const time = async (work: () => unknown, every: boolean) => {
  touch(every);
  const started = performance.now();
  await work();
  return performance.now() - started;
};
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const middle = `chapters/${String((CHAPTERS >> 1) + 1).padStart(2, '0')}-chapter.md`;

const contenders = {
  compile: async () => compileBook(compileInputOf(await readBookFolder(dir, fs))),
  check: () => runChecks(dir, { fs, python: false, selfTests: false, git: false }),
  chapter: async () => compileChapter((await fs.readText(middle))!, middle),
  quick: () => previewCheck(dir, { fs }),
};
/** The whole-book pair compiles every chapter afresh; the editor's pair follows a one-chapter edit. */
const everyChapter = new Set(['compile', 'check']);
for (const [name, work] of Object.entries(contenders)) await time(work, everyChapter.has(name));
const times = Object.fromEntries(Object.keys(contenders).map((k) => [k, [] as number[]])) as Record<
  keyof typeof contenders,
  number[]
>;
for (let round = 0; round < ROUNDS; round++) {
  for (const [name, work] of Object.entries(contenders) as [keyof typeof contenders, () => unknown][])
    times[name].push(await time(work, everyChapter.has(name)));
}
const result = await runChecks(dir, { fs, python: false, selfTests: false, git: false });
rmSync(dir, { recursive: true, force: true });
const [compile, check, chapter, quick] = [times.compile, times.check, times.chapter, times.quick].map(median);
console.log(
  `book: ${CHAPTERS} chapters of ${SECTIONS} sections; ${result.diagnostics.length} findings; ${ROUNDS} interleaved rounds after a warm-up; every chapter changed before each whole-book call, the middle one before each editor call`,
);
console.log('| contender | median | against |');
console.log('|---|---|---|');
console.log(`| folder read + compileBook (anchor) | ${compile.toFixed(0)} ms | 1.00× |`);
console.log(
  `| full check without Python | ${check.toFixed(0)} ms | ${(check / compile).toFixed(2)}× the anchor (target at most 2×) |`,
);
console.log(`| one chapter compiled alone (anchor) | ${chapter.toFixed(1)} ms | 1.00× |`);
console.log(
  `| the editor's quick check after that chapter changed | ${quick.toFixed(0)} ms | ${(quick / chapter).toFixed(1)}× the anchor (target at most 3×) |`,
);
const rules = new Map<string, number>();
for (const d of result.diagnostics) rules.set(d.rule, (rules.get(d.rule) ?? 0) + 1);
console.log('findings by rule:', Object.fromEntries(rules));
