// @vitest-environment happy-dom
// The explore block over the real reader session: locked until its prediction is committed, the
// table of steps hidden meanwhile, controls that move the readouts, draws kept per book, reset.
import { act, cleanup, configure, fireEvent, render, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { MemoryStore } from '../../records/store';
import type { ContentNode } from '../package/content';
import { DEFAULT_RENDER_ENV, RenderContext, withEnv } from '../render/context';
import { ReaderSession } from '../session';
import { BOOK_ID, bookArgs, TestClock } from '../session/testing/book';
import { DRAWS_KEY } from '../draws-store';
import { ExploreBlock } from './explore-block';

configure({ asyncUtilTimeout: 5000 });
beforeEach(() => localStorage.clear());
afterEach(cleanup);

const para = (text: string): ContentNode => ({ type: 'paragraph', children: [{ type: 'text', value: text }] });
const slider = (name: string, value: number, lo: number, hi: number, step: number, label?: string) => ({
  name,
  value: { kind: 'number', value },
  drag: false,
  control: 'slider',
  range: { lo: { value: lo }, hi: { value: hi } },
  step,
  ...(label ? { label } : {}),
});

/** The sample book's explore: a running total second by second, with a number prediction. */
const STEPS: ContentNode = {
  type: 'fenn:explore',
  id: 'steps',
  params: [slider('v', 4, 1, 8, 0.5, 'speed'), slider('n', 10, 1, 30, 1, 'seconds')],
  model: [{ name: 'd', expr: '0' }],
  view: { kind: 'sequence' },
  readout: [{ expr: 'd', label: 'distance' }, { expr: 'd / n' }],
  iterate: { step: [{ name: 'd', expr: 'd + v' }], repeat: 'n', sequence: [{ expr: 'd' }] },
  predict: { type: 'fenn:predict', answerType: 'number', expect: 'd', children: [para('How far after n seconds?')] },
  children: [para('Add it up.')],
};

/** Random draws and no prediction. */
const DRAWS: ContentNode = {
  type: 'fenn:explore',
  id: 'dice',
  params: [],
  model: [{ name: 'r', expr: 'randint(1, 6)' }],
  view: { kind: 'plane', x: { lo: { value: 0 }, hi: { value: 1 } }, y: { lo: { value: 0 }, hi: { value: 1 } } },
  readout: [{ expr: 'r', label: 'roll' }],
  children: [],
};

async function draw(node: ContentNode) {
  const store = new MemoryStore();
  const clock = new TestClock();
  const session = await ReaderSession.open({
    ...bookArgs(store, clock, {}),
    chapters: [{ file: 'one', children: [node] }],
  });
  const env = withEnv(DEFAULT_RENDER_ENV, {
    session: { session, backend: 'memory', now: clock.read, inApp: true },
    book: { ...DEFAULT_RENDER_ENV.book, id: BOOK_ID },
  });
  const view = render(
    <RenderContext.Provider value={env}>
      <ExploreBlock node={node} session={env.session} />
    </RenderContext.Provider>,
  );
  return { view, store, session };
}

const q = (v: { container: Element }, s: string) => v.container.querySelector<HTMLElement>(s);
const readouts = (v: { container: Element }) =>
  [...v.container.querySelectorAll('.fenn-readout dd')].map((d) => d.textContent?.trim());

describe('the explore block', () => {
  it('stays locked with its steps hidden until the prediction is committed, then unlocks and follows the sliders', async () => {
    const { view, store } = await draw(STEPS);
    expect(q(view, 'section')!.id).toBe('explore-steps');
    expect(q(view, '.fenn-explore-controls')!.hasAttribute('disabled')).toBe(true);
    expect(q(view, '.fenn-explore-locked')!.textContent).toBe('Commit your prediction to unlock the controls.');
    expect(q(view, '.fenn-explore-hidden')!.textContent).toBe('The steps appear once you commit your prediction.');
    expect(q(view, '.fenn-steps')).toBeNull();
    expect(q(view, '.fenn-explore-reset')).toBeNull();
    expect(readouts(view)).toEqual(['40', '4']);

    const form = () => q(view, '.fenn-predict-answer')!;
    expect(form().getAttribute('data-committed')).toBe('false');
    // The first prediction block with an id around it is the form, not the prompt.
    expect(view.container.querySelector('.fenn-predict[data-committed="false"]')!.closest('[id]')!.id).toBe(
      'explore-steps-predict',
    );
    const input = form().querySelector<HTMLInputElement>('input[id="explore-steps-number"]')!;
    await act(async () => void fireEvent.input(input, { target: { value: '4*10' } }));
    await waitFor(() => expect(form().querySelector('.fenn-ans-preview')!.textContent).toContain('= 40'));
    await act(async () => void fireEvent.click(form().querySelector('.fenn-predict-commit')!));
    await waitFor(() => expect(form().getAttribute('data-committed')).toBe('true'));
    expect(form().querySelector('.fenn-predict-compare')!.getAttribute('data-correct')).toBe('true');
    expect(form().querySelector('.fenn-predict-result')!.textContent).toContain('True result');
    expect((await store.listPredictions(BOOK_ID)).map((p) => [p.exploreId, p.answer, p.correct])).toEqual([
      ['steps', '4*10', true],
    ]);

    expect(q(view, '.fenn-explore-controls')!.hasAttribute('disabled')).toBe(false);
    const rows = () => [...view.container.querySelectorAll('.fenn-steps tbody tr')];
    expect(rows()).toHaveLength(11);
    expect(rows()[10].getAttribute('aria-current')).toBe('step');
    await waitFor(() => expect(document.activeElement?.id).toBe('explore-steps-param-v-slider'));

    // The slider commits on the next frame; the readouts and the table follow together.
    await act(async () => void fireEvent.input(q(view, '#explore-steps-param-n-slider')!, { target: { value: '3' } }));
    await waitFor(() => expect(readouts(view)).toEqual(['12', '4']));
    expect(rows()).toHaveLength(4);

    await act(async () => void fireEvent.click(q(view, '.fenn-explore-reset')!));
    await waitFor(() => expect(readouts(view)).toEqual(['40', '4']));
  });

  it('keeps the learner\u2019s draw per book and takes it back with "Back to draw 1"', async () => {
    const { view } = await draw(DRAWS);
    const count = () => q(view, '.fenn-explore-draw')!.textContent;
    expect(count()).toBe('Draw 1');
    const first = readouts(view)[0];
    const again = [...view.container.querySelectorAll('.fenn-explore-draws button')][0] as HTMLElement;
    for (let i = 0; i < 3; i++) await act(async () => void fireEvent.click(again));
    expect(count()).toBe('Draw 4');
    expect(JSON.parse(localStorage.getItem(DRAWS_KEY)!)).toEqual({ [BOOK_ID]: { dice: 3 } });
    cleanup();

    const { view: again2 } = await draw(DRAWS);
    await waitFor(() => expect(q(again2, '.fenn-explore-draw')!.textContent).toBe('Draw 4'));
    const back = [...again2.container.querySelectorAll('.fenn-explore-draws button')].find(
      (b) => b.textContent === 'Back to draw 1',
    ) as HTMLElement;
    await act(async () => void fireEvent.click(back));
    expect(q(again2, '.fenn-explore-draw')!.textContent).toBe('Draw 1');
    expect(readouts(again2)[0]).toBe(first);
    expect(localStorage.getItem(DRAWS_KEY)).toBeNull();
    expect(document.activeElement?.textContent).toBe('Draw again');
  });

  it('shows the problem sentence for a broken explore, with the author\u2019s message kept for the book\u2019s authors', async () => {
    const broken: ContentNode = { ...DRAWS, id: 'bad', model: [{ name: 'r', expr: '1 +' }] };
    const { view } = await draw(broken);
    const problem = q(view, '.fenn-explore-problem')!;
    expect(problem.textContent).toBe('This interactive has a problem in the book, so it cannot be explored yet.');
    expect(problem.getAttribute('data-book-error')).toMatch(/^explore "bad", model: r: /);
    expect(q(view, '.fenn-explore-panel')).toBeNull();
  });
});
