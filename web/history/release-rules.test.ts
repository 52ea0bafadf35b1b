import { describe, expect, it } from 'vitest';
import { memoryBookFs } from '../source/testing';
import { SOUND_BOOK, checkFolder } from './check-fixtures';
import { runChecks } from './check-runner';
import type { Diagnostic } from './diagnostic';
import { RULES } from './rules';
import { editionText } from './series-rules';

const RELEASE = new Set(RULES.filter((r) => r.group === 'release').map((r) => r.rule));
const releaseOf = (list: readonly Diagnostic[]) => list.filter((d) => RELEASE.has(d.rule));

const MORE = [
  '(more-label)=',
  '# More',
  '',
  '::::{exercise} more-one',
  ':concepts: speed',
  '',
  'A car covers 60 m in 3 s. What is its speed?',
  '',
  ':::{answer} number',
  ':id: v',
  ':expect: 20 m/s',
  ':units: m/s',
  ':::',
  '',
  ':::{solution}',
  'Divide: $60 / 3 = 20$.',
  ':::',
  '::::',
  '',
].join('\n');
const book = (release: string) => SOUND_BOOK['book.yml'] + release;
const ONLY_FIRST = 'release:\n  chapters: [01-speed]\n';
const BOTH = 'release:\n  chapters: [01-speed, 02-more]\n';
const lock = (released: Record<string, string>) =>
  JSON.stringify({ format: 'fenn.lock', version: 1, book: 'org.example.sound', ids: {}, released }, null, 2);
const firstWith = (words: string) => `${SOUND_BOOK['chapters/01-speed.md']}\n${words}\n`;

describe('the release rules', () => {
  it.each([
    [
      'a released chapter left out',
      { 'book.yml': book(ONLY_FIRST), 'fenn.lock': lock({ '02-more': 'More' }) },
      { 'book.yml': book(BOTH), 'fenn.lock': lock({ '02-more': 'More' }) },
      [
        {
          severity: 'error',
          rule: 'release-withdrawn',
          file: 'book.yml',
          line: 10,
          directive: 'release',
          message:
            '02-more (More) was released before, and this release leaves it out; a learner may have progress in it, so a released chapter is fixed in place, never taken back',
          fix: 'add 02-more to release.chapters',
        },
      ],
    ],
    [
      'a released chapter renamed and left out',
      { 'book.yml': book(ONLY_FIRST), 'fenn.lock': lock({ '02-extra': 'More' }) },
      { 'book.yml': book(BOTH), 'fenn.lock': lock({ '02-extra': 'More' }) },
      [
        {
          severity: 'error',
          rule: 'release-withdrawn',
          file: 'book.yml',
          line: 10,
          directive: 'release',
          message: '02-extra (More) was released before; it is 02-more now, and this release leaves it out',
          fix: 'add 02-more to release.chapters: a released chapter is fixed in place, never taken back',
        },
      ],
    ],
    [
      'a released chapter gone',
      { 'fenn.lock': lock({ '02-mor': 'Gone' }) },
      { 'fenn.lock': lock({ '02-more': 'More' }) },
      [
        {
          severity: 'error',
          rule: 'release-withdrawn',
          file: 'fenn.lock',
          line: 7,
          directive: 'release',
          message:
            'fenn.lock records 02-mor (Gone) as released, but the book has no chapter 02-mor any more; a learner may have progress in it',
          fix: 'restore chapters/02-mor.md; if you renamed it to 02-more, release 02-more and write "02-more" in place of "02-mor" in "released" in fenn.lock; if you took it out on purpose, retire its ids and remove its line from "released" in fenn.lock',
        },
      ],
    ],
    [
      'a mention of a chapter still to come',
      { 'book.yml': book(ONLY_FIRST), 'chapters/01-speed.md': firstWith('Chapter 2 builds on this.') },
      { 'book.yml': book(ONLY_FIRST), 'chapters/01-speed.md': firstWith('`Chapter 2` builds on this.') },
      [
        {
          severity: 'note',
          rule: 'release-mention',
          file: 'chapters/01-speed.md',
          line: 60,
          message: '"Chapter 2" names More, which is still to come in this release (the contents show it coming)',
          fix: 'keep it if the chapter is on its way; release 02-more or reword the sentence if the promise no longer holds',
        },
      ],
    ],
    [
      'a released chapter practising a concept only a left-out checkpoint teaches',
      { 'book.yml': book('release:\n  chapters: [02-more]\n') },
      { 'book.yml': book(BOTH) },
      [
        {
          severity: 'error',
          rule: 'release-prerequisite',
          file: 'book.yml',
          line: 11,
          directive: 'release',
          message:
            'release ships 02-more, which practises the concept "speed" (Speed), but no released chapter teaches it with a checkpoint, so a learner could never show it until a later release',
          fix: 'add 01-speed to release.chapters: its checkpoint speed-check certifies "speed"',
        },
      ],
    ],
    [
      'a link into a chapter the release leaves out',
      { 'book.yml': book(ONLY_FIRST), 'chapters/01-speed.md': firstWith('See {ref}`more-label`.') },
      { 'book.yml': book(BOTH), 'chapters/01-speed.md': firstWith('See {ref}`more-label`.') },
      [
        {
          severity: 'error',
          rule: 'release-link',
          file: 'chapters/01-speed.md',
          line: 60,
          directive: 'ref',
          message:
            'the {ref} to "more-label" points into 02-more, which this release leaves out, so the link would lead nowhere',
          fix: 'add 02-more to release.chapters, or name it in words ("Chapter 2"), which the contents show coming',
        },
      ],
    ],
  ])('%s', async (_name, faulty, clean, expected) => {
    const base = { 'chapters/02-more.md': MORE };
    expect(releaseOf((await checkFolder({ ...base, ...faulty })).diagnostics)).toEqual(expected);
    expect(releaseOf((await checkFolder({ ...base, ...clean })).diagnostics)).toEqual([]);
  });

  it('does not run with --all', async () => {
    const run = await checkFolder(
      { 'chapters/02-more.md': MORE, 'book.yml': book(ONLY_FIRST), 'fenn.lock': lock({ '02-more': 'More' }) },
      { all: true },
    );
    expect(releaseOf(run.diagnostics)).toEqual([]);
  });
});

