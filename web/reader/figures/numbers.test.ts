import { describe, expect, it } from 'vitest';
import { wordsFor } from '../../i18n/catalogues';
import { checkBounds, clipSegment, kNearest, lineThroughBox, nearestIndex, viewTransform } from './geometry';
import { lineSamples, overlap, placeLabel, type Box, type LabelSpace } from './labels';
import { markPath, markShape } from './marks';
import { decimals, niceStep, numberText, pointText, round, signedText, snap, snapPoint, ticks } from './numbers';
import { seriesClass } from './palette';

describe('number rules', () => {
  it.each([
    [10, 10, 1],
    [6, 10, 0.5],
    [1e-9, 10, 1e-10],
    [1e9, 10, 1e8],
    [3, 10, 0.2],
    [8, 10, 1],
    [2.9e-7, 10, 2e-8],
  ])('the nice step of a span %d with target %d is %d', (span, target, step) => {
    expect(niceStep(span, target)).toBe(step);
  });

  it('refuses a span or target that is not positive', () => {
    expect(() => niceStep(0)).toThrow('span must be positive, got 0');
    expect(() => niceStep(1, -2)).toThrow('target must be positive, got -2');
    expect(() => ticks(0, 1, 0)).toThrow('tick step must be positive, got 0');
  });

  it.each([
    [0, 0],
    [0.1, 1],
    [0.25, 2],
    [120, 0],
    [1e-9, 9],
    [1.5e-10, 11],
    [Infinity, 0],
  ])('%d has %d decimals', (x, d) => expect(decimals(x)).toBe(d));

  it.each([
    [1.005, 2, 1.01],
    [-0.0001, 2, 0],
    [2.5, 0, 3],
    [-2.5, 0, -3],
    [123456789.123, 1, 123456789.1],
  ])('rounds %d to %d decimals as %d', (x, d, r) => {
    expect(Object.is(round(x, d), r)).toBe(true);
  });

  it.each([
    [0.30000000000000004, 0.1, -Infinity, Infinity, 0.3],
    [-0.04, 0.1, -Infinity, Infinity, 0],
    [7.3, 0.5, 0, 5, 5],
    [1.26, 0.25, -Infinity, Infinity, 1.25],
    [3.3333, undefined, 0, 10, 3.3333],
  ])('snaps %d to step %s within [%d, %d] as %d', (x, step, lo, hi, want) => {
    const got = snap(x, step, lo, hi);
    expect(Object.is(got, want)).toBe(true);
  });

  it('snaps a point with a step per axis and clamps it into the bounds', () => {
    expect(snapPoint({ x: 1.26, y: 9.9 }, { x: 0.5, y: 2 }, { xmin: 0, xmax: 5, ymin: 0, ymax: 8 })).toEqual({
      x: 1.5,
      y: 8,
    });
  });

  it.each([
    ['a billionth wide', 0, 1e-9, 2e-10, [0, 2e-10, 4e-10, 6e-10, 8e-10, 1e-9]],
    ['a billion wide', -1e9, 1e9, 5e8, [-1e9, -5e8, 0, 5e8, 1e9]],
    ['crossing zero', -0.3, 0.25, 0.1, [-0.3, -0.2, -0.1, 0, 0.1, 0.2]],
    ['negative only', -7, -3.5, 1, [-7, -6, -5, -4]],
  ])('ticks %s', (_name, lo, hi, step, want) => {
    expect(ticks(lo, hi, step)).toEqual(want);
  });

  it('caps ticks at 1000', () => {
    expect(ticks(0, 1e6, 1)).toHaveLength(1000);
  });

  it.each([
    [-2.5, 0.5, '\u22122.5'],
    [1e-9, 1e-10, '0.000000001'],
    [1e9, 1e8, '1000000000'],
    [0.1 + 0.2, undefined, '0.3'],
    [-0, 1, '0'],
  ])('writes %d at step %s as %s', (x, step, text) => {
    expect(signedText(x, step)).toBe(text);
  });

  it('writes a point with the learner decimal mark', () => {
    expect(pointText({ x: -1.5, y: 2 }, wordsFor('en', 'adult'), 0.5)).toBe('(\u22121.5, 2)');
    expect(pointText({ x: -1.5, y: 2 }, wordsFor('uk', 'adult'), 0.5)).toBe('(\u22121,5; 2)');
    expect(numberText(1 / 3)).toBe('0.333333');
  });
});

