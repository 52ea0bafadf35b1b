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

/** A plot of height against time whose curve waits for a choice prediction. */
const FALL: ContentNode = {
  type: 'fenn:explore',
  id: 'fall',
  params: [slider('t', 1, 0, 3, 0.5, 'time'), slider('g', 10, 5, 20, 5)],
  model: [{ name: 'h', expr: 'g * t^2 / 2' }],
  view: { kind: 'plot', x: { name: 't', range: { lo: { value: 0 }, hi: { value: 3 } } }, y: { expr: 'h' } },
  readout: [{ expr: 'h', label: 'drop' }],
  predict: {
    type: 'fenn:predict',
    answerType: 'choice',
    expect: 'up',
    choices: [
      { id: 'up', label: 'It curves up', children: [para('It curves up')] },
      { id: 'flat', label: 'It stays flat', children: [para('It stays flat')] },
    ],
    children: [para('How does the drop grow?')],
  },
  children: [para('Drop a stone.')],
};

/** A number line with a marker the learner drags, and a vector of cells a grid toggles. */
const LINE: ContentNode = {
  type: 'fenn:explore',
  id: 'jump',
  params: [slider('a', 2, 0, 10, 1, 'start')],
  model: [{ name: 'b', expr: 'a + 3' }],
  view: { kind: 'line', axes: [{ lo: '0', hi: '10' }] },
  show: ['marker(a)', 'jump(a, b)'],
  readout: [{ expr: 'b', label: 'end' }],
  children: [],
};

/** A tortoise on a number line in quarters; where it is after 5 s is a position prediction. */
const TORTOISE: ContentNode = {
  type: 'fenn:explore',
  id: 'tortoise',
  params: [slider('t', 2, 0, 12, 1, 'time')],
  model: [{ name: 'd', expr: 't / 4' }],
  view: { kind: 'line', axes: [{ lo: '0', hi: '3' }], fractions: '4' },
  show: ['point(d) as "tortoise"'],
  readout: [{ expr: 'd', label: 'distance' }],
  predict: {
    type: 'fenn:predict',
    answerType: 'position',
    expect: '5/4',
    children: [para('Where is it after 5 s?')],
  },
  children: [],
};

/** A grid of 3 by 4 cells; which cell comes next is a row and a column. */
const CELLS: ContentNode = {
  type: 'fenn:explore',
  id: 'cells',
  params: [slider('k', 1, 0, 12, 1, 'shaded')],
  model: [],
  view: { kind: 'grid', args: ['3', '4', 'if((row - 1) * 4 + col <= k, 1, 0)'] },
  readout: [{ expr: 'k', label: 'shaded' }],
  predict: { type: 'fenn:predict', answerType: 'position', expect: '(2, 3)', children: [para('Which cell is 7th?')] },
  children: [],
};

/** A point a slider moves on a plane; where it starts is a position prediction. */
const AIM: ContentNode = {
  type: 'fenn:explore',
  id: 'aim',
  params: [slider('k', 1, 0, 4, 1, 'push')],
  model: [{ name: 'p', expr: '(2 * k, k + 1)' }],
  view: { kind: 'plane', x: { lo: { value: -1 }, hi: { value: 9 } }, y: { lo: { value: -1 }, hi: { value: 6 } } },
  show: ['point(p) as "ball"'],
  predict: { type: 'fenn:predict', answerType: 'position', expect: 'p', children: [para('Where does it land?')] },
  children: [],
};

