import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../../i18n/catalogues';
import { openNodeSqlite } from '../../records/node-sqlite';
import { LearnerStore, MemoryStore } from '../../records/store';
import type { MarkRecord } from '../../records/types';
import type { ContentNode } from '../package/content';
import { buildOutlines, type ChapterOutline } from '../pages/outlines';
import { compareEntries, findPassage, locateMark, markAddress, markIdOf, similarity } from './find';
import { cutText, markPlace, markQuote, passageLabel } from './labels';
import { MarksState, type MarksStore } from './marks-state';
import { anchorOf, passages, sameAnchor } from './passages';

const t = (value: string): ContentNode => ({ type: 'text', value });
const h = (depth: number, text: string): ContentNode => ({ type: 'heading', depth, children: [t(text)] });
const p = (...children: ContentNode[]): ContentNode => ({ type: 'paragraph', children });
const LONG = 'Speed is the distance travelled divided by the time it took, measured in metres per second.';

function book(chapters: Record<string, ContentNode[]>): ChapterOutline[] {
  return buildOutlines(
    Object.entries(chapters).map(([file, children]) => ({ file: `chapters/${file}.md`, children })),
    ['review', 'progress'],
    ['preface'],
    undefined,
    1,
  );
}

const ONE: ContentNode[] = [
  h(1, 'Motion'),
  p(t('Intro '), { type: 'inlineMath', value: '\\alpha' }, t(' text.')),
  h(2, 'Speed'),
  p(t(LONG)),
  { type: 'math', value: 'v = \\frac{d}{t}', label: 'eq-v', enumerator: '1' },
  { type: 'block', children: [p(t('Inside a block.'))] },
  { type: 'mystTarget', label: 'sec-units' },
  h(3, 'Units'),
  {
    type: 'fenn:exercise',
    id: 'ex-a',
    enumerator: '1',
    children: [p(t('How fast?')), { type: 'fenn:hint', children: [p(t('Divide.'))] }],
  },
  { type: 'thematicBreak' },
  { type: 'admonition', kind: 'important', children: [p(t('Keep units.'))] },
  { type: 'html', value: '<i>x</i>' },
];

describe('passages', () => {
  const [outline] = book({ one: ONE });
  const list = passages(outline);

  it('lists the readable blocks with their sections, places and quotes', () => {
    expect(list.map((x) => [x.kind, x.section, x.paragraph, x.quote.slice(0, 20)])).toEqual([
      ['heading', 'motion', 0, 'Motion'],
      ['paragraph', 'motion', 1, 'Intro \\alpha text.'],
      ['heading', 'speed', 0, 'Speed'],
      ['paragraph', 'speed', 1, LONG.slice(0, 20)],
      ['formula', 'speed', 2, 'v = \\frac{d}{t}'],
      ['paragraph', 'speed', 3, 'Inside a block.'],
      ['heading', 'sec-units', 0, 'Units'],
      ['exercise', 'sec-units', 1, 'How fast?'],
      ['rule', 'sec-units', 2, '[rule]'],
      ['key-idea', 'sec-units', 3, 'Keep units.'],
    ]);
  });

  it('keeps 80 characters of a long text and a readable form of formulas', () => {
    expect([...list[3].quote].length).toBe(80);
    expect(list[3].longer).toBe(true);
    expect(list[1].shown).toBe('Intro α text.');
    expect(list[0].shown).toBeUndefined();
  });

  it('names blocks by their ids, headings by the target before them', () => {
    expect(list[7]).toMatchObject({ block: 'ex-a', domId: 'exercise-ex-a', number: '1' });
    expect(list[6]).toMatchObject({ block: 'sec-units', domId: 'sec-units' });
    expect(list[2].block).toBeUndefined();
    expect(anchorOf(list[7])).toEqual({ block: 'ex-a', section: 'sec-units', quote: 'How fast?' });
    expect(anchorOf(list[3])).toEqual({ section: 'speed', paragraph: 1, quote: list[3].quote });
  });

  it('compares anchors by block when either has one', () => {
    expect(sameAnchor({ block: 'a', quote: 'x' }, { block: 'a', quote: 'y' })).toBe(true);
    expect(sameAnchor({ block: 'a' }, { section: 's', paragraph: 0, quote: 'q' })).toBe(false);
    expect(sameAnchor({ section: 's', paragraph: 0, quote: 'q' }, { section: 's', paragraph: 0, quote: 'q' })).toBe(
      true,
    );
    expect(sameAnchor({ section: 's', paragraph: 0, quote: 'q' }, { section: 's', paragraph: 1, quote: 'q' })).toBe(
      false,
    );
  });
});

