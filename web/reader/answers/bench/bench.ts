// Times answer checks of the common types beside their anchors in the same
// run: the same texts read (and, for formulas, evaluated at the same number of
// points) with the expression language alone.
import { DEFAULT_WORDS } from '../../../i18n';
import { evaluate, evaluateText, freeForm, makeEnv, parseExpression } from '../../expr';
import type { ContentNode } from '../../package/content';
import { makeChecker } from '..';
import { tidyVectorText } from '../vector-read';

/** One measured row: median microseconds per operation, and the most it may take. */
export interface BenchRow {
  readonly name: string;
  readonly microseconds: number;
  readonly targetMicroseconds?: number;
}

/** The median of per-operation times over rounds of `batch` operations each. */
function median(run: () => void, rounds: number, batch: number): number {
  const times: number[] = [];
  for (let r = 0; r < rounds; r++) {
    const start = performance.now();
    for (let i = 0; i < batch; i++) run();
    times.push(((performance.now() - start) * 1000) / batch);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)];
}

/** Cycles through a list of inputs, one per call. */
function cycle<T>(items: readonly T[]): () => T {
  let k = 0;
  return () => items[k++ % items.length];
}

const context = { bookId: 'b', exerciseId: 'e', variant: 0, words: DEFAULT_WORDS };

const speed: ContentNode = {
  type: 'fenn:answer',
  id: 'v',
  answerType: 'number',
  expect: '12.5 m/s',
  units: 'speed',
  mistakes: [{ code: 'halved', value: '6.25 m/s' }],
  options: {},
};
const speedInputs = ['45 km/h', '12.5 m/s', '-12.5 m/s', '1250 cm/s', '12.6 m/s', '3 s'];

const antiderivative: ContentNode = {
  type: 'fenn:answer',
  id: 'f',
  answerType: 'expression',
  expect: 'x^3/3 - 2*sin(x)',
  mistakes: [{ code: 'forgot-third', value: 'x^3 - 2*sin(x)' }],
  options: { free: 'x', 'up-to': 'constant' },
};
const formulaInputs = [
  'x^3/3 - 2sin(x) + 4',
  '1/3 x^3 - 2 sin(x)',
  'x^3 - 2sin(x)',
  '-x^3/3 + 2sin(x)',
  'x^2 - 2cos(x)',
];

const cell = (id: string, expect: string) => ({ kind: 'asked', id, answerType: 'number', expect });
const header = (value: string) => ({ kind: 'given', children: [{ type: 'text', value }] });

/** A table of five asked number cells under a header row, with a mistake declared for two of them. */
const tableNode: ContentNode = {
  type: 'fenn:answer',
  id: 't',
  answerType: 'table',
  expect: '',
  mistakes: [
    { code: 'halved', value: '1', cell: 'a' },
    { code: 'halved', value: '2', cell: 'b' },
  ],
  options: {},
  grid: {
    rows: [
      ['n', 'a', 'b', 'c', 'd', 'e'].map(header),
      [header('2n'), cell('a', '2'), cell('b', '4'), cell('c', '6'), cell('d', '8'), cell('e', '10')],
    ],
  },
};
const tableInputs = [
  { cells: { a: '2', b: '4', c: '6', d: '8', e: '10' } },
  { cells: { a: '1', b: '2', c: '6', d: '8', e: '10' } },
  { cells: { a: '2', b: '4', c: '-6', d: '80', e: '1 +' } },
];

const velocity: ContentNode = {
  type: 'fenn:answer',
  id: 'u',
  answerType: 'vector',
  expect: '(3, -4, 12)',
  mistakes: [{ code: 'reversed', value: '(12, -4, 3)' }],
  options: {},
};
const vectorInputs = ['(3, -4, 12)', '3, -4, 12.001', '(-3, 4, -12)', '(12, -4, 3)', '(-4, 3, 12)', '⟨3, 4, 12⟩'];

/** Runs the benchmark rows. */
export function runBench(rounds = 21, batch = 2000): BenchRow[] {
  const number = makeChecker(speed, context);
  const env = makeEnv();
  const speedText = cycle(speedInputs);
  const numberAnchor = median(() => evaluateText(env, speedText()), rounds, batch);
  const numberCheck = median(() => number.check(speedText()), rounds, batch);

  const vector = makeChecker(velocity, context);
  const vectorText = cycle(vectorInputs);
  const vectorAnchor = median(() => evaluateText(env, tidyVectorText(vectorText())), rounds, batch);
  const vectorCheck = median(() => vector.check(vectorText()), rounds, batch);

  const table = makeChecker(tableNode, context);
  const tableInput = cycle(tableInputs);
  const tableCheck = median(() => table.check(tableInput()), rounds, batch / 4);

  const formula = makeChecker(antiderivative, context);
  const form = freeForm({ free: ['x'] });
  const points = Array.from({ length: 20 }, (_, i) => form.env({ x: -10 + i }));
  const formulaText = cycle(formulaInputs);
  const formulaAnchor = median(
    () => {
      const node = parseExpression(formulaText(), form.parseOptions());
      for (const point of points) evaluate(node, point);
    },
    rounds,
    batch / 10,
  );
  const formulaCheck = median(() => formula.check(formulaText()), rounds, batch / 10);
  return [
    { name: 'anchor: read the same text with the expression language', microseconds: numberAnchor },
    {
      name: 'number answer with units, one check (target under 1 ms)',
      microseconds: numberCheck,
      targetMicroseconds: 1000,
    },
    { name: 'anchor: read the same vector text with the expression language', microseconds: vectorAnchor },
    { name: 'vector answer of three components, one check', microseconds: vectorCheck },
    { name: 'table of five number cells, one check', microseconds: tableCheck },
    { name: 'anchor: parse the same formula and evaluate it at 20 points', microseconds: formulaAnchor },
    {
      name: 'expression answer up to a constant, one check by sampling (target under 5 ms)',
      microseconds: formulaCheck,
      targetMicroseconds: 5000,
    },
  ];
}

/** The rows as a printable table. */
export function report(rows: readonly BenchRow[]): string {
  return rows.map((r) => `${r.name}: ${r.microseconds.toFixed(1)} µs`).join('\n');
}