const ONE =
  'id: org.example.one\ntitle: One\nversion: 1.0.0\nspec: "1.0"\nlanguage: en\nauthors: [A]\n' +
  'capabilities:\n  required: []\n  optional: []\n';
const series = (number: number, first: number, extra = '') =>
  `series:\n  id: org.example.series\n  title: Series\n  number: ${number}\n  after: org.example.one\n  first-chapter: ${first}\n${extra}`;
const before = (first: number, extra = '') =>
  `series:\n  id: org.example.series\n  title: Series\n  number: 1\n  first-chapter: ${first}\n${extra}`;
const SIBLING_CHAPTERS = { 'chapters/01-a.md': '# A\n', 'chapters/02-b.md': '# B\n', 'chapters/.x.md': '' };

async function seriesFindings(mine: string, theirs: string, chapters = SIBLING_CHAPTERS) {
  const files = { ...SOUND_BOOK, 'book.yml': SOUND_BOOK['book.yml'] + mine };
  const siblings = [
    memoryBookFs({ 'book.yml': ONE.replace('org.example.one', 'other') + theirs, ...chapters }, '/books/other'),
    memoryBookFs({ 'book.yml': ONE + theirs, ...chapters }, '/books/one'),
  ];
  const run = await runChecks('/books/two', {
    fs: memoryBookFs(files, '/books/two'),
    git: false,
    python: false,
    siblings: async () => siblings,
  });
  return releaseOf(run.diagnostics).map((d) => [d.rule, d.line, d.message, d.fix]);
}

describe('the series rules', () => {
  const BOOK = 'org.example.one, in ../one';
  it.each([
    ['in step with the book before', series(2, 3), before(1), []],
    [
      'the book before is in no series',
      series(2, 3),
      '',
      [
        [
          'series-previous',
          14,
          `the book before this one, ${BOOK}, is in no series`,
          'give its book.yml series: with id: org.example.series and number: 1, or name the right book in after:',
        ],
      ],
    ],
    [
      'another series',
      series(2, 3),
      before(1).replace('org.example.series', 'org.example.else'),
      [
        [
          'series-previous',
          14,
          `the book before this one, ${BOOK}, is in the series org.example.else, not org.example.series`,
          'write the same series id in both books, or name the right book in after:',
        ],
      ],
    ],
    [
      'another edition',
      `${series(2, 3)}edition: 2\n`,
      before(1),
      [
        [
          'series-previous',
          14,
          `the book before this one, ${BOOK}, is the first edition and this book the second edition: a series is told apart by edition, so the reader does not count one in the other`,
          'name in after: the book of the second edition that comes before this one',
        ],
      ],
    ],
    [
      'a number that skips and chapters that do not carry on',
      series(3, 5),
      before(1),
      [
        [
          'series-previous',
          13,
          `this is book 3 of the series, and the book before it, ${BOOK}, is book 1`,
          'make this book number: 2, or name the right book in after:',
        ],
        [
          'series-numbering',
          15,
          `the book before this one, ${BOOK}, ends at Chapter 2, so this book's chapters carry on from Chapter 3, not 5`,
          'write first-chapter: 3 under series:',
        ],
      ],
    ],
  ])('%s', async (_name, mine, theirs, expected) => {
    expect(await seriesFindings(mine, theirs)).toEqual(expected);
  });

  it('counts the book before from its first chapter, its chapter files and its coming chapters', async () => {
    expect(await seriesFindings(series(2, 7), `${before(4)}coming: [Later]\n`)).toEqual([]);
  });

  it.each([
    [1, 'the first edition'],
    [5, 'the fifth edition'],
    [6, 'the 6th edition'],
    [11, 'the 11th edition'],
    [21, 'the 21st edition'],
    [22, 'the 22nd edition'],
    [23, 'the 23rd edition'],
    [112, 'the 112th edition'],
  ])('edition %i reads "%s"', (n, text) => expect(editionText(n)).toBe(text));
});
