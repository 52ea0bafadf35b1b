// @vitest-environment happy-dom
// The profile panel over a real memory store: what it offers in each store state, and its export
// and import with the questions, texts and reader part they involve.
import { act, cleanup, configure, fireEvent, render, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_WORDS, wordsFor } from '../i18n/catalogues';
import { WordsContext } from '../i18n/context';
import type { StoreBackend, StoreState } from './opener';
import { ProfilePanel, type ProfilePanelProps } from './profile-panel';
import { MemoryStore } from './store';
import { readSettings, settingsKey } from '../shell/settings-store';
import { settledOpener } from './testing/open-opener';
import { attempt } from './testing/records';

configure({ asyncUtilTimeout: 5000 });

/** A progress file of a version with attempts in the given books. */
const progressFile = (version: number, books: string[], reader?: unknown) => ({
  format: 'fennwold-profile',
  version,
  books: [],
  attempts: books.map((bookId, i) => attempt({ id: i + 1, bookId })),
  shown: [],
  hints: [],
  predictions: [],
  concepts: [],
  gates: [],
  ...(version >= 3 ? { working: [], scratch: [], marks: [] } : {}),
  ...(version >= 4 ? { reader: reader ?? { places: {}, settings: {}, draws: {} } } : {}),
});
const fileBytes = (value: unknown) =>
  new TextEncoder().encode(typeof value === 'string' ? value : JSON.stringify(value));

interface Setup {
  store?: MemoryStore;
  backend?: StoreBackend;
  host?: ProfilePanelProps['host'];
  props?: Partial<ProfilePanelProps>;
}

function mount({ store = new MemoryStore(), backend = 'sqlite-native', host, props = {} }: Setup = {}) {
  const reload = vi.fn();
  const view = render(
    <WordsContext.Provider value={DEFAULT_WORDS}>
      <ProfilePanel
        state={settledOpener({ kind: 'open', store, backend })}
        now={() => Date.UTC(2026, 2, 5, 12)}
        reload={reload}
        storage={localStorage}
        host={host}
        {...props}
      />
    </WordsContext.Provider>,
  );
  const q = (selector: string) => view.container.querySelector<HTMLElement>(selector);
  const statusText = () => q('[data-profile-status]')?.querySelector('p')?.textContent ?? '';
  return { view, store, reload, q, statusText };
}

beforeEach(() => localStorage.clear());
afterEach(cleanup);

describe('what the panel offers', () => {
  it.each([
    ['no open store yet', { kind: 'busy' } as StoreState, {}, 'nothing'],
    ['a lost store', { kind: 'lost', error: 'x' } as StoreState, {}, 'nothing'],
    ['the program without a save dialog', undefined, { inApp: true }, 'nothing'],
    ['a store in memory', undefined, { backend: 'memory' as const }, 'export only'],
    ['the program store', undefined, {}, 'export and import'],
  ])('%s: %s', (_, state, extra, offered) => {
    const store = new MemoryStore();
    const backend = (extra as { backend?: StoreBackend }).backend ?? 'sqlite-native';
    const view = render(
      <WordsContext.Provider value={DEFAULT_WORDS}>
        <ProfilePanel
          state={settledOpener(state ?? { kind: 'open', store, backend })}
          inApp={(extra as { inApp?: boolean }).inApp}
        />
      </WordsContext.Provider>,
    );
    const panel = view.container.querySelector('[data-profile-data="true"]');
    if (offered === 'nothing') {
      expect(panel).toBeNull();
      return;
    }
    expect(panel!.querySelector('[data-profile-export]')!.textContent).toBe('Export progress');
    expect(panel!.querySelector('[data-profile-import]') !== null).toBe(offered === 'export and import');
    expect(panel!.textContent!.includes('so a file cannot be imported here.')).toBe(offered === 'export only');
  });

  it('is a titled section with its lede in full, and named without them when compact', () => {
    const full = mount();
    expect(full.q('h2#profile-data-title')!.textContent).toBe('Your progress file');
    expect(full.q('section')!.getAttribute('aria-labelledby')).toBe('profile-data-title');
    expect(full.q('.profile-data-lede')!.textContent).toContain('Your progress stays on this device.');
    cleanup();
    const compact = mount({ props: { compact: true } });
    expect(compact.q('h2')).toBeNull();
    expect(compact.q('.profile-data-lede')).toBeNull();
    expect(compact.q('section')!.getAttribute('aria-label')).toBe('Your progress file');
    expect(compact.q('section')!.className).toBe('profile-data profile-data--compact');
    const input = compact.q('[data-profile-import-file]') as HTMLInputElement;
    expect([input.type, input.tabIndex, input.getAttribute('aria-hidden'), input.accept]).toEqual([
      'file',
      -1,
      'true',
      '.json,application/json',
    ]);
  });
});

