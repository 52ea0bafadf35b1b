// @vitest-environment happy-dom
// The chapter, review and knowledge pages over a real reader session on the memory store, with
// the real exercise card answering.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, configure, fireEvent, render, waitFor } from '@testing-library/preact';
import type { ComponentChildren } from 'preact';
import { DEFAULT_RENDER_ENV, RenderContext, withEnv } from '../render/context';
import type { ReaderSession } from '../session';
import { CHAPTERS, TestClock } from '../session/testing/book';
import { BOOK_GRAPH, openTestBook, passCheckpoint, rightAnswer } from './testing/session-book';
import { ChapterView } from './chapter-view';
import { conceptPlaces, OutlinesContext } from './concept-places';
import { DUE_REFRESH_MS } from './due-reviews';
import { buildOutlines } from './outlines';
import { PAGE_RENDERERS } from './renderers';
import { ReviewEntry } from './review-entry';
import { SessionKnowledgePage, sessionDue } from './session-knowledge';
import { SessionReviewPage } from './session-review';
import { useDueReviews } from './ticking';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});
configure({ asyncUtilTimeout: 5000 });
process.env.TZ = 'UTC';

const DAY = 86_400_000;
const outlines = buildOutlines(CHAPTERS, ['review', 'progress'], undefined, undefined, 1);
const links = {
  review: '#/review',
  progress: '#/progress',
  chapter: (o: { slug: string }, anchor?: string) => `#/${o.slug}${anchor ? `/${anchor}` : ''}`,
};
const places = { sections: conceptPlaces(outlines, BOOK_GRAPH), href: links.chapter, outlines };

/** The learner passes the gate on Adding, and time runs on until Adding is due. */
async function dueForReview() {
  const opened = await openTestBook();
  opened.clock.now = (await passCheckpoint(opened.session)) + 1000;
  opened.session.refresh();
  return opened;
}

/** The page inside the render context a reader screen gives it. */
function inPage(session: ReaderSession | null, clock: TestClock, page: ComponentChildren) {
  const env = withEnv(DEFAULT_RENDER_ENV, {
    renderers: PAGE_RENDERERS,
    session: { session, backend: 'memory', now: clock.read, inApp: true },
    book: { id: 'book', title: 'Test', version: '1.0.0', concepts: BOOK_GRAPH.concepts },
  });
  return render(
    <RenderContext.Provider value={env}>
      <OutlinesContext.Provider value={places}>{page}</OutlinesContext.Provider>
    </RenderContext.Provider>,
  );
}

describe('the review page over the session', () => {
  const reviewPage = (session: ReaderSession, clock: TestClock) =>
    inPage(session, clock, <SessionReviewPage store="open" outlines={outlines} links={links} />);
  const state = (view: ReturnType<typeof render>) =>
    view.container.querySelector('section.fenn-review')!.getAttribute('data-review');
  const status = (view: ReturnType<typeof render>) => view.container.querySelector('.fenn-review-status')!;

  it('answers a due question with the exercise card and sums up what the review did', { timeout: 30_000 }, async () => {
    const { session, clock } = await dueForReview();
    const view = reviewPage(session, clock);
    await waitFor(() => expect(state(view)).toBe('active'));
    expect(view.container.querySelector('h2.fenn-review-item')!.textContent).toBe('Question 1 of 1: Adding');
    expect(view.getByText(/^From Chapter 1, One\./)).toBeTruthy();

    const card = view.container.querySelector<HTMLElement>('.fenn-ex')!;
    const id = card.closest('[id^="exercise-"]')!.id.slice('exercise-'.length);
    fireEvent.input(card.querySelector(`#exercise-${id}-p-input`)!, { target: { value: rightAnswer(session, id) } });
    await act(async () => void fireEvent.submit(card.querySelector('form')!));
    await waitFor(() => expect(status(view).getAttribute('data-rating')).toBe('good'));
    expect(status(view).textContent).toMatch(/^You remembered it\. Adding comes back in \d+ days\.$/);

    fireEvent.click(view.getByText('Finish the review'));
    await waitFor(() => expect(state(view)).toBe('finished'));
    expect(view.getByText('You answered 1 question from memory.')).toBeTruthy();
    expect(view.getByText('Strengthened')).toBeTruthy();
    expect(view.container.querySelector('li time')!.textContent).toMatch(/^in \d+ days$/);
    expect(view.getByText('Nothing else is due.', { exact: false })).toBeTruthy();
    // The answer was recorded as a review answer through the session.
    expect(session.snapshot().concepts.a.state).toBe('learned');
  });

  it('"I don’t remember" shows the solution, asks for another look and links where the topic is taught', async () => {
    const { session, clock } = await dueForReview();
    const view = reviewPage(session, clock);
    await waitFor(() => expect(state(view)).toBe('active'));
    fireEvent.click(view.getByText('I don’t remember'));
    await waitFor(() => expect(status(view).getAttribute('data-rating')).toBe('again'));
    expect(status(view).textContent).toBe(
      'You looked at the solution, so this needs another look: Adding comes back tomorrow. Read it through, then try it on your own if you like.',
    );
    fireEvent.click(view.getByText('Finish the review'));
    await waitFor(() => expect(state(view)).toBe('finished'));
    expect(view.getByText('You looked at the solution of 1 question.')).toBeTruthy();
    expect(view.getByText('Needs another look')).toBeTruthy();
    expect(view.getByText('Read Chapter 1, One again').getAttribute('href')).toBe('#/one');
    expect(session.snapshot().concepts.a.state).toBe('shaky');
  });

  it('says there is nothing to review before any checkpoint, and waits while there is no session', async () => {
    const { session, clock } = await openTestBook();
    const view = reviewPage(session, clock);
    await waitFor(() => expect(view.getByText(/^Nothing to review yet\./)).toBeTruthy());
    cleanup();
    const none = inPage(null, clock, <SessionReviewPage store="open" outlines={outlines} links={links} />);
    expect(none.getByText('Loading your progress…')).toBeTruthy();
  });
});

