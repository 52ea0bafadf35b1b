// A field of an explore's plane: what keeps it from being built, the author's findings at the
// defaults with their wording, levels that stay put as a slider moves, labels thinned and kept
// apart, and the sentence a screen reader hears.
import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../../i18n/catalogues';
import { exploreEnvironment, parameterExtremes, type ExploreModel } from './explore-env';
import { buildField, checkField, describeField } from './field-model';
import { labelledLevels, placeLevelLabels } from './field-labels';

const words = DEFAULT_WORDS;
const slider = (name: string, value: number, lo: number, hi: number) => ({
  name,
  value: { kind: 'number' as const, value },
  control: 'slider',
  range: { lo: { value: lo }, hi: { value: hi } },
  step: 0.5,
});
const plane = (expr: string, extra: Record<string, unknown> = {}) => ({
  kind: 'plane',
  x: { lo: { value: -2 }, hi: { value: 2 } },
  y: { lo: { value: -2 }, hi: { value: 2 } },
  field: { expr, x: 'x', y: 'y', style: 'contour', ...extra },
});
const explore = (fields: Partial<ExploreModel> = {}): ExploreModel => ({ id: 'f', params: [], model: [], ...fields });
const ctx = (e: ExploreModel) => ({ explore: e, env: exploreEnvironment(e) });

describe('building a field', () => {
  it.each([
    {
      name: 'an axis that is a vector parameter',
      explore: explore({ params: [{ name: 'x', value: { kind: 'vector', components: [1, 2] }, control: 'handle' }] }),
      view: plane('x + y'),
      message: 'contour(x + y, ...): the axis "x" is a parameter that is not a plain number',
      fix: 'make x a number slider, e.g. "x = 1 in -2..2", or use a variable of f that is not a parameter',
    },
    {
      name: 'a name f does not know',
      explore: explore(),
      view: plane('x + q'),
      message: /^contour\(x \+ q, \.\.\.\): .*q/,
      fix: 'write f as an expression in x and y, or name a model item',
    },
    {
      name: 'f that is a vector',
      explore: explore(),
      view: plane('(x, y)'),
      message: 'contour((x, y), ...): f is a vector, not a number, so it has no level curves',
      fix: 'give the contour a number-valued f, such as x^2 + 3*y^2 or a model item that is a number',
    },
  ])('refuses $name', ({ explore: e, view, message, fix }) => {
    const built = buildField(view, ctx(e));
    expect(built?.ok).toBe(false);
    if (built && !built.ok) {
      expect(built.problem.message).toMatch(message);
      expect(built.problem.fix).toBe(fix);
    }
  });

  it('is nothing for a plane without a field, and offers a point when both axes are sliders', () => {
    expect(buildField({ ...plane('x'), field: undefined }, ctx(explore()))).toBeUndefined();
    const e = explore({ params: [slider('x', 1, -2, 2), slider('y', 0, -2, 2)] });
    const built = buildField(plane('x^2 - y'), ctx(e));
    expect(built?.ok && built.field.point).toEqual({ x: 'x', y: 'y' });
    // With the axes as parameters, f is still drawn over the whole plane.
    const drawn = built && built.ok ? built.field.drawAt(ctx(e).env) : undefined;
    expect(drawn?.extent?.min).toBeCloseTo(-2, 9);
    expect(drawn?.extent?.max).toBeCloseTo(6, 9);
  });

  it('reads a model item and a slider, and keeps its levels steady as the slider moves', () => {
    const e = explore({ params: [slider('k', 1, 1, 3)], model: [{ name: 'r', expr: 'k * (x^2 + y^2)' }] });
    // The model item r uses x and y, which only the field binds: f is written with them directly.
    const built = buildField(plane('k * (x^2 + y^2)'), ctx(explore({ params: e.params })));
    expect(built?.ok).toBe(true);
    if (!built?.ok) return;
    const steady = built.field.steadyAt(parameterExtremes(explore({ params: e.params })))!;
    expect(steady.range).toEqual({ min: 0, max: 24 });
    // The least spread (8 at k = 1) with 10 levels steps by 1; the whole range with 40 by 0.5: 1 wins.
    expect(steady.levels.slice(0, 3)).toEqual([1, 2, 3]);
    const at = (k: number) =>
      built.field
        .drawAt(exploreEnvironment(explore({ params: [slider('k', k, 1, 3)] })), steady)
        .levels.map((l) => l.value);
    expect(at(1)).toEqual([1, 2, 3, 4, 5, 6, 7]);
    expect(at(2).slice(0, 3)).toEqual([1, 2, 3]);
    expect(at(2)).toHaveLength(15);
  });
});