async function draw(node: ContentNode, store = new MemoryStore()) {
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

  it('keeps a plot\u2019s curve back until the prediction is committed, then follows its marker and sliders', async () => {
    const { view } = await draw(FALL);
    const curves = () => view.container.querySelectorAll('.fenn-plot-curve').length;
    expect(q(view, '.fenn-plot')).not.toBeNull();
    expect(curves()).toBe(0);
    expect(q(view, '.fenn-explore-hidden')!.textContent).toBe('The curves appear once you commit your prediction.');
    expect(readouts(view)).toEqual(['5']);

    const form = () => q(view, '.fenn-predict-answer')!;
    await waitFor(() => expect(form().querySelectorAll('.fenn-predict-choice input')).toHaveLength(2));
    const up = form().querySelector<HTMLInputElement>('.fenn-predict-choice input')!;
    await act(async () => void fireEvent.click(up));
    await act(async () => void fireEvent.click(form().querySelector('.fenn-predict-commit')!));
    await waitFor(() => expect(form().getAttribute('data-committed')).toBe('true'));
    await waitFor(() => expect(curves()).toBeGreaterThan(0));
    expect(q(view, '.fenn-explore-hidden')).toBeNull();

    // The marker steps t by its slider step from the keyboard; the readout follows on the next frame.
    const marker = q(view, '.fenn-plot-marker')!;
    await act(async () => void fireEvent.keyDown(marker, { key: 'ArrowRight' }));
    await waitFor(() => expect(readouts(view)).toEqual(['11.25']));
    await waitFor(() => expect((q(view, '#explore-fall-param-t-slider') as HTMLInputElement).value).toBe('1.5'));

    // Moving g redraws the curve: its path and its spoken description change with it.
    const said = () => [
      q(view, '.fenn-plot-curve')!.getAttribute('d'),
      q(view, '.fenn-plot-curves')!.getAttribute('aria-label'),
    ];
    const before = said();
    expect(before[1]).toMatch(/\S/);
    await act(async () => void fireEvent.input(q(view, '#explore-fall-param-g-slider')!, { target: { value: '20' } }));
    await waitFor(() => expect(readouts(view)).toEqual(['22.5']));
    expect(said()[0]).not.toBe(before[0]);
    expect(said()[1]).not.toBe(before[1]);
  });

  it('draws a number line that follows the model and sets its parameter when its marker moves', async () => {
    const { view } = await draw(LINE);
    const svg = () => q(view, '.fenn-explore-lines svg')!;
    expect(svg()).not.toBeNull();
    expect(readouts(view)).toEqual(['5']);
    const drag = q(view, '.fenn-explore-lines [data-drag]')!;
    await act(async () => void fireEvent.keyDown(drag, { key: 'ArrowRight' }));
    await waitFor(() => expect(readouts(view)).toEqual(['6']));
    await act(async () => void fireEvent.input(q(view, '#explore-jump-param-a-slider')!, { target: { value: '7' } }));
    await waitFor(() => expect(readouts(view)).toEqual(['10']));
    await waitFor(() => expect(q(view, '.fenn-explore-lines [data-drag]')!.getAttribute('aria-valuenow')).toBe('7'));
  });

  it('takes a position on a number line in one field, in its fractions, and draws the true place after commit', async () => {
    const store = new MemoryStore();
    const { view } = await draw(TORTOISE, store);
    const form = () => q(view, '.fenn-predict-answer')!;
    const field = () => q(view, '#explore-tortoise-marker-x') as HTMLInputElement;
    await waitFor(() => expect(field()).not.toBeNull());
    expect(q(view, '#explore-tortoise-marker-y')).toBeNull();
    expect(form().querySelector('.fenn-predict-coords label')!.textContent).toBe('Prediction');
    expect(field().getAttribute('aria-label')).toBe('Prediction, place on the line');
    const position = () => q(view, '.fenn-explore-lines [data-drag="position"]')!;

    // A typed fraction moves the marker on the line; arrows step it by a quarter.
    await act(async () => void fireEvent.input(field(), { target: { value: '3/2' } }));
    await waitFor(() => expect(position().getAttribute('aria-valuenow')).toBe('1.5'));
    await act(async () => void fireEvent.keyDown(position(), { key: 'ArrowLeft' }));
    await waitFor(() => expect(position().getAttribute('aria-valuenow')).toBe('1.25'));
    await waitFor(() => expect(field().value).toBe('5/4'));
    await act(async () => void fireEvent.keyDown(position(), { key: 'ArrowRight' }));
    await waitFor(() => expect(field().value).toBe('3/2'));
    expect(q(view, '.fenn-lines-expected')).toBeNull();

    // Text the field cannot read goes to the checker, which says why; nothing is stored.
    await act(async () => void fireEvent.input(field(), { target: { value: 'far' } }));
    await act(async () => void fireEvent.click(form().querySelector('.fenn-predict-commit')!));
    await waitFor(() => expect(form().querySelector('.fenn-predict-problem')).not.toBeNull());
    expect(await store.listPredictions(BOOK_ID)).toEqual([]);

    await act(async () => void fireEvent.input(field(), { target: { value: '1 1/2' } }));
    await act(async () => void fireEvent.click(form().querySelector('.fenn-predict-commit')!));
    await waitFor(() => expect(form().getAttribute('data-committed')).toBe('true'));
    expect((await store.listPredictions(BOOK_ID)).map((p) => [p.answer, p.correct])).toEqual([['3/2', false]]);
    expect(form().querySelector('.fenn-predict-result')!.textContent).toContain('True result');
    // The true place stands on the line with its fraction, beside the learner's marker, which no longer moves.
    await waitFor(() => expect(q(view, '.fenn-lines-expected')!.textContent).toBe('5/4'));
    expect(position().getAttribute('aria-valuenow')).toBe('1.5');
    expect(position().getAttribute('aria-disabled')).toBe('true');
    cleanup();

    // Reopened, the marker stands where the learner put it and the true place is there again.
    const { view: again } = await draw(TORTOISE, store);
    await waitFor(() => expect(q(again, '.fenn-lines-expected')!.textContent).toBe('5/4'));
    expect(q(again, '.fenn-explore-lines [data-drag="position"]')!.getAttribute('aria-valuenow')).toBe('1.5');
  });

  it('draws the true point on a plane after commit, joined to the guess, and muted "at start" once the slider moves', async () => {
    const { view } = await draw(AIM);
    const form = () => q(view, '.fenn-predict-answer')!;
    await waitFor(() => expect(q(view, '#explore-aim-marker-x')).not.toBeNull());
    await act(async () => void fireEvent.input(q(view, '#explore-aim-marker-x')!, { target: { value: '1' } }));
    await act(async () => void fireEvent.input(q(view, '#explore-aim-marker-y')!, { target: { value: '3' } }));
    const expected = () => q(view, '[data-id="fenn:expected"]');
    expect(expected()).toBeNull();
    await act(async () => void fireEvent.click(form().querySelector('.fenn-predict-commit')!));
    await waitFor(() => expect(form().getAttribute('data-committed')).toBe('true'));

    await waitFor(() => expect(expected()).not.toBeNull());
    expect(expected()!.getAttribute('aria-label')).toBe('(2, 2)');
    expect(expected()!.classList.contains('is-muted')).toBe(false);
    // The line from the learner's point (1, 3) ends at the true one.
    expect(expected()!.querySelector('line')).not.toBeNull();

    // Away from the start the true point no longer answers what the figure shows.
    const k = q(view, '#explore-aim-param-k-slider') as HTMLInputElement;
    await act(async () => void fireEvent.input(k, { target: { value: '3' } }));
    await waitFor(() => expect(expected()!.getAttribute('aria-label')).toBe('(2, 2) at start'));
    expect(expected()!.classList.contains('is-muted')).toBe(true);
    await act(async () => void fireEvent.click(q(view, '.fenn-explore-reset')!));
    await waitFor(() => expect(expected()!.getAttribute('aria-label')).toBe('(2, 2)'));
    expect(expected()!.classList.contains('is-muted')).toBe(false);
  });

  it('offers scratch paper beside a number prediction in its mode, and keeps none of it', async () => {
    const node = { ...STEPS, predict: { ...(STEPS.predict as ContentNode), working: 'calculator' } };
    const { view, store } = await draw(node);
    const paper = () => q(view, '#explore-steps-predict-work-body');
    await waitFor(() => expect(q(view, '.fenn-work[data-working="calculator"]')).not.toBeNull());
    await act(async () => void fireEvent.click(q(view, '.fenn-work-toggle')!));
    await waitFor(() => expect(paper()).not.toBeNull());
    const row = paper()!.querySelector('textarea, input') as HTMLTextAreaElement;
    await act(async () => void fireEvent.input(row, { target: { value: '4 * 10' } }));
    await waitFor(() => expect(paper()!.textContent).toContain('40'));
    // Past the rows' save delay, nothing has reached the learner's records.
    await new Promise((r) => setTimeout(r, 700));
    expect(await store.loadWorking(BOOK_ID, 'steps', 0)).toBeUndefined();
    // Without a mode of its own a number prediction has plain paper; a choice has none.
    cleanup();
    const { view: plain } = await draw(STEPS);
    await waitFor(() => expect(q(plain, '.fenn-work')?.getAttribute('data-working')).toBe('plain'));
    cleanup();
    const { view: choice } = await draw(FALL);
    await waitFor(() => expect(q(choice, '.fenn-predict-answer')).not.toBeNull());
    expect(q(choice, '.fenn-work')).toBeNull();
  });

  it('takes a position on a grid as a row and a column', async () => {
    const store = new MemoryStore();
    const { view } = await draw(CELLS, store);
    const form = () => q(view, '.fenn-predict-answer')!;
    await waitFor(() => expect(q(view, '#explore-cells-marker-x')).not.toBeNull());
    const labels = [...form().querySelectorAll('.fenn-predict-coords label')].map((l) => l.textContent);
    expect(labels).toEqual(['Row', 'Column']);
    // No cell is chosen yet, so both fields start blank.
    expect((q(view, '#explore-cells-marker-x') as HTMLInputElement).value).toBe('');
    await act(async () => void fireEvent.input(q(view, '#explore-cells-marker-x')!, { target: { value: '2' } }));
    await act(async () => void fireEvent.input(q(view, '#explore-cells-marker-y')!, { target: { value: '3' } }));
    await act(async () => void fireEvent.click(form().querySelector('.fenn-predict-commit')!));
    await waitFor(() => expect(form().getAttribute('data-committed')).toBe('true'));
    expect((await store.listPredictions(BOOK_ID)).map((p) => [p.answer, p.correct])).toEqual([['(2, 3)', true]]);
    await waitFor(() => expect(q(view, '.fenn-lines-expected')).not.toBeNull());
  });
});
