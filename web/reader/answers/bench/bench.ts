// Times one answer check of each common type against its anchor, reading the
// same text with the expression language alone, in the same run.
import { DEFAULT_WORDS } from '../../../i18n';
import { evaluateText, makeEnv } from '../../expr';
import type { ContentNode } from '../../package/content';
import { makeChecker } from '..';

/** One measured row: median microseconds per operation. */
export interface BenchRow {
  readonly name: string;
  readonly microseconds: number;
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

const node: ContentNode = {
  type: 'fenn:answer',
  id: 'v',
  answerType: 'number',
  expect: '12.5 m/s',
  units: 'speed',
  mistakes: [{ code: 'halved', value: '6.25 m/s' }],
  options: {},
};
const inputs = ['45 km/h', '12.5 m/s', '-12.5 m/s', '1250 cm/s', '12.6 m/s', '3 s'];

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

/** Runs the benchmark rows. */
export function runBench(rounds = 21, batch = 2000): BenchRow[] {
  const checker = makeChecker(node, { bookId: 'b', exerciseId: 'e', variant: 0, words: DEFAULT_WORDS });
  const env = makeEnv();
  let k = 0;
  const anchor = median(() => evaluateText(env, inputs[k++ % inputs.length]), rounds, batch);
  k = 0;
  const check = median(() => checker.check(inputs[k++ % inputs.length]), rounds, batch);
  const table = makeChecker(tableNode, { bookId: 'b', exerciseId: 'e', variant: 0, words: DEFAULT_WORDS });
  k = 0;
  const tableCheck = median(() => table.check(tableInputs[k++ % tableInputs.length]), rounds, batch / 4);
  return [
    { name: 'anchor: read the same text with the expression language', microseconds: anchor },
    { name: 'number answer with units, one check (target under 1 ms)', microseconds: check },
    { name: 'table of five number cells, one check', microseconds: tableCheck },
  ];
}

/** The rows as a printable table. */
export function report(rows: readonly BenchRow[]): string {
  return rows.map((r) => `${r.name}: ${r.microseconds.toFixed(1)} µs`).join('\n');
}
