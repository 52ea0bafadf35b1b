// A page of the structured answer fields and the plane as a learner sees them, right after a
// check: for looking at them in both schemes and at both widths (figure-shots.mjs).
import { render } from 'preact';
import '../../styles/main.css';
import 'katex/dist/katex.min.css';
import { addExerciseStyles } from '../../styles/reader-sheets';
import { ANSWER_FIELDS } from '../../reader/answering/field-table';
import { FieldHarness } from '../../reader/answering/testing/field-harness';
import type { PartView } from '../../reader/answering/session-view';
import { createPlane } from '../../reader/figures/plane';
import { renderTexInto } from '../../reader/answering/plane-marker';
import { createPlot } from '../../reader/figures/plot';
import { sampleForPlot } from '../../reader/figures/curves';
import { MemoryStore } from '../../records/store';
import { StoreContext } from '../../reader/scratch/work-store';
import { WorkingPanel } from '../../reader/scratch/working-panel';
import { DEFAULT_WORDS } from '../../i18n/catalogues';
import { makeEnv, mat, num, vec } from '../../reader/expr';
import { parseShowItem } from '../../reader/figures/show-parse';
import { evaluatePlaneItem } from '../../reader/figures/show-plane';
import { buildPlotModel } from '../../reader/figures/plot-model';
import { plotShowHook } from '../../reader/figures/plot-show';
import { buildChart } from '../../reader/figures/chart-model';
import { createChart } from '../../reader/figures/chart';
import { compileChapter } from '../../source/chapter';
import type { ContentNode } from '../../reader/package/content';
import { DEFAULT_RENDER_ENV, RenderContext } from '../../reader/render/context';
import { ExploreBlock } from '../../reader/explore/explore-block';

const given = (text: string) => ({
  kind: 'given',
  header: false,
  children: text ? [{ type: 'text', value: text }] : [],
});
const asked = (id: string, label: string) => ({ kind: 'asked', id, label, answerType: 'number' });

const parts: { title: string; part: PartView; verdict?: { status: string; message: string; detail?: object } }[] = [
  {
    title: 'Distances in metres',
    part: {
      id: 'm',
      answerType: 'matrix',
      previewable: true,
      layout: { kind: 'matrix', rows: 2, cols: 2 },
      lastInput: {
        rows: [
          ['40', '80'],
          ['50', '90'],
        ],
      },
    },
    verdict: { status: 'fail', message: 'Row 2, column 2: not right yet.' },
  },
  {
    title: 'The program',
    part: {
      id: 'o',
      answerType: 'order',
      layout: {
        kind: 'order',
        items: [
          { id: 'line-1', label: 'distance = 100', code: true },
          { id: 'line-2', label: 'time = 20', code: true },
          { id: 'line-3', label: 'speed = distance / time', code: true },
          { id: 'line-4', label: 'print(speed)', code: true },
          { id: 'line-5', label: 'speed = time / distance', code: true },
        ],
        indent: true,
        distractors: true,
      },
      lastInput: { order: ['line-2', 'line-1', 'line-3', 'line-4'], indents: [0, 0, 0, 1] },
    },
  },
  {
    title: 'Distance ridden',
    part: {
      id: 't',
      answerType: 'table',
      previewable: true,
      layout: {
        kind: 'table',
        rows: [
          [given('time (s)'), given('distance (m)')],
          [given('1'), given('6')],
          [given('5'), asked('d5', 'distance after 5 s')],
          [given('12'), asked('d12', 'distance after 12 s')],
        ],
        align: ['right', 'right'],
        values: {},
      },
      lastInput: { cells: { d5: '30', d12: '66' } },
    },
    verdict: {
      status: 'fail',
      message: 'One cell is not right yet.',
      detail: { cells: { d5: { status: 'pass' }, d12: { status: 'fail' } } },
    },
  },
  {
    title: 'The point (4, 2.5)',
    part: {
      id: 'p',
      answerType: 'position',
      view: { kind: 'plane', x: { lo: { value: -1 }, hi: { value: 9 } }, y: { lo: { value: -1 }, hi: { value: 6 } } },
      lastInput: { x: 4, y: 2.5 },
    },
  },
];