describe('export', () => {
  it.each([
    ['an empty profile', [], true, 'Saved a progress file. It holds no progress yet.'],
    [
      'progress in two books',
      ['tides', 'waves', 'tides'],
      true,
      'Saved a progress file with your progress in 2 books. Keep it somewhere safe; Import progress loads it back, here or on another device.',
    ],
    ['a cancelled save', ['tides'], false, ''],
  ])('%s', async (_, books, saved, said) => {
    const store = new MemoryStore();
    if (books.length > 0) await store.importProfile(progressFile(4, books), {});
    const saveFile = vi.fn(async () => saved);
    const { q, statusText } = mount({ store, host: { saveFile } });
    fireEvent.click(q('[data-profile-export]')!);
    await waitFor(() => expect(saveFile).toHaveBeenCalled());
    const [name, type, bytes, anchor] = saveFile.mock.calls[0] as unknown as [string, string, Uint8Array, unknown];
    expect([name, type]).toEqual(['fennwold-progress-2026-03-05.json', 'application/json']);
    const text = new TextDecoder().decode(bytes);
    expect(text.endsWith('}\n')).toBe(true);
    expect(JSON.parse(text).attempts).toHaveLength(books.length);
    expect(anchor).toEqual(expect.objectContaining({ width: expect.any(Number), height: expect.any(Number) }));
    await waitFor(() => expect(q('[data-profile-export]')!.getAttribute('aria-disabled')).toBeNull());
    expect(statusText()).toBe(said);
    expect(q('[data-profile-status]')!.getAttribute('data-profile-status')).toBe(said ? 'done' : '');
  });

  it('downloads the file outside the program and says it was saved', async () => {
    const clicked: string[] = [];
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push(this.download);
    });
    const { q, statusText } = mount();
    fireEvent.click(q('[data-profile-export]')!);
    await waitFor(() => expect(statusText()).toBe('Saved a progress file. It holds no progress yet.'));
    expect(clicked).toEqual(['fennwold-progress-2026-03-05.json']);
    click.mockRestore();
  });

  it('shows a failed save in words with its reason under Details, and ignores clicks while it runs', async () => {
    let fail: (e: Error) => void = () => {};
    const saveFile = vi.fn(() => new Promise<boolean>((_, reject) => (fail = reject)));
    const { q, statusText } = mount({ host: { saveFile } });
    const button = q('[data-profile-export]')!;
    fireEvent.click(button);
    await waitFor(() => expect(saveFile).toHaveBeenCalled());
    expect(button.getAttribute('aria-disabled')).toBe('true');
    fireEvent.click(button);
    await act(async () => fail(new Error('/home/ann/x.json: Permission denied')));
    await waitFor(() => expect(statusText()).toBe('Your progress could not be exported.'));
    expect(saveFile).toHaveBeenCalledTimes(1);
    expect(q('[data-profile-status]')!.getAttribute('data-profile-status')).toBe('error');
    expect(q('.fenn-ex-note--error')).not.toBeNull();
    expect(q('details summary')!.textContent).toBe('Details');
    expect(q('.profile-data-detail')!.textContent).toBe('/home/ann/x.json: Permission denied');
  });

  it('speaks each status through the announcer when given one, with no live region of its own', async () => {
    const announce = vi.fn();
    const { q } = mount({ host: { saveFile: async () => true }, props: { announce, compact: true } });
    expect(q('[data-profile-status]')!.getAttribute('role')).toBeNull();
    fireEvent.click(q('[data-profile-export]')!);
    await waitFor(() => expect(announce).toHaveBeenCalledWith('Saved a progress file. It holds no progress yet.'));
  });
});

