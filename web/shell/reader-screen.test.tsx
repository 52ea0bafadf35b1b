// @vitest-environment happy-dom
import { act, cleanup, configure, render, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MemoryStore } from '../records/store';
import type { OpenedBook } from '../reader/package/open';
import { assetType } from '../reader/package/asset-type';
import { ReaderScreen } from './reader-screen';
import type { OpenSession } from './session-status';
import { openRealSession } from './testing/real-session';
import { sentOpener } from './testing/sent-opener';

// A loaded machine runs the whole suite slowly; the default second is too short to wait.
configure({ asyncUtilTimeout: 10_000 });

const heading = (text: string, depth = 1) => ({ type: 'heading', depth, children: [{ type: 'text', value: text }] });
const book = (manifest: Record<string, unknown> = {}): OpenedBook =>
  ({
    book: {
      manifest: {
        id: 'tides',
        title: 'Tides',
        subtitle: 'A first course',
        version: '1.0.0',
        language: 'en',
        authors: [],
        ...manifest,
      },
      graph: { concepts: {} },
      chapters: [
        { file: 'one.md', children: [heading('One'), heading('Waves', 2)] },
        { file: 'two.md', children: [heading('Two')] },
      ],
      assets: {},
      graders: {},
    },
    data: {},
    missing: [],
    origin: { kind: 'dev' },
  }) as unknown as OpenedBook;

const root = document.documentElement;
beforeEach(() => {
  localStorage.clear();
  history.replaceState(null, '', '/index.html?book=last');
});
afterEach(() => {
  cleanup();
  root.removeAttribute('data-session');
  root.removeAttribute('data-session-error');
});

describe('reader screen', () => {
  it('titles the review view with the view and the full title', async () => {
    history.replaceState(null, '', '/index.html#/review');
    render(<ReaderScreen opened={book()} />);
    await waitFor(() => expect(document.title).toBe('Review · Tides: A first course'));
  });

  it('shows the first chapter for an empty route, records the place, and lists one unclassed group without parts', async () => {
    const view = render(<ReaderScreen opened={book()} now={() => 42} />);
    expect(view.container.querySelector('main#main h1')!.textContent).toBe('One');
    const groups = view.container.querySelectorAll('#toc > div:not(.toc-settings):not(.toc-source)');
    const withChapters = [...groups].filter((g) => g.querySelector('.toc-chapters'));
    expect(withChapters).toHaveLength(1);
    expect(withChapters[0].getAttribute('class')).toBeNull();
    // Paged (the default), the place is recorded once the page-turn has said which page shows.
    await waitFor(() =>
      expect(JSON.parse(localStorage.getItem('fennwold:places')!)).toEqual({
        'tides@en': { chapter: 'one', number: 1, title: 'One', at: 42 },
      }),
    );
    // Pages are the default: the pager leads on, not the chapter navigation.
    expect(view.container.querySelector('main#main')!.className).toBe('page page--paged');
    expect(view.container.querySelector('.fenn-pager a.fenn-pager-turn--next')!.getAttribute('href')).toBe('#/two');
    expect(view.container.querySelector('.fenn-pager a.fenn-pager-turn--prev')).toBeNull();
    expect(view.container.querySelector('.chapter-nav')).toBeNull();
  });

  it('says there is no such chapter for an unknown slug', () => {
    history.replaceState(null, '', '/index.html#/nowhere');
    const view = render(<ReaderScreen opened={book()} />);
    expect(view.container.querySelector('main h1')!.textContent).toBe('No such chapter');
    expect(view.container.textContent).toContain('This book has no chapter called “nowhere”.');
  });

  it('follows the store: busy, then ready, with data-session in step', async () => {
    const state = sentOpener();
    const open = vi.fn(openRealSession);
    const view = render(<ReaderScreen opened={book()} state={state} openSession={open} hostName="framework-linux" />);
    act(() => state.send({ kind: 'busy' }));
    await waitFor(() => expect(root.getAttribute('data-session')).toBe('busy'));
    expect(view.container.querySelector('[data-banner="busy"]')!.textContent).toContain('another Fennwold window');
    act(() => state.send({ kind: 'open', store: new MemoryStore(), backend: 'sqlite-native' }));
    await waitFor(() => expect(root.getAttribute('data-session')).toBe('ready'));
    expect(view.container.querySelector('[data-banner]')).toBeNull();
    expect(open).toHaveBeenCalledWith(expect.objectContaining({ bookId: 'tides', version: '1.0.0', language: 'en' }));
  });

  it('opens in memory when the learner store refuses, and says progress is not saved here', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const state = sentOpener();
    let calls = 0;
    const open: OpenSession = async (options) => {
      const { store } = options;
      calls++;
      if (!(store instanceof MemoryStore) || calls === 1) throw new TypeError('no tables');
      return openRealSession(options);
    };
    const view = render(<ReaderScreen opened={book()} state={state} openSession={open} hostName="framework-linux" />);
    act(() => state.send({ kind: 'open', store: new MemoryStore(), backend: 'sqlite-native' }));
    await waitFor(() => expect(root.getAttribute('data-session')).toBe('ready'));
    expect(root.getAttribute('data-session-error')).toBe('TypeError: no tables');
    expect(view.container.querySelector('[data-banner="memory"]')!.textContent).toBe(
      "Progress won't be saved in this app.",
    );
    expect(warn).toHaveBeenCalled();
    warn.mockRestore();
  });

  it('gives the store message instead when the store itself opened in memory with one', async () => {
    const state = sentOpener();
    const view = render(<ReaderScreen opened={book()} state={state} openSession={openRealSession} />);
    act(() =>
      state.send({
        kind: 'open',
        store: new MemoryStore(),
        backend: 'memory',
        notice: { key: 'store.schemaTooNew', params: { schema: 4, known: 3 } },
      }),
    );
    await waitFor(() =>
      expect(view.container.querySelector('[data-banner="memory"]')!.textContent).toBe(
        'This learner profile was saved by a newer Fennwold (database schema 4); this version knows schema 3. ' +
          "Update Fennwold to open it. Until then, progress won't be saved.",
      ),
    );
  });

  it('focuses the know page title on a change of route to it, not when mounted on it', async () => {
    history.replaceState(null, '', '/index.html#/progress');
    const first = render(<ReaderScreen opened={book()} />);
    expect(document.activeElement).not.toBe(document.getElementById('fenn-know-title'));
    first.unmount();
    history.replaceState(null, '', '/index.html#/one');
    render(<ReaderScreen opened={book()} />);
    location.hash = '#/progress';
    window.dispatchEvent(new HashChangeEvent('hashchange'));
    await waitFor(() => expect(document.activeElement).toBe(document.getElementById('fenn-know-title')));
  });

  it.each([
    ['cover.PNG', 'image/png'],
    ['a/b.jpeg', 'image/jpeg'],
    ['x.svg', 'image/svg+xml'],
    ['data.csv', undefined],
    ['noext', undefined],
  ])('asset %s has type %s', (name, type) => {
    expect(assetType(name)).toBe(type);
  });
});