// The answers given on figures: a marker on a number line in quarters and on a grid, a tape and a
// double line drawn with every kind of item, cells shaded and regions coloured with a clash.
const figure = (answerType: string, fig: object, lastInput?: unknown): PartView =>
  ({ id: answerType, answerType, previewable: false, layout: { kind: 'figure', figure: fig }, lastInput }) as PartView;
const figureParts: typeof parts = [
  {
    title: 'The tortoise after 5 s',
    part: figure('position', { kind: 'line', axes: [{ lo: 0, hi: 3 }], fractions: 4, items: [] }, { x: 1.25, y: 0 }),
  },
  {
    title: 'Minutes and metres',
    part: figure(
      'position',
      {
        kind: 'line',
        axes: [
          { lo: 0, hi: 10, label: 'min' },
          { lo: 0, hi: 5, label: 'm' },
        ],
        items: [
          { kind: 'jump', from: 0, to: 4, axis: 0, label: '+4' },
          { kind: 'interval', from: 6, to: 9, axis: 0, label: 'resting' },
          { kind: 'point', at: 2, axis: 1, label: 'lunch' },
        ],
      },
      { x: 7, y: 0 },
    ),
  },
  {
    title: 'Ana and Ben',
    part: figure(
      'position',
      {
        kind: 'tape',
        lo: 0,
        hi: 120,
        rows: [
          {
            label: 'Ana',
            segments: [
              { from: 0, to: 40, label: '40 m' },
              { from: 40, to: 80, label: '40 m' },
            ],
            braces: [],
          },
          {
            label: 'Ben',
            segments: [{ from: 0, to: 100, label: '100 m' }],
            braces: [{ from: 0, to: 100, label: '20 s' }],
          },
          {
            // Parts too short for their labels: the labels go above, each clear of the last.
            label: 'Cy',
            segments: [
              { from: 0, to: 6, label: '6 m' },
              { from: 6, to: 12, label: '6 m' },
              { from: 12, to: 60, label: '48 m' },
            ],
            braces: [],
          },
        ],
      },
      { x: 80, y: 0 },
    ),
    verdict: { status: 'fail', message: 'Not there yet: Ana has run 80 m.' },
  },
  {
    title: 'The slab with the snail',
    part: figure(
      'position',
      { kind: 'grid', rows: 2, cols: 5, shades: [1, 1, 1, 0, 0, 0, 0, 0, 0, 0] },
      { x: 1, y: 4 },
    ),
  },
  {
    title: 'Slabs crossed after 14 minutes',
    part: figure(
      'vector',
      { kind: 'grid', rows: 2, cols: 5, shades: Array(10).fill(0) },
      {
        components: ['1', '1', '1', '1', '1', '1', '1', '0', '0', '0'],
      },
    ),
  },
  {
    title: 'Four fields',
    part: figure(
      'vector',
      {
        kind: 'map',
        cells: ['AAB', 'ACB', 'DDB'],
        regions: ['A', 'B', 'C', 'D'],
        colours: 3,
        values: [0, 0, 0, 0],
        clashes: [],
      },
      {
        components: ['1', '2', '2', '2'],
      },
    ),
  },
];

const params = new URLSearchParams(location.search);
const set = params.get('set');
const shown = set === 'figures' ? figureParts : ['plot', 'show', 'explores', 'graphs'].includes(set ?? '') ? [] : parts;
document.documentElement.dataset.theme = params.get('theme') ?? 'light';
addExerciseStyles(document);
render(
  <div style={{ padding: '1rem', maxWidth: '44rem', margin: '0 auto' }}>
    {shown.map(({ title, part, verdict }, i) => (
      <section class="fenn-ex" key={i} style={{ marginBottom: '2rem' }}>
        <FieldHarness
          part={part}
          fields={ANSWER_FIELDS}
          label={title}
          domId={`shot-${i}`}
          verdict={verdict as never}
          stale={false}
        />
      </section>
    ))}
  </div>,
  document.getElementById('app')!,
);
// A plane with a scene of every common kind, labels laid out around each other.
if (shown === parts) drawPlane();
if (set === 'plot') void drawPlots().then(() => (document.documentElement.dataset.shotReady = 'true'));
else if (set === 'explores') {
  drawSampleExplores(['two-legs', 'adding-up-distance', 'sprint-times', 'time-map']);
  document.documentElement.dataset.shotReady = 'true';
} else if (set === 'graphs') {
  drawSampleExplores(['ways-to-school'], [lampCircuit()]);
  document.documentElement.dataset.shotReady = 'true';
} else if (set === 'show') {
  drawShowItems();
  document.documentElement.dataset.shotReady = 'true';
} else document.documentElement.dataset.shotReady = 'true';

