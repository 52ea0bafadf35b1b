// @vitest-environment happy-dom
import { cleanup, configure, fireEvent, render, waitFor } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_WORDS } from '../i18n';
import type { Card } from '../library/cards';
import type { StoreOpener, StoreState } from '../records/opener';
import { MemoryStore } from '../records/store';
import type { Manifest } from '../reader/package/book';
import type { ChapterOutline } from '../reader/pages/outlines';
import { ChapterHead, type SeriesBefore, TocSeries, useBeforeLine } from './series-lines';

configure({ asyncUtilTimeout: 10_000 });
afterEach(cleanup);

const words = DEFAULT_WORDS;
const gate = (id: string) => ({ type: 'fenn:gate', id, certifies: ['c'], requires: { kind: 'all', exercises: ['e'] } });
/** The card of Book 1 of Tides: two checkpoints. */
const bookOne = {
  bookId: 'tides-1',
  language: 'en',
  title: 'Tides One',
  series: { id: 'tides', title: 'Tides', number: 1 },
  graph: { concepts: { c: { title: 'C', requires: [] } } },
  chapters: [
    {
      file: 'one.md',
      children: [
        { type: 'fenn:exercise', id: 'e', concepts: ['c'], variants: 1, children: [] },
        gate('g1'),
        gate('g2'),
      ],
    },
  ],
} as unknown as Card;
/** Book 3 of Tides, which follows Book 1 (Book 2 was never written). */
const manifest = { series: { id: 'tides', title: 'Tides', number: 3, after: 'tides-1' } } as Pick<
  Manifest,
  'series' | 'edition'
>;

/** An opener that is open at once on the given store. */
const openOn = (store: unknown): StoreOpener => ({
  profile: 'default',
  start: () => undefined,
  ready: new Promise(() => {}),
  subscribe(l: (s: StoreState) => void) {
    l({ kind: 'open', store, backend: 'memory' } as StoreState);
    return () => {};
  },
  requestPersistence: async () => undefined,
});

async function storeWithGates(bookId: string, gates: string[]) {
  const store = new MemoryStore();
  for (const [i, gateId] of gates.entries()) await store.recordGatePass({ bookId, gateId, passedAt: 1000 + i });
  return store;
}

function Lines({
  before,
  state,
  m = manifest,
}: {
  before?: SeriesBefore;
  state?: StoreOpener;
  m?: Pick<Manifest, 'series' | 'edition'>;
}) {
  const line = useBeforeLine(m, before, state, () => 5000, words);
  return <TocSeries manifest={m} line={line} open={before?.open} words={words} />;
}