describe('geometry', () => {
  it('maps world points to the view and back, with equal scale on both axes', () => {
    const t = viewTransform({ xmin: 0, xmax: 10, ymin: 0, ymax: 5 });
    expect([t.width, t.height, t.scale]).toEqual([520, 280, 48]);
    const cases = [
      [
        { x: 0, y: 0 },
        { x: 20, y: 260 },
      ],
      [
        { x: 10, y: 5 },
        { x: 500, y: 20 },
      ],
      [
        { x: 2.5, y: 1 },
        { x: 140, y: 212 },
      ],
    ] as const;
    for (const [world, view] of cases) {
      expect(t.toView(world)).toEqual(view);
      expect(t.toWorld(view)).toEqual(world);
    }
    const tiny = viewTransform({ xmin: -1e-9, xmax: 1e-9, ymin: -1e-9, ymax: 1e-9 });
    const back = tiny.toWorld(tiny.toView({ x: 3e-10, y: -7e-10 }));
    expect(back.x).toBeCloseTo(3e-10, 20);
    expect(back.y).toBeCloseTo(-7e-10, 20);
  });

  it.each([
    [{ xmin: 0, xmax: NaN, ymin: 0, ymax: 1 }, 'plane bounds must be finite numbers, got NaN'],
    [{ xmin: 2, xmax: 2, ymin: 0, ymax: 1 }, 'plane(2..2, 0..1) is empty: each range needs lo < hi'],
  ])('refuses bounds %j', (b, message) => {
    expect(() => checkBounds(b)).toThrow(message);
  });

  it('finds nearest points with the first winning ties', () => {
    const pts = [
      { x: 1, y: 0 },
      { x: -1, y: 0 },
      { x: 0, y: 3 },
    ];
    expect(nearestIndex({ x: 0, y: 0 }, pts)).toBe(0);
    expect(nearestIndex({ x: 0, y: 0 }, [])).toBe(-1);
    expect(kNearest({ x: 0, y: 0 }, pts, 2.7)).toEqual([0, 1]);
  });

  it('clips lines and segments to the box, and misses when outside', () => {
    const box = { xmin: 0, xmax: 4, ymin: 0, ymax: 2 };
    expect(lineThroughBox({ x: 1, y: 1 }, { x: 1, y: 0 }, box)).toEqual([
      { x: 0, y: 1 },
      { x: 4, y: 1 },
    ]);
    expect(lineThroughBox({ x: 1, y: 5 }, { x: 1, y: 1e-16 }, box)).toBeUndefined();
    expect(clipSegment({ x: -2, y: 1 }, { x: 2, y: 1 }, box)).toEqual([
      { x: 0, y: 1 },
      { x: 2, y: 1 },
    ]);
    expect(clipSegment({ x: 5, y: 5 }, { x: 6, y: 6 }, box)).toBeUndefined();
  });
});

describe('marks and series', () => {
  it.each([
    [7, 'fenn-s1'],
    [-1, 'fenn-s5'],
    [12.9, 'fenn-s0'],
    ['muted' as const, 'fenn-muted'],
  ])('series %s draws with %s', (n, cls) => expect(seriesClass(n)).toBe(cls));

  it('falls back to a circle and draws shapes at two decimals', () => {
    expect([markShape(3), markShape(6), markShape(1.5), markShape(undefined)]).toEqual([
      'diamond',
      'circle',
      'circle',
      'circle',
    ]);
    expect(markPath('square', 10, 10, 5)).toBe('M5.6 5.6H14.4V14.4H5.6Z');
    expect(markPath('plus', 0, 0, 2)).toBe('M-2.3 0H2.3M0 -2.3V2.3');
  });
});

describe('label layout', () => {
  const space = (fixed: Box[] = []): LabelSpace => ({
    width: 520,
    height: 520,
    gap: 9,
    fixed,
    placed: [],
    samples: [],
  });

  it('places a crowded scene of labels with no two overlapping and none over an axis label', () => {
    const axisLabels: Box[] = [{ x0: 250, y0: 262, x1: 270, y1: 275 }];
    const s = space(axisLabels);
    const placed = [];
    for (let i = 0; i < 12; i++) {
      const at = { x: 240 + (i % 4) * 12, y: 250 + Math.floor(i / 4) * 12 };
      const dirs = [
        { x: 0.7, y: -0.7 },
        { x: -0.7, y: -0.7 },
        { x: 0.7, y: 0.7 },
        { x: -0.7, y: 0.7 },
      ];
      const cands = [0, 20, 40, 60].flatMap((d) =>
        dirs.map((dir) => ({ at: { x: at.x + dir.x * d, y: at.y + dir.y * d }, dir })),
      );
      placed.push(placeLabel(cands, 22, 13, s)!);
    }
    for (let i = 0; i < placed.length; i++) {
      expect(overlap(placed[i].box, axisLabels[0])).toBe(0);
      for (let j = i + 1; j < placed.length; j++) expect(overlap(placed[i].box, placed[j].box)).toBe(0);
    }
  });

  it('mirrors a label that would leave the figure at the right edge', () => {
    const got = placeLabel([{ at: { x: 515, y: 100 }, dir: { x: 0.7, y: -0.7 } }], 40, 13, space())!;
    expect(got.anchor).toBe('end');
    expect(got.box.x1).toBeLessThanOrEqual(518);
  });

  it('samples at most 60 points along a line', () => {
    expect(lineSamples({ x: 0, y: 0 }, { x: 10000, y: 0 }, 1, 2.5)).toHaveLength(59);
    expect(lineSamples({ x: 0, y: 0 }, { x: 4, y: 0 }, 1, 2.5)).toHaveLength(0);
  });
});
