// @vitest-environment happy-dom
// The function plot on a marker drag beside its anchor in the same run: each drag step samples
// three curves that follow the dragged value and redraws the plot (curves, labels, marker), against
// sampling the same curves and writing their three paths straight into an SVG with nothing else.
// One round in the suite; for figures: FENN_BENCH_RUNS=200 npx vitest run reader/figures/bench/plot
import { describe, expect, it } from 'vitest';
import { sampleForPlot } from '../curves';
import { createPlot, type PlotCurve } from '../plot';

const RUNS = Number(process.env.FENN_BENCH_RUNS ?? 1);
const quantile = (xs: number[], q: number) =>
  [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(q * xs.length))];
const time = (run: () => void) => {
  const t0 = performance.now();
  run();
  return performance.now() - t0;
};

const Y = { lo: -4, hi: 4 };
/** Three curves that move with the dragged value a. */
const curvesAt = (a: number): PlotCurve[] =>
  [(x: number) => a * Math.sin(x), (x: number) => Math.cos(a * x), (x: number) => (x - a) ** 2 / 4 - 2].map((f, i) => ({
    id: `c${i}`,
    label: `f${i}`,
    series: i,
    segments: sampleForPlot(f, -5, 5, Y),
  }));

describe('function plot benchmark', () => {
  it('redraws a plot of three curves on each step of a marker drag', () => {
    const host = document.createElement('div');
    document.body.appendChild(host);
    const plot = createPlot(host, {
      x: { name: 'x', lo: -5, hi: 5 },
      y: { name: 'y', lo: Y.lo, hi: Y.hi },
      curves: curvesAt(1),
      marker: { id: 'a', value: 1, min: -5, max: 5, step: 0.01 },
      markerCurve: 'c0',
    });
    const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
    const paths = [0, 1, 2].map(() => svg.appendChild(document.createElementNS('http://www.w3.org/2000/svg', 'path')));
    document.body.appendChild(svg);
    const ours: number[] = [];
    const anchor: number[] = [];
    for (let r = 0; r < Math.max(RUNS, 1); r++) {
      const a = -4 + ((r * 0.37) % 8);
      anchor.push(
        time(() => {
          curvesAt(a).forEach((c, i) =>
            paths[i].setAttribute(
              'd',
              c.segments.map((run) => `M${run.map((p) => `${p.x} ${p.y}`).join('L')}`).join(''),
            ),
          );
        }),
      );
      ours.push(
        time(() => {
          plot.setMarkerValue(a);
          plot.update({ curves: curvesAt(a), markerY: a * Math.sin(a), markerCurve: 'c0' });
        }),
      );
    }
    expect(plot.svg.querySelectorAll('.fenn-plot-curve')).toHaveLength(3);
    console.log(
      `plot drag step, three curves: median ${quantile(ours, 0.5).toFixed(2)} ms, p95 ${quantile(ours, 0.95).toFixed(2)} ms; ` +
        `anchor, sampling and writing the paths: median ${quantile(anchor, 0.5).toFixed(2)} ms, p95 ${quantile(anchor, 0.95).toFixed(2)} ms`,
    );
    plot.destroy();
  });
});