describe('similarity', () => {
  it.each([
    ['Night', 'night', 1],
    ['a', 'a', 1],
    ['a', 'b', 0],
    ['', '', 1],
    ['abcd', 'wxyz', 0],
    ['night', 'nacht', 0.25],
  ])('%j ~ %j', (a, b, score) => {
    expect(similarity(a, b)).toBeCloseTo(score, 6);
  });
});

describe('finding a passage again', () => {
  const [outline] = book({ one: ONE });
  const list = passages(outline);

  it.each([
    ['by block id after the exercise moved', { block: 'ex-a', section: 'elsewhere', quote: 'old' }, true, 7],
    [
      'by exact quote, nearest in the same section',
      { section: 'speed', paragraph: 9, quote: 'Inside a block.' },
      false,
      5,
    ],
    [
      'by a quote edited a little',
      { section: 'speed', paragraph: 1, quote: LONG.slice(0, 80).replace('Speed is', 'Speed was') },
      true,
      3,
    ],
    [
      'not by similarity when not allowed',
      { section: 'speed', paragraph: 1, quote: LONG.slice(0, 80).replace('Speed is', 'Speed was') },
      false,
      undefined,
    ],
    ['not by a different text', { section: 'speed', paragraph: 1, quote: 'Something else entirely.' }, true, undefined],
    [
      'a missing block falls back to the quote among unblocked passages',
      { block: 'gone', quote: 'Keep units.' },
      true,
      9,
    ],
  ] as const)('%s', (_name, anchor, similar, index) => {
    expect(findPassage(anchor, list, similar)?.index).toBe(index);
  });

  it('looks in other chapters for blocks and long quotes only', () => {
    const outlines = book({
      one: [h(1, 'One'), p(t('Short one.'))],
      two: [h(1, 'Two'), p(t('Short one.')), p(t(LONG)), { type: 'fenn:exercise', id: 'ex-a', children: [] }],
    });
    const mark = (anchor: MarkRecord['anchor']): MarkRecord => ({
      bookId: 'b',
      chapter: 'one',
      kind: 'bookmark',
      anchor,
      createdAt: 1,
      updatedAt: 1,
    });
    expect(locateMark(mark({ block: 'ex-a' }), outlines)).toMatchObject({
      chapterIndex: 1,
      passage: { kind: 'exercise' },
    });
    expect(locateMark(mark({ section: 'x', paragraph: 3, quote: LONG.slice(0, 80) }), outlines)).toMatchObject({
      chapterIndex: 1,
      passage: { index: 2 },
    });
    const short = locateMark(mark({ section: 'x', paragraph: 0, quote: 'Short two.' }), outlines);
    expect(short.chapterIndex).toBe(0);
    expect(short.passage).toBeUndefined();
    expect(locateMark({ ...mark({ quote: 'x' }), chapter: 'gone' }, outlines)).toMatchObject({
      chapterIndex: -1,
      outline: undefined,
    });
  });
});