/** A function plot of every item kind, and the scratch paper with three rows on its plot. */
async function drawPlots(): Promise<void> {
  const app = document.getElementById('app')!;
  const host = document.createElement('div');
  host.style.cssText = 'max-width: 36rem; margin: 0 auto 2rem; padding: 0 1rem';
  app.appendChild(host);
  const y = { lo: -2, hi: 3 };
  const curve = (f: (x: number) => number) => sampleForPlot(f, 0, 6, y);
  const wave = (x: number) => 1.5 * Math.sin(x);
  const area = [...curve(wave)[0].filter((p) => p.x >= 1 && p.x <= 5), { x: 5, y: 0 }, { x: 1, y: 0 }];
  createPlot(host, {
    x: { name: 't', unit: 's', lo: 0, hi: 6 },
    y: { name: 'v', unit: 'm/s', lo: y.lo, hi: y.hi },
    renderMath: renderTexInto,
    curves: [
      { id: 'wave', label: 'v = 1.5 sin t', tex: 'v = 1.5\\sin t', segments: curve(wave), current: true },
      { id: 'line', label: 'v = t/2 − 1', tex: 'v = t/2 - 1', segments: curve((x) => x / 2 - 1), series: 1 },
      { id: 'flat', label: 'v = 2', tex: 'v = 2', segments: curve(() => 2), series: 2 },
    ],
    items: [
      { kind: 'region', id: 'area', outline: area, axis: true, series: 0, label: 'area ≈ 1.24', at: { x: 3, y: 0.6 } },
      { kind: 'bars', id: 'bars', bars: [{ x0: 5.2, x1: 5.6, y: -1.2 }], series: 3 },
      {
        kind: 'segments',
        id: 'res',
        pairs: [
          [
            { x: 0.5, y: 1.2 },
            { x: 0.5, y: 0.72 },
          ],
        ],
        dashed: true,
      },
      {
        kind: 'points',
        id: 'pts',
        points: [
          { x: 0.5, y: 1.2 },
          { x: 2.5, y: -0.8 },
        ],
        classes: [0, 1],
      },
    ],
    legend: [
      { cls: 0, text: 'measured' },
      { cls: 1, text: 'predicted' },
    ],
    marker: { id: 't', label: 't', value: 2, min: 0, max: 6, step: 0.1 },
    markerY: wave(2),
    markerCurve: 'wave',
  });
  const work = document.createElement('div');
  work.style.cssText = 'max-width: 44rem; margin: 0 auto; padding: 0 1rem';
  work.className = 'fenn-ex';
  app.appendChild(work);
  render(
    <StoreContext.Provider value={{ store: new MemoryStore(), bookId: 'shots' }}>
      <WorkingPanel exerciseId="e" variant={0} mode="calculator" domId="shot-work" now={() => 0} kept={false} />
    </StoreContext.Provider>,
    work,
  );
  const tick = () => new Promise((r) => setTimeout(r, 50));
  (work.querySelector('.fenn-work-toggle') as HTMLButtonElement).click();
  await tick();
  const rows = ['0.5x + 1', 'x^2 + y^2 = 9', 'a*x - 1'];
  for (const [i, text] of rows.entries()) {
    if (i > 0) [...work.querySelectorAll('button')].find((b) => b.textContent === 'Add a line')!.click();
    await tick();
    const input = work.querySelectorAll<HTMLInputElement>('.fenn-work-input')[i];
    input.value = text;
    input.dispatchEvent(new Event('input', { bubbles: true }));
    await tick();
  }
  for (const line of [1, 2, 3]) {
    (work.querySelector(`button[data-action="plot"][aria-label="Plot line ${line}"]`) as HTMLButtonElement).click();
    await tick();
  }
}

