// @vitest-environment happy-dom
// Figure benchmarks beside their anchors in the same run: sampling a curve of the expression
// language at 1,000 points against evaluating the same expression at the same 1,000 points, and
// drawing a plane scene of 500 labelled items against inserting the same finished markup at once.
// One round in the suite; for figures: FENN_BENCH_RUNS=21 npx vitest run reader/figures/bench
import { describe, expect, it } from 'vitest';
import { evaluate, makeEnv, parseExpression, withVars, num } from '../../expr';
import { sample } from '../curves';
import { createPlane, type SceneItem } from '../plane';

const RUNS = Number(process.env.FENN_BENCH_RUNS ?? 1);
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const time = (run: () => void) => {
  const t0 = performance.now();
  run();
  return performance.now() - t0;
};

describe('figure benchmarks', () => {
  it('samples a curve at 1,000 points about as fast as evaluating it there', () => {
    const env = makeEnv({ vars: { x: num(0) } });
    const tree = parseExpression('sin(3 * x) * exp(-x / 4) + x^2 / 10', { mode: 'author', names: env.names });
    const f = (x: number) => {
      const v = evaluate(tree, withVars(env, { x: num(x) }));
      return v.kind === 'number' ? v.value : undefined;
    };
    // 999 intervals and no refinement: the sampler evaluates exactly the anchor's 1,000 points.
    const xs = Array.from({ length: 1000 }, (_, i) => -5 + (10 * i) / 999);
    const ours: number[] = [];
    const anchor: number[] = [];
    let points = 0;
    for (let r = 0; r < RUNS; r++) {
      anchor.push(time(() => xs.forEach(f)));
      ours.push(time(() => (points = sample(f, -5, 5, { intervals: 999, maxDepth: 0 }).flat().length)));
    }
    expect(points).toBe(1000);
    console.log(
      `sampling 1,000 points: ${median(ours).toFixed(2)} ms; anchor, evaluating them: ${median(anchor).toFixed(2)} ms; ratio ${(median(ours) / median(anchor)).toFixed(2)}`,
    );
  });

  it('draws a scene of 500 labelled items', () => {
    const scene: SceneItem[] = Array.from({ length: 500 }, (_, i) => {
      const at = { x: -9 + ((i * 7) % 180) / 10, y: -9 + ((i * 13) % 180) / 10 };
      return i % 2
        ? { id: `p${i}`, kind: 'point', at, label: `P${i}` }
        : { id: `v${i}`, kind: 'vector', from: at, to: { x: at.x + 1, y: at.y + 0.5 }, label: `v${i}` };
    });
    const ours: number[] = [];
    const anchor: number[] = [];
    let markup = '';
    for (let r = 0; r < RUNS; r++) {
      const host = document.createElement('div');
      document.body.appendChild(host);
      ours.push(
        time(() => {
          const p = createPlane(host, { view: { xmin: -10, xmax: 10, ymin: -10, ymax: 10 }, scene });
          markup = p.element.outerHTML;
        }),
      );
      host.remove();
      const again = document.createElement('div');
      document.body.appendChild(again);
      anchor.push(time(() => (again.innerHTML = markup)));
      again.remove();
    }
    expect(markup.match(/<text/g)!.length).toBeGreaterThan(500);
    console.log(
      `plane of 500 labelled items: ${median(ours).toFixed(1)} ms; anchor, the same markup inserted at once: ${median(anchor).toFixed(1)} ms; ratio ${(median(ours) / median(anchor)).toFixed(2)}`,
    );
  });
});
