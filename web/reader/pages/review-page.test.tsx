// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render, waitFor, configure } from '@testing-library/preact';
import { DEFAULT_WORDS } from '../../i18n/catalogues';
import { ReviewSession, type ItemSnapshot } from '../../records/review';
import { DAY, ModelHost } from '../../records/testing/model-host';
import type { ContentNode } from '../package/content';
import { buildOutlines } from './outlines';
import { OutlinesContext } from './concept-places';
import { ReviewPage, type ReviewRun } from './review-page';
import { createRuntimesHolder } from '../../shell/runtimes-holder';
import type { BookRuntimes } from '../../runtime/book-runtimes';
import { comesBackText, reviewCountSentence, reviewFeedback } from './review-texts';

afterEach(cleanup);
// A loaded machine answers slowly; waiting longer costs nothing when it answers at once.
configure({ asyncUtilTimeout: 5000 });
// A button is ignored while its action runs: let the last action finish before the next click.
const settled = () => new Promise((resolve) => setTimeout(resolve, 10));
process.env.TZ = 'UTC';

const outlines = buildOutlines(
  [
    {
      file: 'chapters/one.md',
      children: [
        { type: 'heading', depth: 1, children: [{ type: 'text', value: 'Shapes' }] },
        { type: 'fenn:exercise', id: 'ea' },
        { type: 'heading', depth: 2, children: [{ type: 'text', value: 'Bases' }] },
        { type: 'fenn:exercise', id: 'eb' },
      ],
    },
    {
      file: 'chapters/two.md',
      children: [
        { type: 'heading', depth: 1, children: [{ type: 'text', value: 'Solids' }] },
        { type: 'fenn:exercise', id: 'ec' },
      ],
    },
  ],
  ['review', 'progress'],
  undefined,
  undefined,
  1,
);
const links = {
  review: '#/review',
  progress: '#/progress',
  chapter: (o: { slug: string }, anchor?: string) => `#/${o.slug}${anchor ? `/${anchor}` : ''}`,
};
// Cube is taught at the start of chapter 2, by the author's word; Base has no place of its own.
const places = {
  outlines,
  href: links.chapter,
  sections: new Map([['c', { outline: outlines[1], number: 2, title: 'Solids', source: 'author' as const }]]),
};

/** The exercise card stand-in: answers right or wrong through the run, as the card would. */
function Card({ node, run }: { node: ContentNode; run: ReviewRun; item: ItemSnapshot }) {
  const session = run as unknown as ReviewSession;
  return (
    <div id={`exercise-${String(node.id)}`}>
      <button type="button" onClick={() => session.submit(String(node.id), 'right')}>
        right
      </button>
      <button type="button" onClick={() => session.submit(String(node.id), 'wrong')}>
        wrong
      </button>
    </div>
  );
}

/** The review page over a model host's due items, with the stand-in card; `more` changes its props. */
function pageOver(host: ModelHost, more: Partial<Parameters<typeof ReviewPage>[0]> = {}) {
  const start = async () => {
    const queue = host.progress.reviewSession(host.now);
    return new ReviewSession(host, host.now, queue.items, queue.unavailable);
  };
  return (
    <ReviewPage
      store="open"
      inApp
      start={start}
      outlines={outlines}
      links={links}
      now={() => host.now}
      learnedAny
      exercise={(id) => ({ type: 'fenn:exercise', id })}
      Exercise={Card}
      {...more}
    />
  );
}

