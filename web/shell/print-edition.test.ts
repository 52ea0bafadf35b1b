import { afterEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_WORDS } from '../i18n';
import type { LibraryEntry } from '../library/entry';
import type { ShelfBackend } from '../library/shelf';
import type { OpenResult } from '../reader/package/open';
import { type EditionServices, runPrintEdition } from './print-edition';

afterEach(() => vi.restoreAllMocks());

const pdf = new TextEncoder().encode('%PDF-1.4 tides');
const entry: LibraryEntry = {
  id: 'shelf:k',
  kind: 'shelf',
  name: 'tides.fenn',
  item: { key: 'k', name: 'tides.fenn', addedAt: 0 },
};
const entryWithCard = { ...entry, card: { title: 'Tides: A first course' } } as unknown as LibraryEntry;

function services(over: Partial<EditionServices> = {}, hasPdf = true) {
  const shelf = { read: async () => ({ name: 'tides.fenn', bytes: new Uint8Array([1]) }) } as unknown as ShelfBackend;
  const opened = {
    ok: true,
    opened: hasPdf ? { printEdition: { read: async () => ({ ok: true, bytes: pdf }) } } : {},
  } as unknown as OpenResult;
  const busy: (string | undefined)[] = [];
  const shown: unknown[] = [];
  const s: EditionServices = {
    shelf,
    open: async () => opened,
    words: DEFAULT_WORDS,
    busy: (text) => busy.push(text),
    show: (edition) => shown.push(edition),
    ...over,
  };
  return { s, busy, shown };
}

describe('runPrintEdition', () => {
  it('reading without a host that shows PDFs opens the window view, selecting the card on the way back', async () => {
    const { s, busy, shown } = services();
    expect(await runPrintEdition(entryWithCard, 'read', s)).toBeUndefined();
    expect(shown).toEqual([{ title: 'Tides: A first course', bytes: pdf, select: 'shelf:k' }]);
    expect(busy).toEqual(['Opening the print edition…', undefined]);
  });

  it.each([
    ['shown', async () => undefined, undefined],
    [
      'failing with a reason',
      async () => Promise.reject(new Error('no viewer.')),
      { ok: false, message: 'The print edition could not be shown: no viewer.' },
    ],
    [
      'failing without one',
      async () => Promise.reject(new Error('')),
      { ok: false, message: 'The print edition could not be shown. Try again.' },
    ],
  ])('a host that shows PDFs itself: %s', async (_name, showPdf, result) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const call = vi.fn(showPdf);
    const { s, shown } = services({ host: { showPdf: call } });
    expect(await runPrintEdition(entryWithCard, 'read', s)).toEqual(result);
    expect(call).toHaveBeenCalledWith('tides-a-first-course.pdf', pdf);
    expect(shown).toEqual([]);
  });

  it('printing goes to the host under the file name made from the title (the item name without a card)', async () => {
    const printPdf = vi.fn(async () => {});
    const { s } = services({ host: { printPdf } });
    expect(await runPrintEdition(entry, 'print', s)).toBeUndefined();
    expect(printPdf).toHaveBeenCalledWith('tides-fenn.pdf', pdf);
  });

  it('a book without a print edition says so and clears the busy message', async () => {
    const { s, busy, shown } = services({}, false);
    expect(await runPrintEdition(entry, 'read', s)).toEqual({
      ok: false,
      message: "The print edition could not be read from this book's file: it has no print/book.pdf.",
    });
    expect(busy.at(-1)).toBeUndefined();
    expect(shown).toEqual([]);
  });
});
