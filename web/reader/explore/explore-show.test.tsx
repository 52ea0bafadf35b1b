// @vitest-environment happy-dom
// What an explore's show list and chart views draw in the real explore block: plane items that
// follow a dragged handle (an item that does not read is left out), waiting items held back until
// the prediction is committed, a plot's Riemann sum with a marker on its own slider, and a
// histogram whose marker shades the bars and is moved from the keyboard.
import { act, cleanup, configure, fireEvent, render, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { MemoryStore } from '../../records/store';
import type { ContentNode } from '../package/content';
import { DEFAULT_RENDER_ENV, RenderContext, withEnv } from '../render/context';
import { ReaderSession } from '../session';
import { BOOK_ID, bookArgs, TestClock } from '../session/testing/book';
import { ExploreBlock } from './explore-block';

configure({ asyncUtilTimeout: 5000 });
beforeEach(() => localStorage.clear());
afterEach(cleanup);

const para = (text: string): ContentNode => ({ type: 'paragraph', children: [{ type: 'text', value: text }] });
const slider = (name: string, value: number, lo: number, hi: number, step: number) => ({
  name,
  value: { kind: 'number', value },
  control: 'slider',
  range: { lo: { value: lo }, hi: { value: hi } },
  step,
});
const vector = (name: string, x: number, y: number, control: string) => ({
  name,
  value: { kind: 'vector', components: [x, y] },
  control,
  step: 1,
});
const PLANE_VIEW = {
  kind: 'plane',
  x: { lo: { value: -2 }, hi: { value: 8 } },
  y: { lo: { value: -2 }, hi: { value: 8 } },
};
const choicePrediction = {
  type: 'fenn:predict',
  answerType: 'choice',
  expect: 'a',
  choices: [
    { id: 'a', label: 'A', children: [para('A')] },
    { id: 'b', label: 'B', children: [para('B')] },
  ],
  children: [para('Which?')],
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
  return render(
    <RenderContext.Provider value={env}>
      <ExploreBlock node={node} session={env.session} />
    </RenderContext.Provider>,
  );
}

const q = (v: { container: Element }, s: string) => v.container.querySelector<HTMLElement>(s);
/** The plane's description, which its SVG names as describing it. */
const planeDescription = (v: { container: Element }) => {
  const id = q(v, '.fenn-explore-plane svg')!.getAttribute('aria-describedby');
  return id ? (v.container.querySelector(`[id="${id}"]`)?.textContent ?? '') : '';
};
const readouts = (v: { container: Element }) =>
  [...v.container.querySelectorAll('.fenn-readout dd')].map((d) => d.textContent?.trim());

async function commitFirstChoice(view: { container: Element }) {
  const form = () => q(view, '.fenn-predict-answer')!;
  await waitFor(() => expect(form().querySelectorAll('.fenn-predict-choice input')).toHaveLength(2));
  await act(async () => void fireEvent.click(form().querySelector('.fenn-predict-choice input')!));
  await act(async () => void fireEvent.click(form().querySelector('.fenn-predict-commit')!));
  await waitFor(() => expect(form().getAttribute('data-committed')).toBe('true'));
}

describe('show items on an explore plane', () => {
  const ARROW: ContentNode = {
    type: 'fenn:explore',
    id: 'push',
    params: [vector('v', 1, 2, 'handle'), vector('p', 3, 0, 'constant')],
    model: [],
    view: PLANE_VIEW,
    // The second item misspells "from": it is left out, and the rest still draws.
    show: ['v from p', 'v form p', 'circle(p, 1) as ring'],
    readout: [{ expr: 'p + v', label: 'tip' }],
    children: [],
  };

  it('draws the arrow from its start with the handle at its tip, and follows the handle', async () => {
    const view = await draw(ARROW);
    const desc = () => planeDescription(view);
    expect(desc()).toBe('V = (1, 2) drawn from (3, 0). Ring: a circle with centre (3, 0) and radius 1.');
    expect(view.container.querySelectorAll('.fenn-plane-handle.is-vector')).toHaveLength(1);
    const handle = q(view, '.fenn-plane-handle.is-vector')!;
    await act(async () => void fireEvent.keyDown(handle, { key: 'ArrowRight' }));
    await waitFor(() => expect(desc()).toMatch(/^V = \(2, 2\) drawn from \(3, 0\)\./));
    expect(readouts(view)).toEqual(['(5, 2)']);
  });

  it('holds a waiting item back until the prediction is committed, and says so', async () => {
    const GRID: ContentNode = {
      type: 'fenn:explore',
      id: 'shear',
      params: [slider('k', 1, 0, 2, 1)],
      model: [{ name: 'M', expr: '[[1, k], [0, 1]]' }],
      view: PLANE_VIEW,
      show: ['grid(M)', 'point((1, 1)) as A'],
      readout: [],
      predict: choicePrediction,
      children: [],
    };
    const view = await draw(GRID);
    const desc = () => planeDescription(view);
    const gridLines = () => view.container.querySelectorAll('[data-id^="show-0"]').length;
    expect(desc()).toContain('Part of the figure appears once you commit your prediction.');
    expect(desc()).not.toMatch(/grid moved/i);
    expect(gridLines()).toBe(0);
    await commitFirstChoice(view);
    await waitFor(() => expect(desc()).toMatch(/grid moved by the matrix/i));
    expect(desc()).not.toContain('Part of the figure appears');
    expect(gridLines()).toBeGreaterThan(0);
  });
});

describe('show items on an explore plot', () => {
  const AREA: ContentNode = {
    type: 'fenn:explore',
    id: 'sum',
    params: [slider('b', 2, 0.5, 3, 0.5), slider('n', 4, 1, 20, 1)],
    model: [],
    view: { kind: 'plot', x: { name: 'x', range: { lo: { value: 0 }, hi: { value: 3 } } }, y: { expr: 'x^2' } },
    show: ['riemann(0, b, n, left)', 'marker(b)', 'nosuch(1)'],
    readout: [{ expr: 'b', label: 'end' }],
    children: [para('Add the rectangles.')],
  };

  it('draws the sum as bars with its total, and its marker moves the slider it stands on', async () => {
    const view = await draw(AREA);
    const bars = () => view.container.querySelectorAll('.fenn-plot-bars rect').length;
    const description = () => q(view, '.fenn-plot-curves')!.getAttribute('aria-label') ?? '';
    expect(bars()).toBe(4);
    // Left sum of x² on 0..2 in 4 rectangles: 0.5 × (0 + 0.25 + 1 + 2.25) = 1.75.
    expect(view.container.textContent).toContain('1.75');
    expect(description()).toMatch(/4 rectangles/);

    const marker = [...view.container.querySelectorAll<HTMLElement>('.fenn-plot-marker')].find((m) =>
      (m.getAttribute('aria-label') ?? '').startsWith('b'),
    )!;
    expect(marker).toBeDefined();
    await act(async () => void fireEvent.keyDown(marker, { key: 'ArrowRight' }));
    await waitFor(() => expect(readouts(view)).toEqual(['2.5']));
    await waitFor(() => expect(description()).toMatch(/from 0 to 2[.,]5/));

    await act(async () => void fireEvent.input(q(view, '#explore-sum-param-n-slider')!, { target: { value: '10' } }));
    await waitFor(() => expect(bars()).toBe(10));
  });
});

describe('an explore chart', () => {
  const HIST: ContentNode = {
    type: 'fenn:explore',
    id: 'times',
    params: [slider('a', 12, 10, 14, 0.5)],
    model: [{ name: 'xs', expr: 'list(10.5, 11.2, 11.8, 12.4, 12.6, 13.1, 13.9)' }],
    view: {
      kind: 'histogram',
      data: 'xs',
      x: { name: 't', range: { lo: { value: 10 }, hi: { value: 14 } } },
      bins: '4',
    },
    show: ['marker(a, right) as a'],
    readout: [{ expr: 'a', label: 'line' }],
    predict: choicePrediction,
    children: [],
  };

  it('hides the bars until the prediction is committed, then shades past its marker as the keys move it', async () => {
    const view = await draw(HIST);
    const bars = () => view.container.querySelectorAll('.fenn-chart-bar').length;
    expect(q(view, '.fenn-chart')).not.toBeNull();
    expect(bars()).toBe(0);
    expect(q(view, '.fenn-explore-hidden')!.textContent).toBe('The bars appear once you commit your prediction.');
    expect(q(view, '.fenn-plot-svg')!.getAttribute('aria-label')).toBe('Explore: Histogram of xs');

    await commitFirstChoice(view);
    await waitFor(() => expect(bars()).toBe(4));
    expect(q(view, '.fenn-explore-hidden')).toBeNull();
    const shaded = () => view.container.querySelectorAll('.fenn-chart-shade').length;
    expect(shaded()).toBe(2);
    const marker = q(view, '.fenn-chart [role="slider"]')!;
    expect(marker.getAttribute('aria-valuenow')).toBe('12');
    await act(async () => void fireEvent.keyDown(marker, { key: 'ArrowRight', shiftKey: true }));
    await waitFor(() => expect(readouts(view)).toEqual(['14']));
    await waitFor(() => expect(shaded()).toBe(0));
  });

  it('makes a bar chart with show items a broken explore, with the author\u2019s message', async () => {
    const BARS: ContentNode = {
      type: 'fenn:explore',
      id: 'votes',
      params: [],
      model: [{ name: 'p', expr: 'list(3, 5, 2)' }],
      view: { kind: 'barchart', values: 'p' },
      show: ['marker(1)'],
      readout: [],
      children: [],
    };
    const view = await draw(BARS);
    expect(q(view, '.fenn-explore-problem')!.getAttribute('data-book-error')).toBe(
      'explore "votes", a bar chart takes no show items, found "marker(1)"',
    );
    cleanup();
    const ok = await draw({ ...BARS, show: [] });
    expect(ok.container.querySelectorAll('.fenn-chart-bar')).toHaveLength(3);
    expect(q(ok, '.fenn-plot-svg')!.getAttribute('aria-label')).toBe('Explore: Bar chart of p');
  });
});

describe('a field over an explore plane', () => {
  const HILL: ContentNode = {
    type: 'fenn:explore',
    id: 'hill',
    params: [slider('x', 1, -2, 2, 0.5), slider('y', 0, -2, 2, 0.5)],
    model: [],
    view: {
      kind: 'plane',
      x: { lo: { value: -2 }, hi: { value: 2 } },
      y: { lo: { value: -2 }, hi: { value: 2 } },
      field: { expr: 'x^2 + y^2', x: 'x', y: 'y', style: 'heatmap' },
    },
    readout: [{ expr: 'x^2 + y^2', label: 'height' }],
    children: [],
  };

  it('lays the heatmap under the axes, says what it shows, and its point moves both sliders', async () => {
    const view = await draw(HILL);
    const layer = q(view, '.fenn-plane-svg > g.fenn-field')!;
    expect(layer.getAttribute('class')).toBe('fenn-field is-heatmap');
    expect(layer.nextElementSibling!.getAttribute('class')).toBe('fenn-axes');
    expect(layer.querySelectorAll('.fenn-field-shade').length).toBeGreaterThan(1);
    expect(layer.querySelectorAll('.fenn-field-level')).toHaveLength(7);
    expect(planeDescription(view)).toMatch(/^A heatmap of heatmap\(x\^2 \+ y\^2, \.\.\.\), darker where/);

    const point = q(view, '.fenn-plane-handle.is-marker')!;
    expect(point.getAttribute('aria-label')).toMatch(/^x, y, \(1, 0\)/);
    await act(async () => void fireEvent.keyDown(point, { key: 'ArrowUp' }));
    await waitFor(() => expect(readouts(view)).toEqual(['1.25']));
    expect((q(view, '#explore-hill-param-y-slider') as HTMLInputElement).value).toBe('0.5');
    // The levels stay where they were: moving the point does not change the field.
    expect(layer.querySelectorAll('.fenn-field-level')).toHaveLength(7);
  });
});