describe('review page', () => {
  it('walks a review on the progress model: ratings, feedback and the summary', { timeout: 30_000 }, async () => {
    const host = new ModelHost();
    const view = render(
      <OutlinesContext.Provider value={places}>
        {pageOver(host, { exercise: (id) => ({ type: 'fenn:exercise', id, showTime: id === 'ea' }) })}
      </OutlinesContext.Provider>,
    );
    const page = () => view.container.querySelector('section.fenn-review')!;
    await waitFor(() => expect(page().getAttribute('data-review')).toBe('active'));
    expect(view.getByText('Question 1 of 3')).toBeTruthy();
    expect(view.container.querySelector('h2')!.textContent).toBe('Question 1 of 3: Area');
    expect(view.getByText(/From Chapter 1, Shapes\./)).toBeTruthy();

    fireEvent.click(view.getByText('right'));
    await waitFor(() =>
      expect(view.container.querySelector('[data-rating]')?.getAttribute('data-rating')).toBe('good'),
    );
    expect(view.container.querySelector('.fenn-review-status')!.textContent).toMatch(
      /^You remembered it\. Area comes back in \d+ days\.$/,
    );
    fireEvent.click(view.getByText('Next question'));

    await waitFor(() => expect(view.getByText('Question 2 of 3')).toBeTruthy());
    await settled();
    fireEvent.click(view.getByText('I don’t remember'));
    await waitFor(() =>
      expect(view.container.querySelector('[data-rating]')?.getAttribute('data-rating')).toBe('again'),
    );
    expect(view.container.querySelector('.fenn-review-status')!.textContent).toBe(
      'You looked at the solution, so this needs another look: Cube comes back tomorrow. Read it through, then try it on your own if you like.',
    );
    fireEvent.click(view.getByText('Next question'));

    await waitFor(() => expect(view.getByText('Question 3 of 3')).toBeTruthy());
    await settled();
    fireEvent.click(view.getByText('wrong'));
    await waitFor(() =>
      expect(view.container.querySelector('[data-rating]')?.getAttribute('data-rating')).toBe('again'),
    );
    expect(view.container.querySelector('.fenn-review-status')!.textContent).toBe(
      'Not this time, and that is what reviews are for. Base comes back tomorrow for another look. You can keep working on it here first: try again, or show the solution.',
    );
    await settled();
    fireEvent.click(view.getByText('Finish the review'));
    await waitFor(() => expect(page().getAttribute('data-review')).toBe('finished'));
    expect(view.container.querySelector('h1')!.textContent).toBe('Review done');
    expect(
      view.getByText('You answered 2 questions from memory and looked at the solution of 1 question.'),
    ).toBeTruthy();
    expect(view.getByText('Strengthened')).toBeTruthy();
    // The first question asks for its time and was answered right at once (the host takes 1.2 s).
    expect(view.container.querySelector('.fenn-review-time')!.textContent).toBe('You answered in 1.2 s.');
    expect(view.getByText('Needs another look')).toBeTruthy();
    // Cube is taught where the author says; Base is read again in the section of its exercise.
    expect(view.getByText('Read Chapter 2, Solids again').getAttribute('href')).toBe('#/two');
    expect(view.getByText('Read “Bases” again').getAttribute('href')).toBe('#/one/bases');
    expect(view.getByText('Back to the book').getAttribute('href')).toBe('#/one');
  });

  it('says why there is nothing to review', async () => {
    const empty = async () => new ReviewSession(new ModelHost(), 0, [], []);
    const common = {
      inApp: false,
      start: empty,
      outlines,
      links,
      now: () => 0,
      exercise: () => undefined,
      Exercise: Card,
    };
    const yet = render(<ReviewPage {...common} store="open" learnedAny={false} />);
    await waitFor(() => expect(yet.getByText(/^Nothing to review yet\./)).toBeTruthy());
    cleanup();
    const busy = render(<ReviewPage {...common} store="busy" learnedAny />);
    expect(busy.getByText(/This book is open in another tab/)).toBeTruthy();
    cleanup();
    const failing = render(
      <ReviewPage {...common} store="open" learnedAny start={() => Promise.reject(new Error('read-only'))} />,
    );
    await waitFor(() => expect(failing.getByText(/^The review could not start/)).toBeTruthy());
  });
});

