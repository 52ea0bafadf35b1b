// @vitest-environment happy-dom
import { cleanup, configure, fireEvent, render, waitFor } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_WORDS } from '../i18n';
import type { ProgressSummary } from '../records/progress';
import { BookPanel, type BookPanelProps } from './book-panel';
import type { Card } from './cards';
import { type LibraryEntry, standingOf } from './entry';
import { panelSentence, spokenLine, visibleLine } from './entry-texts';
import { barFill, partBars } from './part-bars';
import { testCard } from './testing/cards';

// A loaded machine runs the whole suite slowly; the default second is too short to wait.
configure({ asyncUtilTimeout: 10_000 });

afterEach(cleanup);

const chapters = (...files: string[]) => files.map((file) => ({ file, children: [] }));
const card = (over: Partial<Card> = {}): Card =>
  testCard('b', { title: 'Tides', chapters: chapters('intro.md', 'a.md', 'b.md', 'c.md'), ...over });
const summary = (gates: [string, boolean][], over: Partial<ProgressSummary> = {}): ProgressSummary => ({
  gates: gates.map(([chapter, passed], i) => ({ id: `g${i}`, chapter, passed })),
  concepts: { shown: 0, total: 0 },
  dueItems: 0,
  started: false,
  ...over,
});
const entry = (over: Partial<LibraryEntry> = {}): LibraryEntry => ({
  id: 'shelf:k',
  kind: 'shelf',
  name: 'tides.fenn',
  card: card(),
  ...over,
});

describe('part bars', () => {
  it('gives a shared chapter to the first part only and leaves front matter out', () => {
    const c = card({
      front: ['intro'],
      parts: [
        { title: 'One', chapters: ['a', 'b'] },
        { title: 'Two', chapters: ['b'] },
      ],
    });
    const bars = partBars(c, DEFAULT_WORDS);
    expect(bars.map((b) => [b.label, [...b.files]])).toEqual([
      ['Part 1 · One', ['a.md', 'b.md']],
      ['Part 2 · Two', []],
      ['Other chapters', ['c.md']],
    ]);
  });

  it('counts no bar for gates in front matter; a book without parts has one bar', () => {
    const c = card({ front: ['intro.md'] });
    const [bar] = partBars(c, DEFAULT_WORDS);
    expect(bar.label).toBe('Whole book');
    expect(
      barFill(
        bar,
        summary([
          ['intro.md', true],
          ['a.md', false],
        ]),
        false,
        DEFAULT_WORDS,
      ),
    ).toEqual({
      count: '0 of 1',
      percent: 0,
    });
  });

  it.each([
    [summary([]), false, 'No checkpoints'],
    [undefined, true, '—'],
    [undefined, false, '…'],
    [
      summary([
        ['a.md', true],
        ['b.md', true],
        ['c.md', false],
      ]),
      false,
      '2 of 3',
    ],
  ])('bar count %#', (s, busy, text) => {
    const [bar] = partBars(card(), DEFAULT_WORDS);
    expect(barFill(bar, s, busy, DEFAULT_WORDS).count).toBe(text);
  });
});

describe('entry texts', () => {
  it.each([
    [entry({ card: undefined, problem: 'It broke.' }), undefined, 'open', 'tides.fenn: It broke.'],
    [entry(), undefined, 'busy', 'Tides. Progress is open in another window.'],
    [entry(), undefined, 'open', 'Tides.'],
    [entry(), summary([]), 'open', 'Tides: not started.'],
    [
      entry(),
      summary(
        [
          ['a.md', true],
          ['b.md', false],
        ],
        { concepts: { shown: 1, total: 3 }, dueItems: 1 },
      ),
      'open',
      'Tides: 1 of 2 checkpoints passed, 1 of 3 skills shown, 1 review due.',
    ],
    [entry(), summary([['a.md', true]], { started: true }), 'open', 'Tides: 1 of 1 checkpoint passed.'],
  ] as const)('panel sentence %#', (e, s, store, sentence) => {
    expect(panelSentence(e, standingOf(undefined, s), store, DEFAULT_WORDS)).toBe(sentence);
  });

  it('writes the lines of a started book with a numbered place', () => {
    const place = { chapter: 'waves', number: 3, title: 'Waves', at: 1 };
    const standing = standingOf(
      place,
      summary([
        ['a.md', true],
        ['b.md', false],
        ['c.md', false],
      ]),
    );
    expect(visibleLine(entry(), standing, DEFAULT_WORDS)).toBe('33% · Ch 3 · Waves');
    expect(spokenLine(entry({ card: card({ review: true }) }), standing, DEFAULT_WORDS)).toBe(
      'Tides. 33% of checkpoints passed, stopped at chapter 3, Waves. Review copy.',
    );
    expect(visibleLine(entry(), standingOf(undefined, undefined), DEFAULT_WORDS)).toBe('Not started');
    expect(visibleLine(entry({ card: undefined }), standingOf(undefined, undefined), DEFAULT_WORDS)).toBe('…');
  });
});

