// @vitest-environment happy-dom
import { act, fireEvent, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { readReviewerFile } from '../editorial/reviewer-file';
import type { OpenedBook } from '../reader/package/open';
import { PAGE_SAVES } from '../shell/pending-saves';
import { readKept } from './draft';
import { composedAnchor } from './panel';
import { mountReview } from './review-mode';
import { MemoryStorage, RECORD_KEY, recordJson } from './test-fixtures';

const RECORD = recordJson({ source: { commit: 'abc1234def', uncommitted: true } });
const KEY = RECORD_KEY;

const book = {
  book: {
    manifest: {
      id: 'first-steps',
      title: 'First Steps',
      chapters: [{ id: '01-distance', content: 'content/01-distance.json' }],
    },
    chapters: [
      {
        file: 'chapters/01-distance.md',
        children: [{ type: 'heading', depth: 1, children: [{ type: 'text', value: 'Distance' }] }],
      },
    ],
  },
} as unknown as OpenedBook;

const page = (wide: boolean) => {
  document.body.innerHTML = `<div id="app"><main><article class="fenn-chapter" data-chapter="distance">
    <h1 id="distance">Distance</h1>
    <section class="fenn-block" data-block="p" id="p-p1"><p>We walk ten kilometres a day.</p></section>
    <h2 id="speed">Speed</h2>
    <section class="fenn-block" data-block="p" id="p-p2"><p>Speed is distance over time.</p></section>
  </article></main></div>`;
  window.matchMedia = ((q: string) => ({
    matches: wide && q.includes('1100'),
    media: q,
    addEventListener() {},
    removeEventListener() {},
  })) as unknown as typeof window.matchMedia;
};

let unmounts: (() => void)[] = [];
const mount = (options: Partial<Parameters<typeof mountReview>[0]> & { storage: Storage }) => {
  const off = mountReview({
    raw: JSON.stringify(RECORD),
    book,
    language: 'en',
    profile: `p${Math.random()}`,
    ...options,
  });
  unmounts.push(off);
  return off;
};
const panel = () => document.getElementById('fenn-rv-panel')!;
const button = (text: string | RegExp, root: ParentNode = panel()) => {
  const found = [...root.querySelectorAll('button')].find((b) =>
    typeof text === 'string' ? b.textContent?.trim() === text : text.test(b.textContent ?? ''),
  );
  if (!found) throw new Error(`no button ${text}`);
  return found as HTMLButtonElement;
};
const type = (el: Element, value: string) => fireEvent.input(el, { target: { value } });
const notice = () => panel().querySelector('[role="status"]')!.textContent;
const ready = () => waitFor(() => expect(document.querySelector('.fenn-rv[data-review-ready]')).not.toBeNull());

beforeEach(() => page(true));
afterEach(() => {
  for (const off of unmounts) off();
  unmounts = [];
  vi.restoreAllMocks();
});

describe('mounting', () => {
  it.each([
    [
      'a record of another version',
      JSON.stringify({ ...RECORD, formatVersion: 2 }),
      /opens as a book only: .*formatVersion/,
    ],
    ['text that is not JSON', '{"format":', /opens as a book only: .*JSON/],
  ])('shows only the notice for %s, and the page stays a book', (_, raw, said) => {
    mount({ raw, storage: new MemoryStorage() });
    const broken = document.querySelector('#fenn-review .fenn-rv-broken');
    expect(broken?.textContent).toMatch(said);
    expect(document.documentElement.hasAttribute('data-review')).toBe(false);
    expect(document.getElementById('fenn-rv-panel')).toBeNull();
  });

  it('sets the page attributes while mounted and removes them and its element when unmounted', async () => {
    const off = mount({ storage: new MemoryStorage() });
    await ready();
    expect(document.documentElement.getAttribute('data-review')).toBe('on');
    expect(panel().getAttribute('aria-label')).toBe('Review');
    // The day in its long form comes once the first frame is painted; the line is hidden until then.
    const built = () => panel().querySelector<HTMLElement>('.fenn-rv-built')!;
    await waitFor(() =>
      expect(built().textContent).toBe(
        'Built on 1 December 2026, from commit abc1234, with changes that were not committed',
      ),
    );
    expect(built().style.visibility).toBe('');
    off();
    expect(document.getElementById('fenn-review')).toBeNull();
    expect(document.documentElement.hasAttribute('data-review')).toBe(false);
  });
});

describe('a sitting', () => {
  it('takes a name, comments, replies, resolves and saves a reviewer file that reads back', async () => {
    const storage = new MemoryStorage();
    const written: string[] = [];
    const saved: { name: string; type: string; text: string }[] = [];
    let answer = false;
    const host = {
      name: 'test',
      writeReviewDraft: async (_k: string, text: string) => void written.push(text),
      readReviewDraft: async () => null,
      saveFile: async (name: string, type: string, bytes: Uint8Array) => {
        saved.push({ name, type, text: new TextDecoder().decode(bytes) });
        return answer;
      },
    };
    mount({ storage, host, profile: 'sitting' });
    await ready();
    // Known names are offered; another name is typed.
    expect(button('Ben').getAttribute('aria-pressed')).toBe('false');
    expect(button('Start reviewing').disabled).toBe(true);
    type(panel().querySelector('#fenn-rv-name-field')!, '  Cleo ');
    fireEvent.click(button('Start reviewing'));
    await waitFor(() => expect(panel().textContent).toContain('Reviewing as Cleo'));

    // Only the author may resolve: Cleo may reply to Ben's thread but not resolve it.
    const bens = () => panel().querySelector('[data-rv-thread="c-0001"]')!;
    expect(() => button('Resolve', bens())).toThrow();
    fireEvent.click(button('Reply', bens()));
    const replyField = bens().querySelector('textarea')!;
    expect(button('Send reply', bens()).disabled).toBe(true);
    type(replyField, 'Kilometres are right here.');
    fireEvent.click(button('Send reply', bens()));
    await waitFor(() => expect(notice()).toBe('Reply added.'));

    // A comment pinned to a block.
    fireEvent.click(button('Comment on the chapter'));
    const composer = panel().querySelector('form.fenn-rv-composer')!;
    const options = [...composer.querySelectorAll('option')].map((o) => o.textContent);
    expect(options).toEqual(['The whole chapter', 'Section: Speed', 'p (p1)', 'p (p2)']);
    fireEvent.change(composer.querySelector('select')!, { target: { value: 'block:p2' } });
    expect(button('Add comment').disabled).toBe(true);
    type(composer.querySelector('textarea')!, 'Say "over" as a fraction.');
    fireEvent.click(button('Add comment'));
    await waitFor(() => expect(notice()).toBe('Comment added. It goes back to the book in your review file.'));
    const mine = panel().querySelector<HTMLElement>('[data-rv-thread][data-local="true"]')!;
    expect(mine.getAttribute('data-status')).toBe('open');
    expect(mine.textContent).toContain('Not saved in a review file yet');
    expect(button(/^p \(p2\)$/, mine).getAttribute('aria-label')).toMatch(
      /^Show where comment c-[0-9a-f]{8} is: p \(p2\)$/,
    );

    // Its author resolves it at once; reopening then needs a reason.
    fireEvent.click(button('Resolve', mine));
    await waitFor(() => expect(mine.getAttribute('data-status')).toBe('resolved'));
    fireEvent.click(button('Reopen', mine));
    expect(mine.querySelector('label')?.textContent).toBe('Why it is not resolved');
    expect(button('Reopen', mine.querySelector('form')!).disabled).toBe(true);
    type(mine.querySelector('textarea')!, 'Still unclear.');
    fireEvent.click(button('Reopen', mine.querySelector('form')!));
    await waitFor(() => expect(mine.getAttribute('data-status')).toBe('reopened'));
    expect(button(/^Save the review/).textContent).toBe('Save the review (4 new)');

    // A cancelled dialog changes nothing; a saved one marks everything saved.
    fireEvent.click(button(/^Save the review/));
    await waitFor(() => expect(saved).toHaveLength(1));
    expect(button(/^Save the review/).textContent).toBe('Save the review (4 new)');
    answer = true;
    fireEvent.click(button(/^Save the review/));
    await waitFor(() => expect(button(/^Save the review/).textContent).toBe('Save the review'));
    await waitFor(() =>
      expect(notice()).toMatch(/^Saved First Steps review, Cleo, \d{4}-\d\d-\d\d \d\d\.\d\d\.fennreview\.$/),
    );
    expect(saved[1].type).toBe('application/vnd.fennwold.review+json');
    const file = readReviewerFile(JSON.parse(saved[1].text));
    expect(file.ok).toBe(true);
    if (!file.ok) return;
    expect(file.value.reviewer).toBe('Cleo');
    expect(file.value.comments).toEqual([
      expect.objectContaining({ chapter: '01-distance', anchor: { block: 'p2' }, body: 'Say "over" as a fraction.' }),
    ]);
    expect(file.value.replies.map((r) => [r.to, r.status ?? null, r.body ?? null])).toEqual([
      ['c-0001', null, 'Kilometres are right here.'],
      [file.value.comments[0].id, 'resolved', null],
      [file.value.comments[0].id, 'reopened', 'Still unclear.'],
    ]);
    expect(mine.textContent).toContain('In the review file');

    // Kept on the device and at the host, the last host copy equal to the page's.
    const kept = readKept(storage.getItem(KEY), KEY)!;
    expect(kept.comments.every((c) => c.saved) && kept.replies.every((r) => r.saved)).toBe(true);
    await waitFor(() => expect(written.at(-1)).toBe(storage.getItem(KEY)));
  });

  it('says there is nothing to save without opening a dialog, and downloads without a host', async () => {
    const saveFile = vi.fn();
    const storage = new MemoryStorage();
    storage.setItem('fennwold:settings:named', JSON.stringify({ reviewer: 'Anna' }));
    mount({ storage, host: { name: 't', saveFile }, profile: 'named' });
    await ready();
    fireEvent.click(button('Save the review'));
    await waitFor(() => expect(notice()).toBe('There is nothing to save yet: add a comment or a reply first.'));
    expect(saveFile).not.toHaveBeenCalled();
    // Anna wrote c-0002 (addressed): she may resolve or reopen it.
    const annas = panel().querySelector('[data-rv-thread="c-0002"]')!;
    expect(button('Resolve', annas)).toBeTruthy();
    expect(button('Reopen', annas)).toBeTruthy();
    expect(annas.querySelector('.fenn-rv-struck')).toBeNull();
    expect(annas.textContent).toContain('Text changed');
    for (const off of unmounts.splice(0)) off();

    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(() => undefined);
    mount({ storage, profile: 'named' });
    await ready();
    fireEvent.click(button('Comment on the whole book'));
    type(panel().querySelector('form.fenn-rv-composer textarea')!, 'A lovely book.');
    fireEvent.click(button('Add comment'));
    await waitFor(() => expect(panel().querySelectorAll('[data-local]')).toHaveLength(1));
    fireEvent.click(button(/^Save the review/));
    await waitFor(() => expect(notice()).toMatch(/^Downloading First Steps review, Anna, .*\.fennreview\.$/));
    expect(click).toHaveBeenCalled();
  });

  it('keeps the last letter typed when the window closes before the next frame', async () => {
    const storage = new MemoryStorage();
    storage.setItem('fennwold:settings:last', JSON.stringify({ reviewer: 'Anna' }));
    mount({ storage, profile: 'last' });
    await ready();
    fireEvent.click(button('Comment on the chapter'));
    const field = panel().querySelector<HTMLTextAreaElement>('form.fenn-rv-composer textarea')!;
    // A key outside any test wrapper: the page draws it, and the window closes before a frame.
    field.value = 'Half a thought';
    field.dispatchEvent(new Event('input', { bubbles: true }));
    await Promise.resolve();
    await PAGE_SAVES.flush();
    expect(readKept(storage.getItem(KEY), KEY)?.typing?.comment?.body).toBe('Half a thought');
  });

  it('keeps text being typed when the window closes, and shows it again on the next mount', async () => {
    const storage = new MemoryStorage();
    storage.setItem('fennwold:settings:typing', JSON.stringify({ reviewer: 'Anna' }));
    const drafts = new Map<string, string>();
    const host = {
      name: 't',
      writeReviewDraft: async (k: string, t: string) => void drafts.set(k, t),
      readReviewDraft: async (k: string) => drafts.get(k) ?? null,
    };
    mount({ storage, host, profile: 'typing' });
    await ready();
    fireEvent.click(button('Comment on the chapter'));
    type(panel().querySelector('form.fenn-rv-composer textarea')!, 'Half a thou');
    await act(async () => {
      await PAGE_SAVES.flush();
    });
    expect(readKept(drafts.get(KEY), KEY)?.typing?.comment?.body).toBe('Half a thou');
    for (const off of unmounts.splice(0)) off();
    // A new page: the local copy is gone, the host's has the text.
    const fresh = new MemoryStorage();
    fresh.setItem('fennwold:settings:typing', JSON.stringify({ reviewer: 'Anna' }));
    vi.resetModules();
    const { mountReview: again } = await import('./review-mode');
    unmounts.push(
      again({ raw: JSON.stringify(RECORD), book, language: 'en', profile: 'typing', storage: fresh, host }),
    );
    await ready();
    expect(panel().querySelector<HTMLTextAreaElement>('form.fenn-rv-composer textarea')?.value).toBe('Half a thou');
  });
});

describe('the composer', () => {
  // Each row: how it is opened, the pinned choice made, the body typed, then what the composer
  // offers and what the added comment is pinned to.
  it.each([
    ['on the book: nothing to pin, no text yet', 'Comment on the whole book', null, '', 'none', true, null],
    ['on the book, blanks only', 'Comment on the whole book', null, '   ', 'none', true, null],
    ['on the book', 'Comment on the whole book', null, ' Lovely. ', 'none', false, { chapter: '_book' }],
    ['on the chapter', 'Comment on the chapter', '', 'Fine.', 'The whole chapter', false, { chapter: '01-distance' }],
    [
      'on a section of the chapter',
      'Comment on the chapter',
      'section:speed',
      'Fine.',
      'The whole chapter',
      false,
      { chapter: '01-distance', anchor: { section: 'speed' } },
    ],
    [
      'on a block of the chapter',
      'Comment on the chapter',
      'block:p1',
      'Fine.',
      'The whole chapter',
      false,
      { chapter: '01-distance', anchor: { block: 'p1' } },
    ],
  ] as const)('%s', async (_, opener, choice, body, first, disabled, added) => {
    const storage = new MemoryStorage();
    storage.setItem('fennwold:settings:composer', JSON.stringify({ reviewer: 'Anna' }));
    mount({ storage, profile: 'composer' });
    await ready();
    fireEvent.click(button(opener));
    const composer = () => panel().querySelector('form.fenn-rv-composer');
    const select = composer()!.querySelector('select');
    expect(select?.querySelector('option')?.textContent ?? 'none').toBe(first);
    if (choice !== null) fireEvent.change(select!, { target: { value: choice } });
    type(composer()!.querySelector('textarea')!, body);
    expect(button('Add comment').disabled).toBe(disabled);
    if (added === null) {
      // Escape closes it with nothing added.
      fireEvent.keyDown(composer()!, { key: 'Escape' });
      await waitFor(() => expect(composer()).toBeNull());
      expect(panel().querySelector('[data-local]')).toBeNull();
      return;
    }
    fireEvent.click(button('Add comment'));
    await waitFor(() => expect(composer()).toBeNull());
    const kept = readKept(storage.getItem(KEY), KEY)!;
    expect(kept.comments).toHaveLength(1);
    const { chapter, anchor, body: text } = kept.comments[0];
    expect({ chapter, ...(anchor ? { anchor } : {}) }).toEqual(added);
    expect(text).toBe(body.trim());
  });

  it.each([
    ['the whole chapter', '', undefined, undefined],
    ['a section', 'section:speed', undefined, { section: 'speed' }],
    ['a block', 'block:p2', undefined, { block: 'p2' }],
    ['words alone', '', { quote: 'over time', before: 'distance ' }, { quote: 'over time', before: 'distance ' }],
    [
      'words in a section the reviewer chose',
      'section:speed',
      { quote: 'over time', after: '.' },
      { section: 'speed', quote: 'over time', after: '.' },
    ],
    ['a block picked, then the whole chapter chosen', '', { block: 'p1' }, undefined],
  ] as const)('pins a comment on %s', (_, choice, start, anchor) => {
    expect(composedAnchor(choice, start)).toEqual(anchor);
  });
});

describe('layout', () => {
  it('hides the panel behind a toggle in a narrow window and docks it in a wide one', async () => {
    page(false);
    mount({ storage: new MemoryStorage() });
    await ready();
    expect(panel().hidden).toBe(true);
    const toggle = document.querySelector<HTMLButtonElement>('.fenn-rv-toggle')!;
    expect(toggle.textContent).toBe('Comments, 2 on this chapter');
    fireEvent.click(toggle);
    expect(panel().hidden).toBe(false);
    fireEvent.click(document.querySelector('[aria-label="Close comments"]')!);
    expect(panel().hidden).toBe(true);
    for (const off of unmounts.splice(0)) off();

    page(true);
    mount({ storage: new MemoryStorage() });
    await ready();
    expect(panel().hidden).toBe(false);
    expect(document.querySelector('.fenn-rv-toggle')).toBeNull();
    expect(document.querySelector('[aria-label="Close comments"]')).toBeNull();
  });

  it('speaks Ukrainian and Russian from the same keys', async () => {
    mount({ storage: new MemoryStorage(), language: 'uk' });
    await ready();
    expect(panel().getAttribute('aria-label')).toBe('Рецензія');
    expect(panel().textContent).toContain('Почати рецензування');
    for (const off of unmounts.splice(0)) off();
    mount({ storage: new MemoryStorage(), language: 'ru' });
    await ready();
    expect(panel().textContent).toContain('Начать рецензирование');
  });
});

describe('a chapter with many threads', () => {
  it('draws the first threads with the panel and the rest a batch a frame, in order', async () => {
    const comments = Array.from({ length: 100 }, (_, i) => ({
      id: `c-${String(i + 1).padStart(4, '0')}`,
      chapter: '01-distance',
      by: 'Ben',
      at: '2026-11-30T10:00',
      status: 'open',
      body: `Comment ${i + 1}`,
      replies: [],
      place: 'found',
      anchor: { section: 'speed' },
    }));
    // Frames run only when the test says so.
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation((f) => frames.push(f));
    vi.spyOn(window, 'cancelAnimationFrame').mockImplementation(() => {});
    mount({ raw: JSON.stringify(recordJson({ comments })), storage: new MemoryStorage() });
    await ready();
    const drawn = () => [...panel().querySelectorAll('[data-rv-thread]')].map((e) => e.getAttribute('data-rv-thread'));
    expect(drawn()).toHaveLength(8);
    // Frame by frame, each adds at most one batch, until all are drawn.
    const counts = [drawn().length];
    for (let round = 0; round < 30 && counts.at(-1)! < comments.length; round++) {
      // Preact runs its effects on a timer when frames are held, so each round waits past it.
      await act(async () => {
        for (const f of frames.splice(0)) f(0);
        await new Promise((resolve) => setTimeout(resolve, 150));
      });
      counts.push(drawn().length);
    }
    expect(drawn()).toEqual(comments.map((c) => c.id));
    expect(counts.slice(1).every((n, k) => n - counts[k] <= 48)).toBe(true);
    expect(new Set(counts)).toEqual(new Set([8, 56, 100]));
  });

  it('draws no batch in the frame of its first paint, even when its effects ran before that frame', async () => {
    const comments = Array.from({ length: 60 }, (_, i) => ({
      id: `c-${String(i + 1).padStart(4, '0')}`,
      chapter: '01-distance',
      by: 'Ben',
      at: '2026-11-30T10:00',
      status: 'open',
      body: `Comment ${i + 1}`,
      replies: [],
      place: 'found',
    }));
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation((f) => frames.push(f));
    vi.spyOn(window, 'cancelAnimationFrame').mockImplementation(() => {});
    mount({ raw: JSON.stringify(recordJson({ comments })), storage: new MemoryStorage() });
    await ready();
    const drawn = () => panel().querySelectorAll('[data-rv-thread]').length;
    // A busy page runs the panel's effects on preact's timer, before any frame.
    await act(() => new Promise((resolve) => setTimeout(resolve, 150)));
    await waitFor(() => expect(frames.length).toBeGreaterThan(0));
    // The frame itself: the panel paints as it was drawn.
    await act(() => {
      for (const f of frames.splice(0)) f(0);
    });
    expect(drawn()).toBe(8);
    // The next batch comes once that frame is painted.
    // No further frame is given, so the count stops there however slow the machine is.
    await waitFor(() => expect(drawn()).toBe(56), { timeout: 10000 });
  });
});