describe('code questions in a review', () => {
  it('start Python once, ahead of the first of them, through the runtimes holder', async () => {
    const host = new ModelHost();
    host.kindOf = ((id: string) => (id === 'eb' ? 'code' : 'declarative')) as ModelHost['kindOf'];
    const boots: string[] = [];
    const holder = createRuntimesHolder(
      () => ({ runtimes: { python: { boot: async () => boots.push('python') } } }) as unknown as BookRuntimes,
    );
    holder.open({}, () => DEFAULT_WORDS);
    const view = render(
      pageOver(host, {
        exercise: (id) => ({ type: 'fenn:exercise', id, ...(id === 'eb' ? { grader: 'graders/g.py::check' } : {}) }),
        prepareCode: holder.prepareChapter,
      }),
    );
    await waitFor(() => expect(view.getByText('Question 1 of 3')).toBeTruthy());
    await waitFor(() => expect(boots).toEqual(['python']));
    fireEvent.click(view.getByText('right'));
    await waitFor(() => expect(view.getByText('Next question')).toBeTruthy());
    fireEvent.click(view.getByText('Next question'));
    await waitFor(() => expect(view.getByText('Question 2 of 3')).toBeTruthy());
    expect(boots).toEqual(['python']);
  });
});

describe('review texts', () => {
  const now = Date.UTC(2026, 4, 10, 9);
  const rating = (title: string, rating: 'good' | 'hard' | 'again', days: number) => ({
    conceptId: title,
    title,
    rating,
    state: 'learned' as const,
    dueAt: now + days * DAY,
  });
  const item = (over: Partial<ItemSnapshot>): ItemSnapshot => ({
    index: 0,
    exerciseId: 'e',
    chapter: 'one',
    kind: 'declarative',
    variant: 0,
    concepts: [],
    state: 'answered',
    ratings: [],
    submissions: 1,
    passed: false,
    fresh: true,
    hints: [],
    repeat: false,
    ...over,
  });

  it('groups the topics by the day they come back', () => {
    expect(
      comesBackText(
        [rating('Area', 'good', 4), rating('Base', 'good', 4), rating('Cube', 'good', 1)],
        now,
        DEFAULT_WORDS,
      ),
    ).toBe('Area and Base come back in 4 days; Cube comes back tomorrow');
  });

  it.each([
    ['not due', item({}), false, 'Answered. This topic was not due any more, so when it comes back does not change.'],
    [
      'with a hint',
      item({ ratings: [rating('Area', 'hard', 2)], passed: true }),
      false,
      'You got there with a hint. Area comes back in 2 days, a little sooner than without one.',
    ],
    [
      'revealed, then passed',
      item({
        ratings: [rating('Area', 'again', 1)],
        first: { status: 'revealed', hintsUsed: 0 },
        passed: true,
        submissions: 1,
      }),
      true,
      'You looked at the solution, so this needs another look: Area comes back tomorrow. Then you got it right on your own. That later try was practice, so it does not change when this comes back.',
    ],
    [
      'failed, still working',
      item({ ratings: [rating('Area', 'again', 1)], first: { status: 'fail', hintsUsed: 0 } }),
      false,
      'Not this time, and that is what reviews are for. Area comes back tomorrow for another look. You can keep working on it here first: try again, or show the solution.',
    ],
    [
      'failed, then passed later',
      item({
        ratings: [rating('Area', 'again', 1)],
        first: { status: 'fail', hintsUsed: 0 },
        passed: true,
        submissions: 2,
      }),
      false,
      'Not this time, and that is what reviews are for. Area comes back tomorrow for another look. Then you got it right on a later try. That later try was practice, so it does not change when this comes back.',
    ],
  ])('%s', (_name, it_, shown, text) => {
    expect(reviewFeedback(it_, now, DEFAULT_WORDS, shown)).toBe(text);
  });

  it.each([
    [0, 0, 'You did not answer any questions this time, so nothing changed.'],
    [2, 0, 'You answered 2 questions from memory.'],
    [1, 1, 'You looked at the solution of 1 question.'],
    [3, 1, 'You answered 2 questions from memory and looked at the solution of 1 question.'],
  ])('%d answered, %d revealed', (answered, revealed, text) => {
    expect(reviewCountSentence({ answered, revealed }, DEFAULT_WORDS)).toBe(text);
  });
});
