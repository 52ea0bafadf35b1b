// @vitest-environment happy-dom
// The reader screen's views, bar entries and marks over a real reader session on a memory store:
// the review and "What you know" views by route, the review entry's count, focus on a change of
// route, the profile panel at the foot of the know page, and the marks in the bar and contents.
import { act, cleanup, configure, fireEvent, render, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { StoreState } from '../records/opener';
import { MemoryStore } from '../records/store';
import type { OpenedBook } from '../reader/package/open';
import { ReaderSession } from '../reader/session';
import { bookArgs, CHAPTERS, DeferredGrader, GRADERS, GRAPH, TestClock } from '../reader/session/testing/book';
import { passCheckpoint } from '../reader/pages/testing/session-book';
import { ProgressContext } from './progress-context';
import { ReaderScreen } from './reader-screen';
import { prepareReviewCode } from './reader-views';
import type { OpenSession } from './session-status';
import { openRealSession } from './testing/real-session';
import { settledOpener } from '../records/testing/open-opener';

configure({ asyncUtilTimeout: 10_000 });

const opened = {
  book: {
    manifest: { id: 'book', title: 'Counting', version: '1.0.0', language: 'en', authors: [] },
    graph: GRAPH,
    chapters: CHAPTERS,
    assets: {},
    graders: GRADERS,
  },
  data: {},
  missing: [],
  origin: { kind: 'dev' },
} as unknown as OpenedBook;

/** The real session with the test book's graders and a Python runtime the test settles. */
const openSession: OpenSession = (options) =>
  openRealSession({ ...options, graders: GRADERS, codeGraders: { python: new DeferredGrader() } });

/** A store where the learner passed the checkpoint, with the clock at the time Adding falls due. */
async function dueStore(): Promise<{ store: MemoryStore; clock: TestClock }> {
  const store = new MemoryStore();
  const clock = new TestClock(Date.UTC(2026, 4, 4, 9));
  const session = await ReaderSession.open(bookArgs(store, clock, { python: new DeferredGrader() }));
  clock.now = (await passCheckpoint(session)) + 1000;
  return { store, clock };
}

function go(hash: string) {
  act(() => {
    location.hash = hash;
    window.dispatchEvent(new HashChangeEvent('hashchange'));
  });
}

function mount(
  store: MemoryStore,
  clock: TestClock,
  state: StoreState = { kind: 'open', store, backend: 'sqlite-native' },
) {
  const progress = { state: settledOpener(state), inApp: false, place: 'in this browser', now: clock.read };
  const view = render(
    <ProgressContext.Provider value={progress}>
      <ReaderScreen opened={opened} state={progress.state} now={clock.read} openSession={openSession} />
    </ProgressContext.Provider>,
  );
  const q = <E extends HTMLElement = HTMLElement>(s: string) => view.container.querySelector<E>(s);
  return { view, q };
}

const root = document.documentElement;
beforeEach(() => {
  localStorage.clear();
  history.replaceState(null, '', '/index.html?book=last');
});
afterEach(() => {
  cleanup();
  root.removeAttribute('data-session');
});

describe('the views of the reader screen', () => {
  it('counts due questions in the bar, leaves the entry out on the review itself and runs the review there', async () => {
    const { store, clock } = await dueStore();
    const { q } = mount(store, clock);
    await waitFor(() => expect(q('.fenn-review-entry')?.getAttribute('data-review-due')).toBe('1'));
    expect(q('.fenn-review-entry')!.getAttribute('href')).toBe('#/review');
    expect(q('.fenn-review-entry')!.getAttribute('aria-label')).toBe('Review: 1 question due');
    go('#/review');
    await waitFor(() => expect(q('main [data-review]')?.getAttribute('data-review')).toBe('active'));
    expect(q('.fenn-review-entry')).toBeNull();
    expect(q('main')!.textContent).toContain('Question 1 of 1');
    expect(document.title).toBe('Review · Counting');
    // The review's exercise is drawn by the chapter's own exercise card.
    expect(q('main [data-exercise-id], main .fenn-block[data-block="exercise"]')).not.toBeNull();
  });

  it('says why there is nothing to review while the progress is open in another window', async () => {
    const { store, clock } = await dueStore();
    history.replaceState(null, '', '/index.html?book=last#/review');
    const { q } = mount(store, clock, { kind: 'busy' });
    await waitFor(() => expect(root.getAttribute('data-session')).toBe('busy'));
    expect(q('main')!.textContent).toContain('This book is open in another tab');
    expect(q('.fenn-review-entry')).toBeNull();
  });

  it('shows what you know with the profile panel at its foot, and focuses its title on a change of route', async () => {
    const { store, clock } = await dueStore();
    const { q } = mount(store, clock);
    await waitFor(() => expect(root.getAttribute('data-session')).toBe('ready'));
    go('#/progress');
    await waitFor(() => expect(document.activeElement?.id).toBe('fenn-know-title'));
    expect(q('#fenn-know-title')!.textContent).toBe('What you know');
    expect(q('.fenn-bar-link.fenn-know-link')!.getAttribute('aria-current')).toBe('page');
    await waitFor(() => expect(q('main .fenn-know-summary')).not.toBeNull());
    expect(q('main .fenn-know-due')!.textContent).toContain('1 review question is due now.');
    const panel = q('main .fenn-know [data-profile-data="true"]')!;
    expect(panel.querySelector('h2')!.textContent).toBe('Your progress file');
    expect(panel.querySelector('[data-profile-import]')).not.toBeNull();
    // No marks buttons off the chapters.
    expect(q('.fenn-marks-buttons')).toBeNull();
  });
});

describe('the progress group of the settings', () => {
  it('holds the compact profile panel, whose export speaks through the dialog', async () => {
    const store = new MemoryStore();
    const { q } = mount(store, new TestClock(Date.UTC(2026, 4, 4, 9)));
    fireEvent.click(q('.toc-settings-button')!);
    const group = await waitFor(() => {
      const found = q('[data-settings-progress] [data-profile-data="true"]');
      expect(found).not.toBeNull();
      return found!;
    });
    expect(group.className).toBe('profile-data profile-data--compact');
    expect(group.getAttribute('aria-label')).toBe('Your progress file');
    expect(group.querySelector('h2')).toBeNull();
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(() => {});
    fireEvent.click(group.querySelector('[data-profile-export]')!);
    await waitFor(() =>
      expect(q('.settings-form [role="status"]')!.textContent).toBe('Saved a progress file. It holds no progress yet.'),
    );
    click.mockRestore();
  });
});

describe('the marks of the reader screen', () => {
  it('bookmarks the top of the page from the bar and lists it in the contents', async () => {
    const store = new MemoryStore();
    const clock = new TestClock(Date.UTC(2026, 4, 4, 9));
    const { q } = mount(store, clock);
    await waitFor(() => expect(q<HTMLButtonElement>('.fenn-marks-button')?.disabled).toBe(false));
    fireEvent.click(q('.fenn-marks-button')!);
    await waitFor(() => expect(q('.fenn-marks-list')).not.toBeNull());
    expect(q('.fenn-marks-list h3')!.textContent).toBe('Bookmarks');
    expect(q('.fenn-marks-status')!.textContent).toMatch(
      /^Bookmarked: .*It is listed in the contents, under Your marks\.$/,
    );
    expect(await store.listMarks('book')).toHaveLength(1);
    fireEvent.click(q('.fenn-marks-button')!);
    await waitFor(() => expect(q('.fenn-marks-status')!.textContent).toMatch(/^This place is already bookmarked/));
    expect(await store.listMarks('book')).toHaveLength(1);
  });

  it('opens the question dialog from the bar and saves a question with its note', async () => {
    const store = new MemoryStore();
    const clock = new TestClock(Date.UTC(2026, 4, 4, 9));
    const { q } = mount(store, clock);
    const ask = () => q('.fenn-marks-buttons')!.querySelectorAll('button')[1];
    await waitFor(() => expect(ask().disabled).toBe(false));
    fireEvent.click(ask());
    const dialog = await waitFor(() => document.querySelector<HTMLDialogElement>('dialog.fenn-marks-dialog')!);
    fireEvent.input(dialog.querySelector('textarea')!, { target: { value: 'Why five?' } });
    fireEvent.submit(dialog.querySelector('form')!);
    await waitFor(() => expect(document.querySelector('dialog.fenn-marks-dialog')).toBeNull());
    const marks = await store.listMarks('book');
    expect(marks.map((m) => [m.kind, m.note])).toEqual([['question', 'Why five?']]);
    await waitFor(() => expect(q('.fenn-marks-list h3')!.textContent).toBe('Questions'));
  });

  it('says that a mark named in the address is gone', async () => {
    history.replaceState(null, '', '/index.html?book=last#/one/@mark-99');
    const store = new MemoryStore();
    const { q } = mount(store, new TestClock(Date.UTC(2026, 4, 4, 9)));
    await waitFor(() => expect(q('.fenn-marks-status')!.textContent).toBe('That mark is no longer in your marks.'));
  });
});

describe('a review run with code questions', () => {
  it.each([
    ['a graded code exercise', [{ type: 'fenn:exercise', id: 'c', grader: { file: 'g.py' } }], 1],
    ['only declarative exercises', [{ type: 'fenn:exercise', id: 'd' }], 0],
  ])('with %s starts the editor and boots Python %i times', (_, children, boots) => {
    const boot = vi.fn(async () => undefined);
    const load = vi.fn(async () => undefined);
    prepareReviewCode({ runtimes: { python: { boot } } } as never, load)({ children });
    expect(load).toHaveBeenCalledTimes(1);
    expect(boot).toHaveBeenCalledTimes(boots);
  });
});
