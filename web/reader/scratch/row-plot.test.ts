import { describe, expect, it } from 'vitest';
import { wordsFor } from '../../i18n/catalogues';
import { DEFAULT_WORDS } from '../../i18n/catalogues';
import { checkLines } from '../math/working';
import {
  autoRange,
  equationPoints,
  markerHeight,
  rowCurves,
  rowPlotAxis,
  rowPlotSliders,
  rowValuesAt,
  rowValueText,
  spokenAt,
  verticalRange,
  type PlottedRow,
} from './row-plot';

/** Plotted rows made by the real working-line checker from row texts. */
function rows(...texts: string[]): PlottedRow[] {
  const results = checkLines(texts, 'calculator', { functions: true, equations: true });
  return results.map((r, i) => {
    if (!r.plot) throw new Error(`row "${texts[i]}" gives no plot: ${r.status} ${r.message}`);
    return { key: 100 + i, line: i + 1, series: i, plot: r.plot };
  });
}

describe('scratch row plot: axes', () => {
  it.each([
    [['x^2 - 3x'], 'x'],
    [['t^2', 't + 1'], 't'],
    [['t^2', 'x + 1'], 'x'],
    [['x^2 + y^2 = 4', 't^2'], 'x'],
  ])('rows %j plot along %s', (texts, axis) => {
    expect(rowPlotAxis(rows(...texts))).toBe(axis);
  });

  it('offers one slider per other letter, sorted', () => {
    expect(rowPlotSliders(rows('b*x + a', 'c*x'))).toEqual(['a', 'b', 'c']);
  });

  it('draws a circle alone with equal scale in a range rounded out to nice steps around it', () => {
    const circle = rows('x^2 + y^2 = 4');
    const range = autoRange(circle, {});
    expect(range.lo).toBeLessThan(-2);
    expect(range.hi).toBeGreaterThan(2);
    expect(range.hi - range.lo).toBeLessThan(20);
    expect(Number.isInteger(range.lo) && Number.isInteger(range.hi)).toBe(true);
    expect(range.middle).toBeCloseTo(0, 6);
    const y = verticalRange(circle, range.lo, range.hi, range.middle);
    expect(y.hi - y.lo).toBeCloseTo((range.hi - range.lo) * 0.6);
  });

  it('keeps −10 to 10 for functions and fits the vertical range over the sliders, so a slider never moves it', () => {
    const r = rows('a*x');
    expect(autoRange(r, { a: 3 })).toEqual({ lo: -10, hi: 10, middle: 0 });
    const y = verticalRange(r, -10, 10, 0);
    // a runs from −5 to 5, so a*x reaches ±50 at the ends.
    expect(y.lo).toBeLessThanOrEqual(-50);
    expect(y.hi).toBeGreaterThanOrEqual(50);
  });

  it('falls back to −1 to 1 when no row has a value in the range', () => {
    expect(verticalRange(rows('sqrt(x)'), -10, -1, 0)).toEqual({ lo: -1, hi: 1, step: 0.5 });
  });
});

describe('scratch row plot: values at the marker', () => {
  it.each([
    // rows, x, the first row's reading
    [['x^2 + y^2 = 4'], 0, 'y = −2 or 2'],
    [['x^2 + y^2 = 4'], 3, 'no point here'],
    [['x^2 - 3x'], 2, '−2'],
    [['sqrt(x)'], -1, 'no value'],
  ])('%j at %s reads %s', (texts, x, text) => {
    const r = rows(...texts);
    const values = rowValuesAt(r, x, { lo: -6, hi: 6 }, {});
    expect(rowValueText(values[0], DEFAULT_WORDS)).toBe(text);
  });

  it('lists four points with "or" and more than four as a shortened list', () => {
    const many = { kind: 'equation' as const, ys: [1, 2, 3, 4, 5] };
    expect(rowValueText(many, DEFAULT_WORDS)).toBe('y = 1, 2, 3, 4 and more');
    expect(rowValueText({ kind: 'equation', ys: [1, 2, 3] }, DEFAULT_WORDS)).toBe('y = 1, 2 or 3');
    const uk = wordsFor('uk', 'adult');
    expect(rowValueText({ kind: 'equation', ys: [-1.5, 2] }, uk)).toBe('y = −1,5 або 2');
  });

  it('speaks the axis, the marker and every row', () => {
    const r = rows('x^2', 'x^2 + y^2 = 4');
    const values = rowValuesAt(r, 0, { lo: -6, hi: 6 }, {});
    expect(spokenAt('x', 0, r, values, DEFAULT_WORDS)).toBe('x = 0: Line 1: 0; Line 2: y = −2 or 2');
    expect(markerHeight(values)).toBe(0);
    const points = equationPoints(r, 0, values);
    expect(points).toHaveLength(1);
    expect(points[0]).toMatchObject({ kind: 'points', id: 'at-101', series: 1 });
  });

  it('reads the slider values the rows use', () => {
    const r = rows('a*x + b');
    expect(rowValuesAt(r, 2, { lo: -10, hi: 10 }, { a: 3, b: -1 })[0]).toEqual({ kind: 'function', y: 5 });
    expect(rowValuesAt(r, 2, { lo: -10, hi: 10 }, {})[0]).toEqual({ kind: 'function', y: 3 });
  });
});

describe('scratch row plot: curves', () => {
  it('labels short rows by their text, long ones by their line, and describes each', () => {
    const r = rows('x^2', 'x^3 - 2*x^2 + x - 1 + 0*x');
    const { curves, description } = rowCurves(r, { lo: -10, hi: 10 }, { lo: -5, hi: 5 }, {}, DEFAULT_WORDS);
    expect(curves.map((c) => [c.id, c.label, c.series])).toEqual([
      ['row-100', 'x^2', 0],
      ['row-101', 'Line 2', 1],
    ]);
    expect(description.startsWith('The curve of x^2 ')).toBe(true);
    expect(description.endsWith('.')).toBe(true);
  });

  it('traces an equation row and describes it as a closed curve', () => {
    const r = rows('x^2 + y^2 = 4');
    const { curves, description } = rowCurves(r, { lo: -5, hi: 5 }, { lo: -3, hi: 3 }, {}, DEFAULT_WORDS);
    expect(curves[0].segments.length).toBe(1);
    expect(description).toMatch(/^x\^2 \+ y\^2 = 4: a closed curve, x from −2 to 2, y from −2 to 2\.$/u);
  });
});