describe('labels', () => {
  const outlines = book({ preface: [h(1, 'Preface'), p(t('Hello there.'))], one: ONE });
  const list = passages(outlines[1]);

  it.each([
    [7, 'Exercise 1'],
    [0, 'Heading: Motion'],
    [3, '“Speed is the distance travelled divided by the time it took, measured in metres…”'],
    [1, '“Intro α text.”'],
    [4, 'Formula: v = d/t'],
    [8, 'Break'],
    [9, 'Key idea: Keep units.'],
  ])('passage %d', (index, label) => {
    expect(passageLabel(list[index], 80, DEFAULT_WORDS)).toBe(label);
  });

  it('cuts at a space past 60% and drops trailing punctuation', () => {
    expect(cutText('one two three, four', 16)).toBe('one two three…');
    expect(cutText('abcdefghij klm', 12)).toBe('abcdefghij…');
    expect(cutText('short', 10)).toBe('short');
  });

  it('places a mark by chapter and section, or says what went missing', () => {
    const mk = (anchor: MarkRecord['anchor'], chapter = 'one'): MarkRecord => ({
      bookId: 'b',
      chapter,
      kind: 'question',
      anchor,
      createdAt: 1,
      updatedAt: 1,
    });
    const at = (m: MarkRecord) => markPlace(locateMark(m, outlines), DEFAULT_WORDS);
    expect(at(mk({ section: 'speed', paragraph: 1, quote: LONG.slice(0, 80) }))).toBe('Ch 1 · Speed');
    expect(at(mk({ section: 'motion', paragraph: 1, quote: list[1].quote }))).toBe('Ch 1 · Motion');
    expect(at(mk({ section: 'preface', paragraph: 1, quote: 'Hello there.' }, 'preface'))).toBe('Preface');
    expect(at(mk({ section: 'x', paragraph: 0, quote: 'nothing like it' }))).toBe('Ch 1 · The passage changed');
    expect(at(mk({ quote: 'x' }, 'gone'))).toBe('A chapter no longer in the book');
    expect(
      markQuote(locateMark(mk({ section: 'x', paragraph: 0, quote: 'nothing like it' }), outlines), 120, DEFAULT_WORDS),
    ).toBe('It read: “nothing like it”');
    expect(
      markQuote(locateMark(mk({ section: 'x', paragraph: 0, quote: '[rule]' }, 'gone'), outlines), 120, DEFAULT_WORDS),
    ).toBeUndefined();
  });

  it('orders open questions, bookmarks, then resolved questions', () => {
    const mk = (id: number, kind: 'bookmark' | 'question', resolvedAt?: number): MarkRecord => ({
      id,
      bookId: 'b',
      chapter: 'one',
      kind,
      anchor: { block: 'ex-a' },
      createdAt: 1,
      updatedAt: 1,
      ...(resolvedAt ? { resolvedAt } : {}),
    });
    const entries = [
      mk(1, 'question', 5),
      mk(2, 'bookmark'),
      mk(3, 'question'),
      { ...mk(4, 'question'), chapter: 'gone' },
    ].map((m) => locateMark(m, outlines));
    expect(entries.sort(compareEntries).map((e) => e.mark.id)).toEqual([3, 4, 2, 1]);
  });

  it('writes and reads mark addresses', () => {
    expect(markAddress(12)).toBe('@mark-12');
    expect(markIdOf('@mark-12')).toBe(12);
    expect(markIdOf('@mark-')).toBeUndefined();
    expect(markIdOf('@mark-1234567890123456')).toBeUndefined();
    expect(markIdOf('speed')).toBeUndefined();
  });
});

