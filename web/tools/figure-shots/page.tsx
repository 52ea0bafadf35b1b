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
const shown = params.get('set') === 'figures' ? figureParts : parts;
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
document.documentElement.dataset.shotReady = 'true';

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