describe('the knowledge page over the session', () => {
  it('shows what the learner knows, and turns a topic due on the 30-second tick', async () => {
    const { session, clock } = await openTestBook();
    const dueAt = await passCheckpoint(session);
    clock.now = dueAt - 10_000;
    vi.useFakeTimers();
    const view = inPage(session, clock, <SessionKnowledgePage store="open" outlines={outlines} links={links} />);
    const topic = (title: string) => view.getByText(title).closest('li')!;
    expect(view.getByText('You have shown that you can work with 1 of the 3 topics in this book.')).toBeTruthy();
    expect(topic('Adding').getAttribute('data-state')).toBe('learned');
    expect(topic('Adding').querySelector('.fenn-know-detail')!.textContent).toBe('Next review later today.');
    expect(topic('Borrowing').querySelector('.fenn-know-detail')!.textContent).toBe(
      'No checkpoint in this book covers it.',
    );
    expect(view.container.querySelector('.fenn-know-gates')!.textContent).toMatch(/^Checkpoint: passed on May 4\./);
    expect(view.getByText('Go to the checkpoint').getAttribute('href')).toBe('#/one/gate-g1');

    clock.now = dueAt + 1;
    act(() => {
      vi.advanceTimersByTime(DUE_REFRESH_MS);
    });
    expect(topic('Adding').getAttribute('data-state')).toBe('due');
    expect(view.getByText('Start a review').getAttribute('href')).toBe('#/review');
  });

  /** The bar's review entry over a session where the checkpoint was just passed; the time Adding falls due. */
  async function barOverPassedBook() {
    const { session, clock } = await openTestBook();
    const dueAt = await passCheckpoint(session);
    vi.useFakeTimers();
    function Bar() {
      const due = useDueReviews(sessionDue(session), clock.read);
      return <ReviewEntry href="#/review" current={false} count={due.count} />;
    }
    const bar = render(<Bar />);
    const entry = () => bar.container.querySelector('.fenn-review-entry')?.textContent ?? null;
    return { session, clock, dueAt, entry };
  }

  it.each([
    ['once the 30-second tick finds it', () => vi.advanceTimersByTime(DUE_REFRESH_MS)],
    ['on a change of the session, before the tick', undefined],
  ])('shows the due count in the review entry %s', async (_, tick) => {
    const { session, clock, dueAt, entry } = await barOverPassedBook();
    expect(entry()).toBeNull();
    clock.now = dueAt + 1;
    expect(entry()).toBeNull();
    act(() => void (tick ? tick() : session.refresh()));
    expect(entry()).toBe('Review (1)');
  });
});

describe('the checkpoint block over the session', () => {
  it('follows the session from not passed to just passed, with what the pass opened', async () => {
    const { session, clock } = await openTestBook();
    const view = inPage(session, clock, <ChapterView outline={outlines[0]} />);
    const gate = () => view.container.querySelector<HTMLElement>('.fenn-gate')!;
    expect(gate().getAttribute('data-passed')).toBe('false');
    expect(view.container.querySelector('.fenn-gate-rule')!.textContent).toBe(
      'It passes when you have solved all 2 exercises in this chapter, between them covering every skill above, without seeing their solutions first.',
    );
    const covering = [...gate().querySelectorAll('a')].map((a) => [a.textContent, a.getAttribute('href')]);
    expect(covering).toEqual([
      ['Exercise 1.1', '#/one/exercise-e1'],
      ['Exercise', '#/one/exercise-e2'],
    ]);

    await act(async () => {
      await session.submit('e1', { p: '5' });
      await session.submit('e2', { p: rightAnswer(session, 'e2') });
    });
    expect(gate().getAttribute('data-passed')).toBe('true');
    expect(gate().classList.contains('fenn-gate--just-passed')).toBe(true);
    expect(view.container.querySelector('.fenn-gate-unlocked')!.textContent).toBe('Now open: Borrowing.');
  });

  it('says the progress is loading while there is no session', () => {
    const view = inPage(null, new TestClock(), <ChapterView outline={outlines[0]} />);
    expect(view.container.querySelector('#gate-g1')!.textContent).toContain('Loading your progress…');
  });
});