function drawPlane(): void {
  const host = document.createElement('div');
  host.style.cssText = 'max-width: 27rem; margin: 0 auto 2rem; padding: 0 1rem';
  document.getElementById('app')!.appendChild(host);
  createPlane(host, {
    view: { xmin: -4, xmax: 5, ymin: -3, ymax: 4 },
    renderMath: renderTexInto,
    scene: [
      { id: 'area', kind: 'parallelogram', a: { x: 3, y: 1 }, b: { x: 1, y: 2 }, label: 'area 5' },
      { id: 'a', kind: 'vector', to: { x: 3, y: 1 }, tex: '\\vec a', label: 'a' },
      { id: 'b', kind: 'vector', to: { x: 1, y: 2 }, tex: '\\vec b', label: 'b' },
      { id: 'P', kind: 'point', at: { x: -2, y: 2.5 }, label: 'P' },
      { id: 's', kind: 'segment', from: { x: -3, y: -2 }, to: { x: 2, y: -1 }, dashed: true, label: 's' },
      { id: 'n', kind: 'label', at: { x: -2.2, y: -2.6 }, text: 'a note' },
      { id: 'e', kind: 'expected', at: { x: 4, y: 3 }, from: { x: 3, y: 1 }, label: 'expected' },
    ],
    handles: [{ id: 'b', value: { x: 1, y: 2 }, label: 'b' }],
  });
}

/** Show items as an explore draws them: a plane, a plot with a Riemann sum and a histogram, all built by the models. */
function drawShowItems(): void {
  const app = document.getElementById('app')!;
  const box = () => {
    const host = document.createElement('div');
    host.style.cssText = 'max-width: 32rem; margin: 0 auto 2rem; padding: 0 1rem';
    app.appendChild(host);
    return host;
  };
  const words = DEFAULT_WORDS;
  const env = makeEnv({
    vars: {
      v: vec([2, 1]),
      p: vec([-3, -1]),
      q: vec([1.5, 2.5]),
      P: mat([
        [-3, 2],
        [-2, 3],
        [-1, 2.5],
        [2, -2],
        [3, -1.5],
        [3.5, -2.5],
      ]),
      c: { kind: 'list', items: [num(0), num(0), num(0), num(1), num(1), num(1)] },
    },
  });
  const bounds = { xmin: -4, xmax: 5, ymin: -3, ymax: 4 };
  const outcomes = [
    'v from p as pull',
    'points(P, c) as [north, south]',
    'neighbours(q, P, 3, c)',
    'circle((0, 0), 1.5)',
    'segment(p, q)',
  ].map((text, i) => {
    const got = parseShowItem(text, i, { view: 'plane', env });
    if (!got.ok) throw new Error(got.problem.message);
    return evaluatePlaneItem(got.item, env, { bounds, gridStep: 1, words });
  });
  const drawn = outcomes.flatMap((o) => (o.kind === 'drawn' ? o.drawn.map((d) => d.item) : []));
  createPlane(box(), {
    view: bounds,
    scene: drawn,
    renderMath: renderTexInto,
    description: outcomes.map((o) => (o.kind === 'drawn' ? o.description : '')).join('. '),
  });

  const params = [
    {
      name: 'n',
      value: { kind: 'number' as const, value: 6 },
      control: 'slider',
      range: { lo: { value: 1 }, hi: { value: 20 } },
      step: 1,
    },
    {
      name: 'a',
      value: { kind: 'number' as const, value: 3 },
      control: 'slider',
      range: { lo: { value: 0 }, hi: { value: 4 } },
      step: 0.1,
    },
  ];
  const view = { x: { name: 'x', range: { lo: { value: 0 }, hi: { value: 4 } } }, y: { expr: 'sqrt(x)' } };
  const model = buildPlotModel(view, {
    explore: { id: 'shots', params },
    words,
    show: plotShowHook(['riemann(0, 4, n, mid)', 'x / 2 as chord', 'marker(a, x / 2)'], params),
  });
  if (!model.ok) throw new Error(model.problem);
  const m = model.model;
  const values = new Map();
  const items = m.items(values);
  const curves = m.curves(values);
  createPlot(box(), {
    x: m.xAxis,
    y: m.yAxis,
    curves: curves.curves,
    items: items.items,
    legend: items.legend,
    description: `${curves.description} ${items.description}`,
    markers: m.extraMarkers.map((k) => ({ ...k, ...(items.markers.find((p) => p.id === k.id) ?? {}) })),
    renderMath: renderTexInto,
    words,
  });

  let seed = 3;
  const data = Array.from({ length: 400 }, () => {
    let s = 0;
    for (let k = 0; k < 4; k++) {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      s += seed / 2147483648;
    }
    return (s - 2) * 1.7;
  });
  const henv = makeEnv({ vars: { scores: vec(data), a: num(1) } });
  const chart = buildChart(
    {
      kind: 'histogram',
      data: 'scores',
      x: { name: 'x', range: { lo: { value: -4 }, hi: { value: 4 } } },
      bins: '16',
      scale: 'density',
    },
    {
      env: henv,
      show: ['marker(a, both)', 'exp(-x^2 / 2) / sqrt(2*pi) as normal'],
      params: [{ name: 'a', control: 'slider' }],
      words,
    },
  );
  if (!chart.ok) throw new Error(chart.problem.message);
  createChart(box(), {
    drawing: chart.model.drawAt(henv),
    axis: chart.model.axisFor([henv]),
    xTitle: chart.model.xTitle,
    yTitle: chart.model.yTitle,
    label: 'Histogram of scores',
    markers: [{ id: 'a', label: 'a', min: 0, max: 4, step: 0.1, origin: 0, defaultValue: 1 }],
    words,
  });
}