describe('the author checks of a field', () => {
  it.each([
    { view: plane('x^2 + y^2'), want: [] },
    {
      view: plane('3'),
      want: [
        [
          'contour: 3 is the same everywhere on the plane at the parameter defaults, so it has no level curves',
          'make f depend on x and y',
        ],
      ],
    },
    {
      view: plane('sqrt(-1 - x^2)'),
      want: [
        [
          'contour: sqrt(-1 - x^2) has no value anywhere on the plane at the parameter defaults',
          "change the plane's ranges or the defaults so f has values to draw",
        ],
      ],
    },
    {
      view: plane('x + y', { levels: '0.5' }),
      want: [
        [
          'contour: levels "0.5" is neither a whole number from 1 to 40 nor a list of numbers',
          'give a whole number of levels (12) or a list of levels (list(1, 2, 4, 8))',
        ],
      ],
    },
    {
      view: plane('x + y', { levels: 'list(1, 2, 4, 8)' }),
      want: [],
    },
  ])('$view.field.expr with levels $view.field.levels', ({ view, want }) => {
    expect(checkField(view, ctx(explore())).map((p) => [p.message, p.fix])).toEqual(want);
  });
});

describe('labels and description', () => {
  it.each([
    { count: 5, want: [0, 1, 2, 3, 4] },
    { count: 7, want: [1, 3, 5] },
    { count: 13, want: [2, 5, 8, 11] },
  ])('labels every level, every second or every third of $count', ({ count, want }) => {
    expect(labelledLevels(count)).toEqual(want);
  });

  it('puts a label beside its curve, inside the plane, clear of the axis band and of the other labels', () => {
    // A vertical curve traced in cells 20 units high, as marching squares gives it.
    const vertical = (x: number) =>
      Array.from(
        { length: 23 },
        (_, k) =>
          [
            { x, y: 20 + 20 * k },
            { x, y: 40 + 20 * k },
          ] as const,
      );
    const placed = placeLevelLabels(
      [
        { text: '1', segments: vertical(100) },
        { text: '2', segments: vertical(104) },
        { text: '3', segments: vertical(515) },
      ],
      { x0: 20, x1: 500, y0: 20, y1: 500 },
      { axisX: 20, axisY: 260 },
    );
    expect(placed.map((p) => [p.text, p.anchor])).toEqual([
      ['1', 'start'],
      ['2', 'start'],
    ]);
    const [a, b] = placed;
    // The second label could not sit beside the first, so it went further along its curve.
    expect(Math.abs(a.y - b.y)).toBeGreaterThan(11 * 0.9);
    for (const p of placed) expect(p.y < 260 - 1.5 || p.y - 0.36 * 11 - 0.45 * 11 > 260 + 1.3 * 11).toBe(true);
  });

  it('describes a field with its extent, its levels and its holes', () => {
    const built = buildField(plane('x^2 + y^2'), ctx(explore()));
    if (!built?.ok) throw new Error('no field');
    const drawn = built.field.drawAt(ctx(explore()).env);
    expect(describeField('x^2 + y^2', drawn, { x: 'x', y: 'y' }, words)).toBe(
      'A contour map of x^2 + y^2 over x and y: x^2 + y^2 is lowest, 0, near (0, 0), and highest, 8, near (−2, −2); level curves at 1, 2, 3, 4, 5, 6 and 7.',
    );
    const holes = buildField(plane('sqrt(x)', { style: 'heatmap', levels: '20' }), ctx(explore()));
    if (!holes?.ok) throw new Error('no field');
    const said = describeField('sqrt(x)', holes.field.drawAt(ctx(explore()).env), { x: 'x', y: 'y' }, words);
    expect(said).toMatch(/^A heatmap of sqrt\(x\), darker where sqrt\(x\) is higher, over x and y: /);
    expect(said).toMatch(
      /level curves at 0\.1, 0\.2, 0\.3 and … 1\.4 \(14 levels\); sqrt\(x\) has no value in part of the plane\.$/,
    );
    const none = buildField(plane('sqrt(-1 - x^2)'), ctx(explore()));
    if (!none?.ok) throw new Error('no field');
    expect(describeField('f', none.field.drawAt(ctx(explore()).env), { x: 'x', y: 'y' }, words)).toBe(
      'A contour map of f: f has no value anywhere on the plane.',
    );
  });
});
