import { describe, expect, it } from 'vitest';
import {
  axisExponent,
  axisRange,
  equationWindow,
  roots,
  sample,
  sampleForPlot,
  traceEquation,
  type Runs,
} from './curves';

const xsIncrease = (runs: Runs) => runs.every((run) => run.every((p, i) => i === 0 || p.x > run[i - 1].x));
const everyFinite = (runs: Runs) => runs.every((run) => run.every((p) => Number.isFinite(p.x) && Number.isFinite(p.y)));

describe('sampling', () => {
  it.each([
    ['1/x over −1…1', (x: number) => 1 / x, -1, 1, 2],
    ['tan x over −3…3', Math.tan, -3, 3, 3],
    ['sqrt x over −1…4, up to its edge', Math.sqrt, -1, 4, 1],
    [
      'a function that throws on its left half',
      (x: number) => {
        if (x < 0) throw new Error('no');
        return x * x;
      },
      -2,
      2,
      1,
    ],
    ['a function that gives nothing near zero', (x: number) => (Math.abs(x) < 0.5 ? undefined : x), -2, 2, 2],
    ['a huge function', (x: number) => 1e300 * x, -1, 1, 1],
    ['a tiny function', (x: number) => 1e-300 * Math.sin(x), -3, 3, 1],
  ])('samples %s into runs that never cross a gap', (_name, f, lo, hi, count) => {
    const runs = sample(f, lo, hi, { visible: { lo: -10, hi: 10 } });
    expect(runs).toHaveLength(count);
    expect(xsIncrease(runs)).toBe(true);
    expect(everyFinite(runs)).toBe(true);
  });

  it('splits 1/x at its pole, never drawing a line through it', () => {
    const runs = sample((x) => 1 / x, -1, 1);
    expect(runs.length).toBeGreaterThanOrEqual(2);
    for (const run of runs) expect(run[0].x < 0 && run.at(-1)!.x > 0).toBe(false);
    expect(runs.flat().some((p) => p.x > -0.01 && p.x < 0)).toBe(true);
  });

  it('reaches the edge of sqrt x closely and starts there', () => {
    const [run] = sample(Math.sqrt, -1, 4);
    expect(run[0].x).toBeGreaterThanOrEqual(0);
    expect(run[0].x).toBeLessThan(0.01);
  });

  it('gives no runs for a function that throws everywhere, and refuses an empty interval', () => {
    expect(
      sample(
        () => {
          throw new Error('never');
        },
        0,
        1,
      ),
    ).toEqual([]);
    expect(() => sample(Math.sin, 1, 1)).toThrow('cannot sample over 1..1: need lo < hi');
  });

  it('keeps to its budget of evaluations on a wild function', () => {
    let calls = 0;
    sample((x) => (calls++, Math.sin(1 / x)), -1, 1, { maxEvaluations: 500 });
    expect(calls).toBeLessThanOrEqual(97 + 500 + 1);
  });

  it('drops lone points outside the plot', () => {
    const runs = sampleForPlot((x) => (Math.abs(x) < 1e-9 ? 100 : undefined), -1, 1, { lo: -1, hi: 1 });
    expect(runs).toEqual([]);
  });
});

describe('axis ranges', () => {
  it.each([
    [[2, 4, 5], { lo: 0, hi: 5, step: 1 }],
    [[3, 4, 5], { lo: 3, hi: 5, step: 0.5 }],
    [[-5, -4, -2], { lo: -5, hi: 0, step: 1 }],
    [[], { lo: 0, hi: 1, step: 0.2 }],
    [[7, 7], { lo: 6.2, hi: 7.8, step: 0.2 }],
    [[0, 0], { lo: -1, hi: 1, step: 0.5 }],
  ])('of %j is %j', (values, range) => {
    expect(axisRange(values)).toEqual(range);
  });

  it('leaves one far outlier out of 100 values', () => {
    const values = [...Array.from({ length: 99 }, (_, i) => i / 10), 1e6];
    expect(axisRange(values).hi).toBeLessThan(20);
  });

  it.each([
    [0, 1e5, 5],
    [0, 99999, 0],
    [-0.001, 0.001, -3],
    [0, 0.05, 0],
  ])('labels %d…%d in powers of 10^%d', (lo, hi, e) => expect(axisExponent(lo, hi)).toBe(e));
});

describe('roots', () => {
  it.each([
    ['x² − 2', (x: number) => x * x - 2, -3, 3, [-Math.SQRT2, Math.SQRT2]],
    ['x², a touching zero', (x: number) => x * x, -1, 1, [0]],
    ['1/x, a pole and no root', (x: number) => 1 / x, -1, 1, []],
    ['tan x, poles at ±π/2', Math.tan, -2, 2, [0]],
  ])('of %s', (_name, f, lo, hi, want) => {
    const got = roots(f, lo, hi);
    expect(got).toHaveLength(want.length);
    got.forEach((r, i) => expect(r).toBeCloseTo(want[i], 6));
  });
});

describe('equations', () => {
  it('traces the unit circle as one closed piece from and to its rightmost point', () => {
    const t = traceEquation((x, y) => x * x + y * y - 1, { xmin: -2, xmax: 2, ymin: -2, ymax: 2 });
    expect(t.closed).toEqual([true]);
    const piece = t.pieces[0];
    expect(piece[0]).toEqual(piece.at(-1));
    expect(piece[0].x).toBeCloseTo(1, 2);
    for (const p of piece) expect(Math.hypot(p.x, p.y)).toBeCloseTo(1, 2);
  });

  it('leaves out the pole of y = 1/x where the sign flips through infinity', () => {
    const t = traceEquation((x, y) => y - 1 / x, { xmin: -2, xmax: 2, ymin: -2, ymax: 2 });
    expect(t.pieces).toHaveLength(2);
    for (const piece of t.pieces) expect(piece.every((p) => Math.abs(p.y - 1 / p.x) < 0.1)).toBe(true);
  });

  it('gives no pieces for empty or broken bounds', () => {
    expect(traceEquation((x) => x, { xmin: 0, xmax: 0, ymin: 0, ymax: 1 }).pieces).toEqual([]);
    expect(traceEquation((x) => x, { xmin: 0, xmax: NaN, ymin: 0, ymax: 1 }).pieces).toEqual([]);
  });

  it('finds the window of a small ellipse and of a line through everything', () => {
    const small = equationWindow((x, y) => (x / 0.3) ** 2 + (y / 0.2) ** 2 - 1)!;
    expect(small.bounded).toBe(true);
    expect(small.bounds.xmax).toBeCloseTo(0.3, 1);
    const line = equationWindow((x, y) => y - x)!;
    expect(line.bounded).toBe(false);
    expect(line.scale).toBe(10);
    expect(equationWindow(() => 1)).toBeUndefined();
  });
});