const dir = mkdtempSync(join(tmpdir(), 'fenn-marks-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));
let files = 0;

const STORES: [string, () => Promise<MarksStore>][] = [
  ['memory', async () => new MemoryStore()],
  ['sqlite', async () => LearnerStore.open(openNodeSqlite(join(dir, `p${files++}.sqlite3`)))],
];

describe.each(STORES)('marks state over the %s store', (_name, open) => {
  const outlines = book({ preface: [h(1, 'Preface'), p(t('Hello there.'))], one: ONE });
  const list = passages(outlines[1]);
  const setup = async () => {
    let clock = 1000;
    const warnings: string[] = [];
    const state = new MarksState({
      store: await open(),
      bookId: 'b',
      outlines,
      now: () => clock,
      words: DEFAULT_WORDS,
      warn: (m) => warnings.push(m),
      timers: { setTimeout: () => 0, clearTimeout: () => undefined },
    });
    await state.load();
    return { state, warnings, tick: (ms: number) => (clock += ms), back: (ms: number) => (clock -= ms) };
  };

  it('bookmarks a place once and says so', async () => {
    const { state } = await setup();
    expect(state.available.value).toBe(true);
    expect(await state.bookmarkHere(outlines[1], list[3])).toBe(true);
    expect(state.message.value?.text).toBe(
      'Bookmarked: Chapter 1, Speed. It is listed in the contents, under Your marks.',
    );
    expect(await state.bookmarkHere(outlines[1], list[3])).toBe(false);
    expect(state.message.value?.text).toBe('This place is already bookmarked: Chapter 1, Speed.');
    expect(state.entries.value).toHaveLength(1);
    expect(await state.bookmarkHere(outlines[0], passages(outlines[0])[1])).toBe(true);
    expect(state.message.value?.text).toBe('Bookmarked: Preface. It is listed in the contents, under Your marks.');
  });

  it('keeps a question through resolving and reopening, and its note', async () => {
    const { state, tick, back } = await setup();
    const id = (await state.addQuestion(outlines[1], list[7], '  why?  '))!;
    expect(state.message.value?.text).toBe(
      'Saved: Exercise 1. It is in the margin, and in the contents under Your marks.',
    );
    tick(500);
    expect(await state.setResolved(id, true)).toBe(true);
    let mark = state.entries.value[0].mark;
    expect(mark).toMatchObject({ createdAt: 1000, updatedAt: 1500, resolvedAt: 1500, note: 'why?' });
    back(2000);
    expect(await state.setResolved(id, false)).toBe(true);
    mark = state.entries.value[0].mark;
    expect(mark.createdAt).toBe(1000);
    expect(mark.updatedAt).toBe(1500);
    expect(mark.resolvedAt).toBeUndefined();
    expect(await state.saveNote(id, '   ')).toBe(true);
    expect(state.entries.value[0].mark.note).toBeUndefined();
    expect(state.message.value?.text).toBe('Note saved.');
  });

  it('reads back what it wrote after a reload, then removes it', async () => {
    const store = await open();
    const make = () =>
      new MarksState({
        store,
        bookId: 'b',
        outlines,
        now: () => 5,
        words: DEFAULT_WORDS,
        timers: { setTimeout: () => 0, clearTimeout: () => undefined },
      });
    const first = make();
    await first.load();
    const id = (await first.addQuestion(outlines[1], list[3], 'unclear'))!;
    const again = make();
    await again.load();
    expect(again.entries.value.map((e) => [e.mark.id, e.passage?.index, e.mark.note])).toEqual([[id, 3, 'unclear']]);
    expect(await again.remove(id)).toBe(true);
    expect(again.message.value?.text).toBe('Question removed.');
    const third = make();
    await third.load();
    expect(third.entries.value).toEqual([]);
  });

  it('says a write failed and keeps the old state', async () => {
    const { state, warnings } = await setup();
    const id = (await state.addQuestion(outlines[1], list[3], ''))!;
    const broken = new MarksState({
      store: {
        listMarks: async () => state.entries.value.map((e) => e.mark),
        addMark: async () => 1,
        updateMark: async () => {
          throw new Error('read-only');
        },
        removeMark: async () => true,
      },
      bookId: 'b',
      outlines,
      now: () => 9,
      words: DEFAULT_WORDS,
      warn: (m) => warnings.push(m),
      timers: { setTimeout: () => 0, clearTimeout: () => undefined },
    });
    await broken.load();
    expect(await broken.setResolved(id, true)).toBe(false);
    expect(broken.message.value?.text).toBe('That could not be saved: your progress is not open for writing here.');
    expect(broken.entries.value[0].mark.resolvedAt).toBeUndefined();
    expect(warnings).toEqual(['Fennwold: could not save your bookmark or question']);
  });
});

describe('marks without a readable store', () => {
  it('stay unavailable and warn', async () => {
    const warnings: string[] = [];
    const outlines = book({ one: ONE });
    const state = new MarksState({
      store: {
        listMarks: async () => {
          throw new Error('locked');
        },
        addMark: async () => 1,
        updateMark: async () => true,
        removeMark: async () => true,
      },
      bookId: 'b',
      outlines,
      now: () => 1,
      words: DEFAULT_WORDS,
      warn: (m) => warnings.push(m),
    });
    await state.load();
    expect(state.available.value).toBe(false);
    expect(warnings).toEqual(['Fennwold: could not read your bookmarks and questions']);
    expect(await state.bookmarkHere(outlines[0], passages(outlines[0])[0])).toBe(false);
    expect(state.message.value?.text).toBe('That could not be saved: your progress is not open for writing here.');
  });
});