describe('the series-before line', () => {
  it.each([
    {
      name: 'with the card, every checkpoint passed: finished, no button',
      card: true,
      passed: ['g1', 'g2'],
      text: 'This book follows Book 1, Tides One. Every checkpoint in it is passed.',
      state: 'finished',
      button: false,
    },
    {
      name: 'with the card, one of two passed: open, the button opens it',
      card: true,
      passed: ['g1'],
      text: 'This book follows Book 1, Tides One. Checkpoints passed in it: 1 of 2.',
      state: 'open',
      button: true,
    },
    {
      name: 'with the card, nothing done: not started',
      card: true,
      passed: [],
      text: 'This book follows Book 1, Tides One. It is not started yet.',
      state: 'open',
      button: true,
    },
    {
      name: 'without a card: the number one less, gates passed counted from the store, no button',
      card: false,
      passed: ['g1', 'g1', 'g2'],
      text: 'This book follows Book 2 of Tides. Checkpoints passed in it: 2.',
      state: 'open',
      button: false,
    },
    {
      name: 'without a card, nothing passed: not started',
      card: false,
      passed: [],
      text: 'This book follows Book 2 of Tides. It is not started yet.',
      state: 'open',
      button: false,
    },
  ])('$name', async ({ card, passed, text, state, button }) => {
    const open = vi.fn();
    const store = await storeWithGates('tides-1', passed);
    const view = render(<Lines before={card ? { card: bookOne, open } : undefined} state={openOn(store)} />);
    await waitFor(() => expect(view.container.querySelector('.series-before')!.textContent).toContain(text));
    const line = view.container.querySelector('.series-before')!;
    expect(line.getAttribute('data-series-before')).toBe(state);
    const open_ = line.querySelector<HTMLButtonElement>('[data-action="open-before"]');
    expect(open_ !== null).toBe(button);
    if (button) {
      expect(open_!.textContent).toBe('Open Book 1');
      fireEvent.click(open_!);
      expect(open).toHaveBeenCalledOnce();
    }
  });

  it('a store that fails to read leaves the sentence without progress', async () => {
    const failing = { listGates: () => Promise.reject(new Error('disk gone')) };
    const view = render(<Lines state={openOn(failing)} />);
    await new Promise((r) => setTimeout(r, 20));
    expect(view.container.querySelector('.series-before')!.textContent).toBe('This book follows Book 2 of Tides.');
  });

  it('a card of the book before that is not finished and cannot be opened shows no button', async () => {
    const line = render(
      <TocSeries
        manifest={manifest}
        line={{ text: 'This book follows Book 1, Tides One.', number: 1, finished: false }}
        words={words}
      />,
    );
    expect(line.container.querySelector('button')).toBeNull();
  });

  it.each([
    [{ series: { id: 's', title: 'Tides', number: 2 }, edition: 2 }, 'Book 2 of Tides · Second edition'],
    [{ edition: 3 }, 'Third edition'],
    [{ series: { id: 's', title: 'Tides', number: 1 } }, 'Book 1 of Tides'],
  ])('the series place line of %j reads %j', (m, text) => {
    const view = render(<Lines m={m as Pick<Manifest, 'series' | 'edition'>} />);
    expect(view.container.querySelector('[data-toc-series] .toc-series-place')!.textContent).toBe(text);
    expect(view.container.querySelector('.series-before')).toBeNull();
  });

  it('a book in no series and of the first edition has no series block', () => {
    const view = render(<Lines m={{}} />);
    expect(view.container.querySelector('[data-toc-series]')).toBeNull();
  });
});

describe('the chapter head', () => {
  const outline = (number?: number) => ({ slug: 'x', title: 'X', number, sections: [] }) as unknown as ChapterOutline;
  const open = { text: 'This book follows Book 1, Tides One.', number: 1, finished: false };
  const done = { ...open, finished: true };
  it.each([
    {
      name: 'a numbered chapter in part 2',
      o: outline(3),
      part: 2,
      first: false,
      line: undefined,
      eyebrow: 'Part 2 · Chapter 3',
      series: false,
    },
    {
      name: 'a numbered chapter in no part',
      o: outline(3),
      part: undefined,
      first: false,
      line: undefined,
      eyebrow: 'Chapter 3',
      series: false,
    },
    {
      name: 'the first chapter after an unfinished book',
      o: outline(1),
      part: 1,
      first: true,
      line: open,
      eyebrow: 'Part 1 · Chapter 1',
      series: true,
    },
    {
      name: 'an unnumbered first chapter after an unfinished book',
      o: outline(),
      part: undefined,
      first: true,
      line: open,
      eyebrow: undefined,
      series: true,
    },
    {
      name: 'an unnumbered first chapter after a finished book',
      o: outline(),
      part: undefined,
      first: true,
      line: done,
      eyebrow: undefined,
      series: false,
    },
    {
      name: 'a later chapter keeps no series line',
      o: outline(2),
      part: undefined,
      first: false,
      line: open,
      eyebrow: 'Chapter 2',
      series: false,
    },
  ])('$name', ({ o, part, first, line, eyebrow, series }) => {
    const view = render(<ChapterHead outline={o} part={part} first={first} line={line} words={words} />);
    const head = view.container.querySelector('.chapter-head');
    if (eyebrow === undefined && !series) return expect(head).toBeNull();
    expect(head!.querySelector('.chapter-eyebrow')?.textContent).toBe(eyebrow);
    expect(head!.querySelector('.chapter-eyebrow-part')?.textContent).toBe(
      part === undefined ? undefined : `Part ${part} · `,
    );
    expect(head!.querySelector('.series-before') !== null).toBe(series);
  });
});
