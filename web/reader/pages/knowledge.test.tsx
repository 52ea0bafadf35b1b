// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render } from '@testing-library/preact';
import { DEFAULT_WORDS } from '../../i18n/catalogues';
import {
  conceptDetail,
  KnowledgePage,
  LiveKnowledgePage,
  knowledgeSummary,
  type KnowledgeOverview,
  type OverviewConcept,
} from './knowledge';
import { buildOutlines } from './outlines';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});
process.env.TZ = 'UTC';

const DAY = 86_400_000;
const now = Date.UTC(2026, 4, 10, 9);
const where = (id: string) =>
  id === 'g1'
    ? { index: 0, count: 1, chapter: 1, title: 'Shapes' }
    : id === 'g2'
      ? { index: 1, count: 2, chapter: 2, title: 'Solids' }
      : undefined;
const concept = (over: Partial<OverviewConcept>): OverviewConcept => ({
  id: 'c',
  title: 'Area',
  state: 'open',
  gates: [],
  missing: [],
  ...over,
});

describe('knowledge texts', () => {
  it.each([
    [{ learned: 0, due: 0, shaky: 0 }, 3, /^You have not passed a checkpoint yet\./],
    [{ learned: 1, due: 1, shaky: 0 }, 3, /^You have shown that you can work with 2 of the 3 topics in this book\.$/],
    [{ learned: 2, due: 0, shaky: 1 }, 3, /^You have shown that you can work with all 3 topics in this book\.$/],
  ])('summary %j of %d', (counts, total, text) => {
    expect(knowledgeSummary({ counts: { open: 0, locked: 0, ...counts }, total }, DEFAULT_WORDS)).toMatch(text);
  });

  it.each([
    ['learned', concept({ state: 'learned', dueAt: now + 3 * DAY }), 'Next review in 3 days.'],
    [
      'learned elsewhere',
      concept({
        state: 'learned',
        dueAt: now + DAY,
        certifiedBy: { gateId: 'g2', chapter: 'two.md', passedAt: Date.UTC(2026, 3, 2) },
      }),
      'Next review tomorrow. Shown at the checkpoint 2 in Chapter 2 on April 2.',
    ],
    ['learned, no time', concept({ state: 'learned' }), 'Next review later.'],
    [
      'due after a shaky time',
      concept({ state: 'due', learnedState: 'shaky' }),
      'Ready for a review now. It needed another look last time.',
    ],
    ['due', concept({ state: 'due' }), 'Ready for a review now.'],
    ['shaky', concept({ state: 'shaky', dueAt: now + 2 * 3_600_000 }), 'It comes back later today for another look.'],
    ['open with a gate', concept({ gates: ['g1'] }), 'You show it by passing the checkpoint in Chapter 1.'],
    ['open without one', concept({}), 'No checkpoint in this book covers it.'],
    [
      'locked',
      concept({
        state: 'locked',
        missing: [
          { id: 'a', title: 'Length' },
          { id: 'b', title: 'Width' },
        ],
        opensAfter: { gateId: 'g1', chapter: 'one.md' },
      }),
      'Opens after Length and Width, at the checkpoint in Chapter 1. You can read and explore it already.',
    ],
  ])('%s', (_name, c, text) => {
    expect(conceptDetail(c, 'one.md', now, DEFAULT_WORDS, where)).toBe(text);
  });
});

describe('knowledge page', () => {
  const outlines = buildOutlines(
    [
      {
        file: 'chapters/one.md',
        children: [{ type: 'heading', depth: 1, children: [{ type: 'text', value: 'Shapes' }] }],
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
    chapter: (o: { slug: string }, a?: string) => `#/${o.slug}${a ? `/${a}` : ''}`,
  };

  it('shows the summary, the due box and each chapter with its topics and checkpoints', () => {
    const overview: KnowledgeOverview = {
      now,
      chapters: [
        {
          chapter: 'one.md',
          concepts: [concept({ state: 'due' }), concept({ id: 'd', title: 'Depth', gates: ['g1'] })],
          gates: [{ id: 'g1', chapter: 'one.md', passed: true, passedAt: Date.UTC(2026, 4, 1) }],
        },
        { chapter: '', concepts: [concept({ id: 'x', title: 'Extra' })], gates: [] },
      ],
      counts: { learned: 0, due: 1, shaky: 0, open: 2, locked: 0 },
      total: 3,
      dueItems: 2,
    };
    const view = render(
      <KnowledgePage overview={overview} store="open" inApp outlines={outlines} links={links} where={where} />,
    );
    expect(view.getByText('What you know')).toBeTruthy();
    expect(view.getByText('You have shown that you can work with 1 of the 3 topics in this book.')).toBeTruthy();
    expect(
      view.getByText('2 review questions are due now. A few minutes of recall now keeps them with you.'),
    ).toBeTruthy();
    expect(view.getByText('Start a review').getAttribute('href')).toBe('#/review');
    expect(view.getByText('Chapter 1: Shapes').getAttribute('href')).toBe('#/one');
    expect(view.getByText('Other topics')).toBeTruthy();
    expect(view.container.querySelector('.fenn-know-gates')!.textContent).toBe(
      'Checkpoint: passed on May 1. Go to the checkpoint ',
    );
    expect(view.getByText('Go to the checkpoint').getAttribute('href')).toBe('#/one/gate-g1');
  });

  it('says why there is no overview', () => {
    expect(
      render(
        <KnowledgePage overview={null} store="none" inApp outlines={outlines} links={links} where={where} />,
      ).getByText('Your progress could not be opened here.'),
    ).toBeTruthy();
  });

  it('makes the overview afresh every 30 seconds, so that a topic turns due while the page is open', () => {
    vi.useFakeTimers();
    let clock = now;
    const dueAt = now + 45_000;
    const overviewAt = (t: number): KnowledgeOverview => ({
      now: t,
      chapters: [
        { chapter: 'one.md', concepts: [concept({ state: t >= dueAt ? 'due' : 'learned', dueAt })], gates: [] },
      ],
      counts: { learned: t >= dueAt ? 0 : 1, due: t >= dueAt ? 1 : 0, shaky: 0, open: 0, locked: 0 },
      total: 1,
      dueItems: t >= dueAt ? 1 : 0,
      nextDueAt: t >= dueAt ? undefined : dueAt,
    });
    const view = render(
      <LiveKnowledgePage
        overviewAt={overviewAt}
        clock={() => clock}
        store="open"
        inApp
        outlines={outlines}
        links={links}
        where={where}
      />,
    );
    const state = () => view.container.querySelector('li[data-state]')!.getAttribute('data-state');
    expect(state()).toBe('learned');
    clock += 30_000;
    act(() => {
      vi.advanceTimersByTime(30_000);
    });
    expect(state()).toBe('learned');
    clock += 30_000;
    act(() => {
      vi.advanceTimersByTime(30_000);
    });
    expect(state()).toBe('due');
    expect(view.getByText('Start a review')).toBeTruthy();
  });
});
