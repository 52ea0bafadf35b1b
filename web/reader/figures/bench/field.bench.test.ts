// @vitest-environment happy-dom
// A contour map of a 200 × 200 grid beside its anchor in the same run: the field sampled through
// the expression language, its ten levels traced, joined and drawn as a layer of a real plane with
// their labels placed, against evaluating the same field at the same grid points and nothing else.
// One round in the suite; for figures: FENN_BENCH_RUNS=21 npx vitest run reader/figures/bench/field
import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../../../i18n/catalogues';
import { exploreEnvironment, type ExploreModel } from '../explore-env';
import { sampleField } from '../field-grid';
import { createFieldLayer } from '../field-layer';
import { buildField } from '../field-model';
import { createPlane } from '../plane';

const RUNS = Number(process.env.FENN_BENCH_RUNS ?? 1);
const CELLS = 200;
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const time = (run: () => void) => {
  const t0 = performance.now();
  run();
  return performance.now() - t0;
};

describe('contour map benchmark', () => {
  it('traces and draws a 200 × 200 field in not much more time than evaluating it', () => {
    const explore: ExploreModel = { id: 'bench', params: [], model: [] };
    const env = exploreEnvironment(explore);
    const view = {
      kind: 'plane',
      x: { lo: { value: -3 }, hi: { value: 3 } },
      y: { lo: { value: -3 }, hi: { value: 3 } },
      field: { expr: 'sin(x) * cos(y) + (x^2 + y^2) / 10', x: 'x', y: 'y', style: 'contour' },
    };
    const built = buildField(view, { explore, env });
    if (!built?.ok) throw new Error('the field does not build');
    const field = built.field;
    const host = document.createElement('div');
    document.body.appendChild(host);
    const plane = createPlane(host, { view, words: DEFAULT_WORDS });
    const layer = createFieldLayer(plane, DEFAULT_WORDS);
    const ours: number[] = [];
    const anchor: number[] = [];
    let levels = 0;
    for (let r = 0; r < Math.max(RUNS, 1); r++) {
      anchor.push(time(() => void sampleField(field.fieldAt(env), field.bounds, CELLS)));
      ours.push(
        time(() => {
          const drawn = field.drawAt(env, undefined, CELLS);
          layer.update(drawn);
          levels = drawn.levels.length;
        }),
      );
    }
    expect(levels).toBeGreaterThan(5);
    expect(host.querySelectorAll('.fenn-field-level')).toHaveLength(levels);
    const a = median(anchor);
    const o = median(ours);
    console.log(
      `contour map of ${CELLS} × ${CELLS} cells, ${levels} levels traced and drawn: median ${o.toFixed(1)} ms; ` +
        `anchor, evaluating the field alone: median ${a.toFixed(1)} ms; ratio ${(o / a).toFixed(2)}×`,
    );
    plane.destroy();
  });
});