/** A circuit whose switch a click turns on: a lamp lit through it, a bell wired straight to the battery. */
function lampCircuit(): ContentNode {
  const options = [0, 1].map((value) => ({ kind: 'number', value }));
  return {
    type: 'fenn:explore',
    id: 'lamp-circuit',
    params: [{ name: 's', value: { kind: 'choose', options }, control: 'segmented', label: 'switch' }],
    model: [],
    view: { kind: 'graph', circuit: true },
    show: [
      'nodes([[0, 1], [3, 1], [6, 1], [3, 0]], (1, s, s, 1)) as [Battery, Switch, Lamp, Bell]',
      'edges([[1, 2], [2, 3], [1, 4]], (1, s, 1))',
    ],
    readout: [],
    children: [],
  };
}

/** The sample book's explores of the given ids (and any others given), as a learner sees them after predicting. */
function drawSampleExplores(ids: readonly string[], extra: readonly ContentNode[] = []): void {
  const found: ContentNode[] = [];
  const walk = (n: unknown): void => {
    if (Array.isArray(n)) n.forEach(walk);
    else if (n && typeof n === 'object') {
      const node = n as ContentNode;
      if (node.type === 'fenn:explore' && ids.includes(String(node.id))) found.push(node);
      Object.values(node).forEach(walk);
    }
  };
  // The shot script hands in the sample's chapter texts, so the shots show the book as written.
  const chapters = (globalThis as { fennShotChapters?: Record<string, string> }).fennShotChapters ?? {};
  for (const [file, text] of Object.entries(chapters)) walk(compileChapter(text, file).chapter.children);
  found.push(...extra);
  const host = document.createElement('div');
  host.style.cssText = 'padding: 1rem; max-width: 44rem; margin: 0 auto';
  document.getElementById('app')!.appendChild(host);
  // Without a session a prediction keeps the explore locked, so the shots show them as after a commit.
  render(
    <RenderContext.Provider value={DEFAULT_RENDER_ENV}>
      {found.map((node) => {
        const { predict: _predict, ...open } = node;
        return <ExploreBlock key={String(node.id)} node={open as ContentNode} session={DEFAULT_RENDER_ENV.session} />;
      })}
    </RenderContext.Provider>,
    host,
  );
}
