// Times one number answer check (with units) against its anchor, reading the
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

/** Runs the benchmark rows. */
export function runBench(rounds = 21, batch = 2000): BenchRow[] {
  const checker = makeChecker(node, { bookId: 'b', exerciseId: 'e', variant: 0, words: DEFAULT_WORDS });
  const env = makeEnv();
  let k = 0;
  const anchor = median(() => evaluateText(env, inputs[k++ % inputs.length]), rounds, batch);
  k = 0;
  const check = median(() => checker.check(inputs[k++ % inputs.length]), rounds, batch);
  return [
    { name: 'anchor: read the same text with the expression language', microseconds: anchor },
    { name: 'number answer with units, one check (target under 1 ms)', microseconds: check },
  ];
}

/** The rows as a printable table. */
export function report(rows: readonly BenchRow[]): string {
  return rows.map((r) => `${r.name}: ${r.microseconds.toFixed(1)} µs`).join('\n');
}
