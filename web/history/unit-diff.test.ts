import { describe, expect, it } from 'vitest';

import { compileChapter } from '../source/chapter';
import { unitDiff, wordSimilarity } from './unit-diff';

const chapter = (text: string) => compileChapter(text, 'chapters/01-a.md').chapter;
/** Each side's units as "change kind", in order. */
const shape = (before: string, after: string) => {
  const diff = unitDiff(chapter(before), chapter(after));
  const side = (list: typeof diff.before) => list.map((u) => `${u.change} ${u.kind}`);
  return { before: side(diff.before), after: side(diff.after), counts: diff.counts, diff };
};

const P1 = 'The tide comes in twice a day, pulled by the moon.';
const P2 = 'Sailors read the tables before they leave the harbour.';
const P3 = 'A spring tide is higher than a neap tide.';

describe('unitDiff', () => {
  it.each([
    [
      'nothing changed',
      `# T\n\n${P1}\n\n${P2}\n`,
      `# T\n\n${P1}\n\n${P2}\n`,
      { before: ['same heading', 'same paragraph', 'same paragraph'], counts: { changed: 0, added: 0, removed: 0 } },
    ],
    [
      'a paragraph edited slightly is one changed pair',
      `# T\n\n${P1}\n\n${P2}\n`,
      `# T\n\n${P1.replace('twice', 'two times')}\n\n${P2}\n`,
      { before: ['same heading', 'changed paragraph', 'same paragraph'], counts: { changed: 1, added: 0, removed: 0 } },
    ],
    [
      'a paragraph replaced by a table is removed and added',
      `# T\n\n${P1}\n\n${P2}\n`,
      `# T\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n${P2}\n`,
      { before: ['same heading', 'removed paragraph', 'same paragraph'], counts: { changed: 0, added: 1, removed: 1 } },
    ],
    [
      'a moved paragraph is removed at its old place and added at its new one',
      `# T\n\n${P1}\n\n${P2}\n\n${P3}\n`,
      `# T\n\n${P2}\n\n${P3}\n\n${P1}\n`,
      {
        before: ['same heading', 'removed paragraph', 'same paragraph', 'same paragraph'],
        counts: { changed: 0, added: 1, removed: 1 },
      },
    ],
    [
      'a paragraph split in two is one changed pair and one added',
      `# T\n\n${P1} ${P2}\n`,
      `# T\n\n${P1}\n\n${P2}\n`,
      { before: ['same heading', 'changed paragraph'], counts: { changed: 1, added: 1, removed: 0 } },
    ],
    [
      'a label travels with its heading',
      `# T\n\n(tides)=\n## Tides\n\n${P1}\n`,
      `# T\n\n(tides-2)=\n## Tides\n\n${P1}\n`,
      { before: ['same heading', 'changed heading', 'same paragraph'], counts: { changed: 1, added: 0, removed: 0 } },
    ],
  ])('%s', (_what, before, after, expected) => {
    const got = shape(before, after);
    expect(got.before).toEqual(expected.before);
    expect(got.counts).toEqual(expected.counts);
  });

  it('gives a pair one key and the entries ranges of top-level nodes', () => {
    const { diff } = shape(`# T\n\n(tides)=\n## Tides\n\n${P1}\n`, `# T\n\n${P3}\n\n(tides)=\n## Tides\n\n${P1}\n`);
    expect(diff.before.map((u) => [u.from, u.to, u.change])).toEqual([
      [0, 1, 'same'],
      [1, 3, 'same'],
      [3, 4, 'same'],
    ]);
    expect(diff.after.map((u) => [u.from, u.to, u.change])).toEqual([
      [0, 1, 'same'],
      [1, 2, 'added'],
      [2, 4, 'same'],
      [4, 5, 'same'],
    ]);
    const keys = (list: typeof diff.before) => list.filter((u) => u.change === 'same').map((u) => u.key);
    expect(keys(diff.before)).toEqual(keys(diff.after));
  });

  it('counts shared words as multisets', () => {
    expect(wordSimilarity([], [])).toBe(1);
    expect(wordSimilarity(['a', 'a', 'b'], ['a', 'c'])).toBeCloseTo(2 / 5);
    expect(wordSimilarity(['a'], [])).toBe(0);
  });
});