describe('import', () => {
  const openFile = (value: unknown, name = 'progress.json') => vi.fn(async () => ({ name, bytes: fileBytes(value) }));

  it('imports at once into an empty profile, restores the reader part of a version-4 file and reloads', async () => {
    localStorage.setItem(settingsKey('default'), JSON.stringify({ pressExamples: true }));
    localStorage.setItem('fennwold:places', JSON.stringify({ 'old@en': { chapter: 'a', title: 'A', at: 1 } }));
    const reader = {
      places: { 'tides@en': { chapter: 'two', title: 'Two', at: 5 } },
      settings: { language: 'uk' },
      draws: {},
    };
    const pick = openFile(progressFile(4, ['tides'], reader));
    const { q, store, reload, statusText } = mount({ host: { saveFile: async () => true, openFile: pick } });
    fireEvent.click(q('[data-profile-import]')!);
    await waitFor(() => expect(reload).toHaveBeenCalledTimes(1));
    expect(pick).toHaveBeenCalledWith({
      name: 'Fennwold progress',
      extensions: ['json'],
      title: 'Open Fennwold progress',
    });
    expect(q('.profile-data-confirm')).toBeNull();
    expect(statusText()).toBe('Imported. Reloading the book with the progress from the file…');
    expect((await store.exportProfile()).attempts).toHaveLength(1);
    expect(JSON.parse(localStorage.getItem('fennwold:places')!)).toEqual(reader.places);
    expect(readSettings(localStorage, 'default')).toEqual({ language: 'uk', pressExamples: true });
  });

  it('leaves places and settings alone for a version-3 file', async () => {
    localStorage.setItem('fennwold:places', JSON.stringify({ 'old@en': { chapter: 'a', title: 'A', at: 1 } }));
    const { q, reload } = mount({
      host: { saveFile: async () => true, openFile: openFile(progressFile(3, ['tides'])) },
    });
    fireEvent.click(q('[data-profile-import]')!);
    await waitFor(() => expect(reload).toHaveBeenCalled());
    expect(Object.keys(JSON.parse(localStorage.getItem('fennwold:places')!))).toEqual(['old@en']);
  });

  it.each([
    ['the book on screen among them', ['tides', 'waves'], 'tides', 'in 2 books, this one among them.'],
    ['none in the book on screen', ['waves'], 'tides', 'in 1 book, and none in this one.'],
    ['no book on screen', ['waves'], undefined, 'in 1 book.'],
  ])('asks before replacing progress: %s', async (_, books, bookId, says) => {
    const store = new MemoryStore();
    await store.importProfile(progressFile(4, ['mine']), {});
    const { q, reload, statusText } = mount({
      store,
      host: { saveFile: async () => true, openFile: openFile(progressFile(4, books), 'backup.json') },
      props: bookId ? { bookId } : {},
    });
    fireEvent.click(q('[data-profile-import]')!);
    await waitFor(() => expect(q('.profile-data-confirm')).not.toBeNull());
    const title = q('.profile-data-confirm h3')!;
    expect(title.textContent).toBe('Replace your progress?');
    await waitFor(() => expect(document.activeElement).toBe(title));
    const text = q('.profile-data-confirm p')!.textContent!;
    expect(text).toContain('Importing backup.json replaces all the progress kept in this browser');
    expect(text).toContain(`The file holds progress ${says}`);
    fireEvent.click(q('[data-profile-replace]')!);
    await waitFor(() => expect(reload).toHaveBeenCalled());
    expect(statusText()).toBe('Imported. Reloading the book with the progress from the file…');
    expect((await store.exportProfile()).attempts.map((a) => a.bookId)).toEqual(books);
  });

  it.each([
    ['Keep my progress', (q: (s: string) => HTMLElement | null) => fireEvent.click(q('[data-profile-keep]')!)],
    [
      'Escape',
      (q: (s: string) => HTMLElement | null) => fireEvent.keyDown(q('.profile-data-confirm h3')!, { key: 'Escape' }),
    ],
  ])('%s imports nothing and gives the focus back to Import', async (_, answer) => {
    const store = new MemoryStore();
    await store.importProfile(progressFile(4, ['mine']), {});
    const { q, reload, statusText } = mount({
      store,
      host: { saveFile: async () => true, openFile: openFile(progressFile(4, ['waves'])) },
    });
    fireEvent.click(q('[data-profile-import]')!);
    await waitFor(() => expect(q('.profile-data-confirm')).not.toBeNull());
    answer(q);
    expect(q('.profile-data-confirm')).toBeNull();
    expect(statusText()).toBe('Nothing was imported. Your progress is unchanged.');
    expect(document.activeElement).toBe(q('[data-profile-import]'));
    expect(reload).not.toHaveBeenCalled();
    expect((await store.exportProfile()).attempts.map((a) => a.bookId)).toEqual(['mine']);
  });

  it.each([
    ['text that is not JSON', 'not json', 'This file is not a Fennwold progress file', /not valid JSON/],
    ['JSON that is not a profile', '[]', 'This file is not a Fennwold progress file', /not a Fennwold profile export/],
    [
      'a damaged file',
      {
        ...progressFile(4, ['a', 'b']),
        attempts: [attempt({ id: 7, bookId: 'a' }), attempt({ id: 7, bookId: 'b' })],
        extra: 1,
      },
      'This progress file is damaged, so nothing was imported. Your progress is unchanged.',
      /profile\.extra: unknown field; remove it\nattempts\[1\]: duplicate id/,
    ],
    [
      'a file of a newer version',
      { ...progressFile(4, []), version: 6 },
      'This profile was exported by a newer Fennwold (profile format version 6); this version reads formats up to 5. Update Fennwold, then import it again.',
      undefined,
    ],
  ])('refuses %s in words, with the reason under Details', async (_, content, says, detail) => {
    const store = new MemoryStore();
    await store.importProfile(progressFile(4, ['mine']), {});
    const { q, reload, statusText } = mount({
      store,
      host: { saveFile: async () => true, openFile: openFile(content) },
    });
    fireEvent.click(q('[data-profile-import]')!);
    await waitFor(() => expect(statusText()).toContain(says));
    expect(q('[data-profile-status]')!.getAttribute('data-profile-status')).toBe('error');
    if (detail) expect(q('.profile-data-detail')!.textContent).toMatch(detail);
    else expect(q('.profile-data-detail')).toBeNull();
    expect(reload).not.toHaveBeenCalled();
    expect((await store.exportProfile()).attempts.map((a) => a.bookId)).toEqual(['mine']);
  });

  it('says in Russian that the file is from a newer Fennwold, with the message under Details', async () => {
    const store = new MemoryStore();
    await store.importProfile(progressFile(4, ['mine']), {});
    const { q, statusText } = mount({
      store,
      host: { saveFile: async () => true, openFile: openFile({ ...progressFile(4, []), version: 6 }) },
      props: { words: wordsFor('ru') },
    });
    expect(q('[data-profile-import]')!.textContent).toBe('Импортировать прогресс…');
    fireEvent.click(q('[data-profile-import]')!);
    await waitFor(() =>
      expect(statusText()).toBe(
        'Этот файл с прогрессом создан более новой версией Fennwold. Обновите Fennwold и импортируйте его снова.',
      ),
    );
    expect(q('.profile-data-detail')!.textContent).toContain('profile format version 6');
  });

  it('says a failing open dialog could not import, and a dismissed one says nothing', async () => {
    const failing = mount({
      host: {
        saveFile: async () => true,
        openFile: async () => {
          throw new Error('the dialog broke');
        },
      },
    });
    fireEvent.click(failing.q('[data-profile-import]')!);
    await waitFor(() =>
      expect(failing.statusText()).toBe('The file could not be imported. Your progress is unchanged.'),
    );
    expect(failing.q('.profile-data-detail')!.textContent).toBe('the dialog broke');
    cleanup();
    const dismissed = mount({ host: { saveFile: async () => true, openFile: async () => null } });
    fireEvent.click(dismissed.q('[data-profile-import]')!);
    await waitFor(() => expect(dismissed.q('[data-profile-import]')!.getAttribute('aria-disabled')).toBeNull());
    expect(dismissed.statusText()).toBe('');
    expect(dismissed.reload).not.toHaveBeenCalled();
  });

  it('reads the file chosen in the hidden input when the host has no open dialog, and empties the input', async () => {
    const { q, reload, store } = mount();
    const input = q('[data-profile-import-file]') as HTMLInputElement;
    const click = vi.spyOn(input, 'click');
    fireEvent.click(q('[data-profile-import]')!);
    expect(click).toHaveBeenCalled();
    const file = new File([JSON.stringify(progressFile(2, ['tides']))], 'p.json', { type: 'application/json' });
    Object.defineProperty(input, 'files', { value: [file], configurable: true });
    fireEvent.change(input);
    await waitFor(() => expect(reload).toHaveBeenCalled());
    expect(input.value).toBe('');
    expect((await store.exportProfile()).attempts).toHaveLength(1);
  });
});
