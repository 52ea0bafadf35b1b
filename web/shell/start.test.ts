import { describe, expect, it, vi } from 'vitest';
import type { ShelfBackend } from '../library/shelf';
import type { OpenedBook, OpenResult } from '../reader/package/open';
import { bookAddress, libraryAddress, resumeRoute } from './address';
import type { FennHost } from './host/contract';
import { PLACES_KEY } from './places-store';
import { immediateChoice, runStart, type StartDeps } from './start';

const book = { book: { manifest: { id: 'b' } } } as unknown as OpenedBook;
const openOk = async (): Promise<OpenResult> => ({ ok: true, opened: book });
const shelf = (items: { key: string; name: string }[] = []) =>
  ({
    id: 'host',
    list: async () => items.map((i) => ({ ...i, addedAt: 1 })),
    read: async (key: string) => ({ name: `${key}.fenn`, bytes: new Uint8Array([1]) }),
  }) as unknown as ShelfBackend;
const withInitial = { name: 'h', initialPackage: async () => null } as FennHost;

describe('immediate choice', () => {
  it.each([
    ['?package=a.fenn', undefined, false, 'opening'],
    ['?package=a.fenn&library', undefined, false, 'opening'],
    ['?book=last', undefined, false, 'opening'],
    ['?library', withInitial, true, 'library'],
    ['', withInitial, false, 'opening'],
    ['', undefined, true, 'book'],
    ['', undefined, false, 'library'],
    ['?book=other', undefined, false, 'library'],
  ])('%s (host %#)', (search, host, embedded, choice) => {
    expect(immediateChoice(new URLSearchParams(search), host, embedded)).toBe(choice);
  });
});

describe('start', () => {
  const deps = (search: string, over: Partial<StartDeps> = {}): StartDeps => ({
    query: new URLSearchParams(search),
    href: `fennwold://localhost/index.html${search}`,
    shelf: shelf(),
    fetch: vi.fn(async () => new Response(new Uint8Array([1, 2]))),
    open: openOk,
    readLast: async () => undefined,
    rememberItem: vi.fn(async () => true),
    log: { error: () => {}, warn: () => {} },
    ...over,
  });

  it('refuses a package address of another origin without a request', async () => {
    const d = deps('?package=https://elsewhere.example/x.fenn');
    const out = await runStart(d);
    expect(d.fetch).not.toHaveBeenCalled();
    expect(out).toMatchObject({
      kind: 'library',
      options: {
        focus: 'title',
        refusal: {
          code: 'load',
          say: { key: 'refusal.otherSite' },
          detail: 'https://elsewhere.example/x.fenn is not on fennwold://localhost',
        },
      },
    });
  });

  it('refuses a package answered with 404, its detail ending with the status', async () => {
    const out = await runStart(
      deps('?package=books/t%C3%A9.fenn', { fetch: async () => new Response('', { status: 404 }) }),
    );
    expect(out.kind).toBe('library');
    const refusal = (out as { options: { refusal: { name: string; detail: string; say: { key: string } } } }).options
      .refusal;
    expect(refusal.name).toBe('té.fenn');
    expect(refusal.say.key).toBe('refusal.notLoaded');
    expect(refusal.detail).toMatch(/: HTTP 404$/);
  });

  it('fetches a same-origin package, named by its last path segment, and lets it arrive', async () => {
    const out = await runStart(deps('?package=books/a.fenn&library'));
    expect(out).toMatchObject({ kind: 'arrive', name: 'a.fenn', bytes: new Uint8Array([1, 2]) });
  });

  it('shows the last-gone note for no record, and for a record of another shelf', async () => {
    for (const last of [undefined, { kind: 'item' as const, shelf: 'browser', key: 'k', name: 'n' }]) {
      expect(await runStart(deps('?book=last', { readLast: async () => last }))).toEqual({
        kind: 'library',
        options: { note: { key: 'library.lastGone' } },
      });
    }
  });

  it('reopens the last shelf item as a book and records it again', async () => {
    const d = deps('?book=last', {
      shelf: shelf([{ key: 'k', name: 'n.fenn' }]),
      readLast: async () => ({ kind: 'item', shelf: 'host', key: 'k', name: 'n.fenn' }),
    });
    expect(await runStart(d)).toEqual({ kind: 'book', opened: book });
    expect(d.rememberItem).toHaveBeenCalledWith('host', 'k', 'n.fenn');
  });

  it('shows the library without a note when the host has no package and there is no embedded book', async () => {
    expect(await runStart(deps('', { host: withInitial }))).toEqual({ kind: 'library', options: {} });
  });

  it('says why a hand-over failed, without its trailing full stop', async () => {
    const host = { name: 'h', initialPackage: async () => Promise.reject(new Error('no such file.')) } as FennHost;
    expect(await runStart(deps('', { host }))).toEqual({
      kind: 'library',
      options: { note: { key: 'library.handOverReason', params: { reason: 'no such file' } } },
    });
  });
});

describe('address', () => {
  it.each([
    [
      'fennwold://localhost/index.html?package=a.fenn&x=1',
      true,
      '#/two',
      'fennwold://localhost/index.html?x=1&book=last#/two',
    ],
    ['fennwold://localhost/index.html?library&book=last', false, undefined, 'fennwold://localhost/index.html'],
  ])('book address of %s', (href, packaged, route, expected) => {
    expect(bookAddress(href, packaged, route)).toBe(expected);
  });

  it.each([
    ['fennwold://localhost/index.html?book=last#/two', 'fennwold://localhost/index.html?library'],
    ['fennwold://localhost/index.html?package=a&x=1&library=', 'fennwold://localhost/index.html?library&x=1'],
  ])('library address of %s', (href, expected) => {
    expect(libraryAddress(href)).toBe(expected);
  });

  it('resumes at the place kept unless its chapter is gone or its section is a mark anchor', () => {
    const storage = new Map<string, string>();
    const s = {
      getItem: (k: string) => storage.get(k) ?? null,
      setItem: (k: string, v: string) => storage.set(k, v),
    } as unknown as Storage;
    const b = { id: 'b', language: 'en', slugs: ['one', 'two'] };
    storage.set(PLACES_KEY, JSON.stringify({ 'b@en': { chapter: 'two', title: 'Two', section: 'speed', at: 1 } }));
    expect(resumeRoute('continue', b, s)).toBe('#/two/speed');
    expect(resumeRoute('review', b, s)).toBe('#/review');
    storage.set(PLACES_KEY, JSON.stringify({ 'b@en': { chapter: 'two', title: 'Two', section: '@mark-12', at: 1 } }));
    expect(resumeRoute('continue', b, s)).toBe('#/two');
    storage.set(PLACES_KEY, JSON.stringify({ 'b@en': { chapter: 'gone', title: 'Gone', at: 1 } }));
    expect(resumeRoute('continue', b, s)).toBeUndefined();
  });
});
