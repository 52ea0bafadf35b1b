// The whole-book benchmark: a generated book of 30 chapters written to a folder, compiled
// cold beside the anchor (the parser alone on the same texts), and the cached call that an
// editor makes on every change: the texts re-read from disk, then the cache compared.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { compileBook, compileBookCached, compileInputOf } from './book';
import { readBookFolder } from './book-folder';
import { bareParse, writeBenchBook } from './bench-text';
import { nodeBookFs } from './node-book-fs';

const CHAPTERS = 30;
const SECTIONS = 4;
const dir = mkdtempSync(join(tmpdir(), 'fenn-book-bench-'));
const lineCount = writeBenchBook(dir, CHAPTERS, SECTIONS).reduce((sum, text) => sum + text.split('\n').length, 0);

const fs = nodeBookFs(dir);
const folder = await readBookFolder(dir, fs);
const input = compileInputOf(folder);

const time = async (work: () => unknown) => {
  const started = performance.now();
  await work();
  return performance.now() - started;
};
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const ROUNDS = 9;
const contenders = {
  bare: () => input.chapters.forEach((c) => bareParse(c.content, c.path)),
  cold: () => compileBook(input),
  cached: async () => compileBookCached(compileInputOf(await readBookFolder(dir, fs))),
};
for (const work of Object.values(contenders)) await work();
const times: Record<keyof typeof contenders, number[]> = { bare: [], cold: [], cached: [] };
for (let round = 0; round < ROUNDS; round++) {
  for (const [name, work] of Object.entries(contenders) as [keyof typeof contenders, () => unknown][])
    times[name].push(await time(work));
}
const book = compileBook(input);
rmSync(dir, { recursive: true, force: true });
const bare = median(times.bare);
const cold = median(times.cold);
const cached = median(times.cached);
console.log(
  `book: ${CHAPTERS} chapters, ${lineCount} lines; ${book.diagnostics.length} diagnostics; ${ROUNDS} interleaved rounds after a warm-up`,
);
console.log('| contender | median | against |');
console.log('|---|---|---|');
console.log(`| parser alone on the 30 texts (anchor) | ${bare.toFixed(0)} ms | 1.00× the anchor |`);
console.log(
  `| compileBook, cold | ${cold.toFixed(0)} ms | ${(cold / bare).toFixed(2)}× the anchor (target at most 1.3×) |`,
);
console.log(
  `| folder re-read from disk, then compileBookCached | ${cached.toFixed(2)} ms | ${((cached / cold) * 100).toFixed(2)}% of the cold compile (target at most 1%) |`,
);
if (book.diagnostics.length > 0) console.log(book.diagnostics.slice(0, 5));
