// The check context reads the compiled book the compiler's cache shares with the editor's preview,
// without a copy of its own: no rule may change it. Each book here is compiled first, frozen to its
// last node, and then checked from the same cache entry, so a rule that writes to it throws.
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { compileBookCached, compileInputOf } from '../source/book';
import { readBookFolder } from '../source/book-folder';
import type { BookFs } from '../source/book-fs';
import { nodeBookFs } from '../source/node-book-fs';
import { memoryBookFs } from '../source/testing';
import { runChecks } from './check-runner';
import { SOUND_BOOK } from './check-fixtures';

function deepFreeze(value: unknown, seen = new Set<unknown>()): void {
  if (typeof value !== 'object' || value === null || seen.has(value)) return;
  seen.add(value);
  for (const child of Object.values(value)) deepFreeze(child, seen);
  Object.freeze(value);
}

async function checkFrozen(fs: BookFs, folder: string) {
  const before = compileBookCached(compileInputOf(await readBookFolder(folder, fs)));
  deepFreeze(before);
  const result = await runChecks(folder, { fs, git: false, python: false });
  // The run used the frozen entry itself, not a compile of its own.
  expect(result.book).toBe(before);
  return result;
}

describe('the check rules leave the shared compiled book as it was', () => {
  it('on the sample book', async () => {
    const dir = join(__dirname, '..', '..', 'samples', 'first-steps');
    const result = await checkFrozen(nodeBookFs(dir), dir);
    expect(result.summary.errors).toBe(0);
  });

  it('on a book with explores of every view, a table answer, a prediction and print values', async () => {
    const chapter = [
      SOUND_BOOK['chapters/01-speed.md'],
      '::::{explore} graph',
      ':params: v = 4 in 1..8; t = 5 in 0..10 step 0.5',
      ':model: d = v * t',
      ':view: plot(d, t in 0..10)',
      ':series: v in [2, 4, 6]',
      ':show: riemann(0, t, 4, left)',
      ':readout: d as distance',
      ':print: t = [2, 8]',
      '',
      ':::{predict} number',
      ':expect: 2 * v',
      'How far in 2 s?',
      ':::',
      '::::',
      '',
      '::::{explore} field',
      ':params: v = 1.5 in 0.5..3 step 0.5; p = vector(3, 4) drag step 1',
      ':view: contour(sqrt(x^2 + y^2) / v, x in -30..30, y in -30..30, list(5, 10, 20))',
      ':show: point(p) as bench',
      '::::',
      '',
      '::::{explore} times',
      ':params: a = 16 in 13..20 step 0.5; n = 3 in 1..9 step 1',
      ':model: times = list(14.2, 15.1, 16.3, 17.4); d = 0',
      ':step: d = d + a',
      ':repeat: n',
      ':sequence: d',
      ':view: histogram(times, t in 13 s..20 s, 7)',
      ':show: marker(a, left) as target',
      '::::',
      '',
      '::::{exercise} table',
      ':concepts: speed',
      ':vars: s = randint(2, 9)',
      ':variants: 3',
      '',
      'Fill in the distances at {x}`s` m/s.',
      '',
      ':::{answer} table',
      ':id: ride',
      ':mistakes: slow = d1: s',
      '',
      '| time | distance |',
      '|---|---|',
      '| 1 | [d1 = 1 * s] |',
      ':::',
      '',
      ':::{solution}',
      'Multiply.',
      ':::',
      '::::',
      '',
    ].join('\n');
    const files = {
      ...SOUND_BOOK,
      'book.yml': SOUND_BOOK['book.yml'].replace('required: [math@1]', 'required: [math@1, views@1]'),
      'chapters/01-speed.md': chapter,
    };
    const result = await checkFrozen(memoryBookFs(files), '/book');
    expect(result.summary.explores).toBe(3);
  });
});
