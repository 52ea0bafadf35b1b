import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../../i18n/catalogues';
import {
  axisTitle,
  checkAxis,
  curveDash,
  keptXTicks,
  nameTex,
  plotLayout,
  plotTextSizes,
  snapMarker,
  spreadLabels,
  stepMarker,
  tickText,
} from './plot-layout';
import { axisExponent } from './curves';

describe('plot axis scaling by a power of ten', () => {
  it.each([
    // name, unit, lo, hi, exponent, plain title, TeX title
    ['t', 's', 0, 250000, 5, 't (×10⁵ s)', 't\\,(\\times 10^{5}\\,\\mathrm{s})'],
    ['x', undefined, 0, 0.004, -3, 'x (×10⁻³)', 'x\\,(\\times 10^{-3})'],
    ['v', 'm/s', -20, 40, 0, 'v (m/s)', 'v\\,(\\mathrm{m/s})'],
    ['x_1', undefined, 0, 99999, 0, 'x_1', 'x_{1}'],
    ['speed_max', undefined, 0, 1, 0, 'speed_max', '\\mathit{speed\\_max}'],
  ] as const)('%s over %s..%s', (name, unit, lo, hi, e, text, tex) => {
    expect(axisExponent(lo, hi)).toBe(e);
    expect(axisTitle({ name, unit, lo, hi }, e)).toEqual({ text, tex });
  });

  it('writes tick values divided by the power of ten at the scaled step', () => {
    expect(tickText(250000, 50000, 5, DEFAULT_WORDS)).toBe('2.5');
    expect(tickText(-0.003, 0.001, -3, DEFAULT_WORDS)).toBe('\u22123');
    expect(tickText(0.0035, 0.0005, -3, DEFAULT_WORDS)).toBe('3.5');
  });

  it('lays the plot out with tick texts of the scaled axis', () => {
    const layout = plotLayout({
      width: 480,
      x: { name: 't', lo: 0, hi: 250000 },
      y: { name: 'y', lo: -2, hi: 3 },
      label: 13.5,
      tick: 11.5,
      words: DEFAULT_WORDS,
    });
    expect(layout.xExponent).toBe(5);
    expect(layout.top).toBe(Math.ceil(1.9 * 13.5));
    expect(layout.bottom).toBe(Math.ceil(1.4 * 11.5 + 8 + 1.6 * 13.5));
    expect(layout.pw).toBe(480 - layout.left - layout.right);
    expect(layout.ph).toBeCloseTo(Math.min(Math.max(0.6 * layout.pw, 150), 360));
    expect(layout.height).toBe(layout.top + layout.ph + layout.bottom);
  });

  it('holds an equal-scale plot between its height limits', () => {
    const base = { width: 480, label: 13.5, tick: 11.5, words: DEFAULT_WORDS, equalScale: true };
    const square = plotLayout({ ...base, x: { name: 'x', lo: 0, hi: 1 }, y: { name: 'y', lo: 0, hi: 1 } });
    expect(square.ph).toBeCloseTo(square.pw);
    const flat = plotLayout({ ...base, x: { name: 'x', lo: 0, hi: 100 }, y: { name: 'y', lo: 0, hi: 1 } });
    expect(flat.ph).toBe(60);
    const tall = plotLayout({ ...base, x: { name: 'x', lo: 0, hi: 1 }, y: { name: 'y', lo: 0, hi: 100 } });
    expect(tall.ph).toBe(1200);
  });

  it('keeps the right margin for curve labels within a third of the width', () => {
    const base = {
      width: 400,
      x: { name: 'x', lo: 0, hi: 1 },
      y: { name: 'y', lo: 0, hi: 1 },
      label: 13.5,
      tick: 11.5,
      words: DEFAULT_WORDS,
    };
    expect(plotLayout(base).right).toBeLessThan(30);
    expect(plotLayout({ ...base, curveLabelWidth: 40 }).right).toBe(52);
    expect(plotLayout({ ...base, curveLabelWidth: 400 }).right).toBe(Math.ceil(0.32 * 400));
  });

  it('refuses an axis that does not run upward', () => {
    expect(() => checkAxis({ name: 'x', lo: 2, hi: 2 })).toThrow('plot axis x runs from 2 to 2: it needs lo < hi');
    expect(() => checkAxis({ name: 't', lo: 0, hi: Infinity })).toThrow('it needs lo < hi');
  });
});

describe('plot text sizes and dashes', () => {
  it.each([
    [undefined, 13.5, 11.5],
    [16, 13.6, 10.88],
    [10, 12.5, 10.5],
    [40, 18, 14],
  ])('host font %s', (f, label, tick) => {
    const s = plotTextSizes(f);
    expect(s.label).toBeCloseTo(label);
    expect(s.tick).toBeCloseTo(tick);
  });

  it('dashes a curve by its series, wrapping at six', () => {
    expect(curveDash(0)).toBe('');
    expect(curveDash(1)).toBe('8 5');
    expect(curveDash(7)).toBe('8 5');
    expect(curveDash(-1)).toBe('10 4 0.5 4 0.5 4');
  });

  it('gives names their TeX', () => {
    expect(nameTex('θ')).toBe('θ');
    expect(nameTex('v_0')).toBe('v_{0}');
    expect(nameTex('rate')).toBe('\\mathit{rate}');
  });
});

describe('curve labels in the right margin', () => {
  it('writes two labels at the same height 1.25 label sizes apart', () => {
    const places = spreadLabels(
      [
        { id: 'a', y: 100 },
        { id: 'b', y: 100 },
      ],
      20,
      300,
      14,
    );
    expect(places.get('a')).toBe(100);
    expect(places.get('b')).toBeCloseTo(100 + 1.25 * 14);
  });

  it('holds labels half a size inside the plot, then lifts the whole stack by its overflow', () => {
    const places = spreadLabels(
      [
        { id: 'a', y: 400 },
        { id: 'b', y: 500 },
        { id: 'c', y: -50 },
      ],
      20,
      300,
      10,
    );
    // Every label moves up by the excess, the top one with them.
    expect(places.get('c')).toBe(12.5);
    expect(places.get('a')).toBe(282.5);
    expect(places.get('b')).toBe(295);
  });

  it('skips an x tick text that would run into the previous one', () => {
    const kept = keptXTicks(
      [
        { at: 0, text: '100' },
        { at: 20, text: '200' },
        { at: 40, text: '300' },
      ],
      10,
    );
    expect(kept.map((k) => k.text)).toEqual(['100', '300']);
  });
});

describe('marker steps', () => {
  const grid = { min: 0, max: 10, step: 0.5, origin: 0 };
  it.each([
    // x, target, expected: a marker between grid points goes to the next one in the key's direction
    [1.2, 1.7, 1.5],
    [1.2, 0.7, 1],
    [1.5, 2, 2],
    [1.5, 6.5, 6.5],
    [9.8, 10.3, 10],
    [0.1, -0.4, 0],
  ])('from %s toward %s lands on %s', (x, target, expected) => {
    expect(stepMarker(x, target, grid)).toBe(expected);
  });

  it.each([
    [1.26, { min: 0, max: 5, step: 0.25, origin: 0 }, 1.25],
    [1.3, { min: 0.1, max: 5, step: 0.5, origin: 0.1 }, 1.1],
    [7, { min: 0, max: 5, step: 1, origin: 0 }, 5],
    [0.30000000000000004, { min: 0, max: 1, step: 0.1, origin: 0 }, 0.3],
  ])('a drag to %s snaps to %s', (x, g, expected) => {
    expect(snapMarker(x, g)).toBe(expected);
  });
});
