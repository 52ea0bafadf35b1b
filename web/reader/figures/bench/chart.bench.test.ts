// A histogram of 100,000 values beside its anchor in the same run: the chart model reads the data
// from the explore's scope, bins it into 50 bars and describes it, against sorting the same values
// (a histogram never needs to sort, so binning should cost about as much as one pass of a sort).
// One round in the suite; for figures: FENN_BENCH_RUNS=21 npx vitest run reader/figures/bench/chart
import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../../../i18n/catalogues';
import { makeEnv, vec } from '../../expr';
import { buildChart } from '../chart-model';

const RUNS = Number(process.env.FENN_BENCH_RUNS ?? 1);
const N = 100_000;
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const time = (run: () => void) => {
  const t0 = performance.now();
  run();
  return performance.now() - t0;
};

describe('histogram benchmark', () => {
  it('bins 100,000 values about as fast as sorting them', () => {
    // A fixed pseudo-random sample, the same in every run.
    let seed = 7;
    const data = Array.from({ length: N }, () => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return (seed / 2147483648) * 10;
    });
    const env = makeEnv({ vars: { xs: vec(data) } });
    const built = buildChart(
      { kind: 'histogram', data: 'xs', x: { name: 'x', range: { lo: { value: 0 }, hi: { value: 10 } } }, bins: '50' },
      { env, words: DEFAULT_WORDS },
    );
    if (!built.ok) throw new Error(built.problem.message);
    const ours: number[] = [];
    const anchor: number[] = [];
    let total = 0;
    for (let r = 0; r < Math.max(RUNS, 1); r++) {
      anchor.push(time(() => Float64Array.from(data).sort()));
      ours.push(time(() => (total = built.model.drawAt(env).bars.reduce((s, b) => s + b.height, 0))));
    }
    expect(total).toBe(N);
    const a = median(anchor);
    const o = median(ours);
    console.log(
      `histogram of ${N} values: median ${o.toFixed(2)} ms; anchor, sorting them: median ${a.toFixed(2)} ms; ratio ${(o / a).toFixed(2)}×`,
    );
  });
});