describe('book panel', () => {
  const props = (over: Partial<BookPanelProps> = {}): BookPanelProps => ({
    entry: entry(),
    standing: standingOf(undefined, summary([])),
    store: 'open',
    openQuestions: 0,
    place: 'in this app',
    sheet: false,
    onOpen: vi.fn(),
    onPdf: vi.fn(async () => ({ ok: false, message: 'No luck.' })),
    onRemove: vi.fn(async () => {}),
    ...over,
  });

  it('asks before removing and focuses the question; keeping it gives focus back', async () => {
    const p = props();
    const view = render(<BookPanel {...p} />);
    fireEvent.click(view.getByText('Remove from library…'));
    const question = view.container.querySelector('[data-remove-confirm] p')!;
    expect(question.textContent).toBe(
      'Remove “Tides” from your library? Your progress stays in this app: add the book again to carry on where you stopped.',
    );
    expect(document.activeElement).toBe(question);
    fireEvent.click(view.getByText('Keep it'));
    expect(p.onRemove).not.toHaveBeenCalled();
    expect(document.activeElement).toBe(view.container.querySelector('[data-action="remove"]'));
    fireEvent.click(view.getByText('Remove from library…'));
    fireEvent.click(view.container.querySelector('[data-action="confirm-remove"]')!);
    expect(p.onRemove).toHaveBeenCalledWith(p.entry);
  });

  it('keeps the confirmation open with an alert when removing fails', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const view = render(<BookPanel {...props({ onRemove: async () => Promise.reject(new Error('no')) })} />);
    fireEvent.click(view.getByText('Remove from library…'));
    fireEvent.click(view.container.querySelector('[data-action="confirm-remove"]')!);
    await waitFor(() => expect(view.getByRole('alert').textContent).toBe('The book could not be removed. Try again.'));
    expect((view.container.querySelector('[data-action="confirm-remove"]') as HTMLButtonElement).disabled).toBe(false);
    expect(error).toHaveBeenCalledWith('Fennwold: could not remove the book', expect.any(Error));
    error.mockRestore();
  });

  it('shows the embedded label and no remove control for the embedded book', () => {
    const view = render(
      <BookPanel
        {...props({ entry: entry({ kind: 'embedded', id: 'embedded' }), embeddedLabel: 'Comes with this reader' })}
      />,
    );
    expect(view.container.textContent).toContain('Comes with this reader');
    expect(view.container.querySelector('[data-action="remove"]')).toBeNull();
  });

  it('offers Start or Continue and a review of what is due, and shows a PDF problem', async () => {
    const p = props({
      entry: entry({ card: card({ hasPdf: true }) }),
      standing: standingOf({ chapter: 'a', title: 'A', at: 1 }, summary([], { dueItems: 2 })),
    });
    const view = render(<BookPanel {...p} />);
    expect(view.container.querySelector('[data-action="continue"]')!.textContent).toBe('Continue');
    fireEvent.click(view.getByText('Review 2 due'));
    expect(p.onOpen).toHaveBeenCalledWith(p.entry, 'review');
    fireEvent.click(view.getByText('Read as PDF'));
    await waitFor(() => expect(view.container.querySelector('[data-pdf-problem]')!.textContent).toBe('No luck.'));
  });

  it('shows only the problem for a book that cannot be opened', () => {
    const view = render(<BookPanel {...props({ entry: entry({ card: undefined, problem: 'Gone.' }) })} />);
    expect(view.container.querySelector('[data-entry-problem]')!.textContent).toBe('Gone.');
    expect(view.container.querySelector('[data-progress]')).toBeNull();
    expect(view.container.querySelector('[data-action="continue"]')).toBeNull();
    expect(view.container.querySelector('[data-action="remove"]')).not.toBeNull();
  });
});
