// The sampled field and its level curves: marching squares on single cells (every code, the two
// saddles decided by the centre, a plateau at the level), levels that read well, rings that close,
// holes where f has no value, and the heatmap's eight steps.
import { describe, expect, it } from 'vitest';
import {
  fieldExtent,
  fieldLevels,
  heatBins,
  joinSegments,
  levelSegments,
  sampleField,
  type FieldGrid,
} from './field-grid';

/** One cell over the unit square with corners bottom left, bottom right, top right, top left. */
const cell = (bl: number, br: number, tr: number, tl: number): FieldGrid => ({
  bounds: { xmin: 0, xmax: 1, ymin: 0, ymax: 1 },
  nx: 1,
  ny: 1,
  values: Float64Array.from([bl, br, tl, tr]),
});
const rounded = (segs: ReturnType<typeof levelSegments>) =>
  segs.map(([a, b]) => [
    [a.x, a.y].map((v) => Math.round(v * 100) / 100),
    [b.x, b.y].map((v) => Math.round(v * 100) / 100),
  ]);

describe('marching squares on one cell', () => {
  const cases: { name: string; corners: [number, number, number, number]; want: number[][][] }[] = [
    { name: 'all below', corners: [0, 0, 0, 0], want: [] },
    { name: 'all above', corners: [2, 2, 2, 2], want: [] },
    {
      name: 'bottom left above cuts its corner',
      corners: [2, 0, 0, 0],
      want: [
        [
          [0, 0.5],
          [0.5, 0],
        ],
      ],
    },
    {
      name: 'bottom right above',
      corners: [0, 2, 0, 0],
      want: [
        [
          [0.5, 0],
          [1, 0.5],
        ],
      ],
    },
    {
      name: 'bottom row above: a level across',
      corners: [2, 2, 0, 0],
      want: [
        [
          [0, 0.5],
          [1, 0.5],
        ],
      ],
    },
    {
      name: 'right column above: a level up',
      corners: [0, 3, 3, 0],
      want: [
        [
          [0.33, 0],
          [0.33, 1],
        ],
      ],
    },
    {
      name: 'saddle with a high centre keeps the high corners joined',
      corners: [3, 0, 3, 0],
      want: [
        [
          [0.67, 0],
          [1, 0.33],
        ],
        [
          [0.33, 1],
          [0, 0.67],
        ],
      ],
    },
    {
      name: 'saddle with a low centre keeps the high corners apart',
      corners: [1.5, 0, 1.5, 0],
      want: [
        [
          [0, 0.33],
          [0.33, 0],
        ],
        [
          [1, 0.67],
          [0.67, 1],
        ],
      ],
    },
    {
      name: 'the other saddle with a high centre',
      corners: [0, 3, 0, 3],
      want: [
        [
          [0, 0.33],
          [0.33, 0],
        ],
        [
          [1, 0.67],
          [0.67, 1],
        ],
      ],
    },
    // A plateau exactly at the level counts as above: the curve runs where the slope leaves it.
    { name: 'a plateau at the level', corners: [1, 1, 1, 1], want: [] },
    {
      name: 'a plateau edge at the level carries the curve',
      corners: [1, 1, 0, 0],
      want: [
        [
          [0, 0],
          [1, 0],
        ],
      ],
    },
  ];
  it.each(cases)('$name', ({ corners, want }) => {
    expect(rounded(levelSegments(cell(...corners), 1))).toEqual(want);
  });

  it('skips a cell with a corner that has no value', () => {
    expect(levelSegments(cell(2, 0, 0, NaN), 1)).toEqual([]);
  });
});

describe('sampling and levels', () => {
  const bowl = sampleField((x, y) => x * x + y * y, { xmin: -2, xmax: 2, ymin: -2, ymax: 2 });

  it('samples the longer side in 48 cells and the other in proportion, at least 2', () => {
    expect([bowl.nx, bowl.ny]).toEqual([48, 48]);
    const wide = sampleField(() => 0, { xmin: 0, xmax: 100, ymin: 0, ymax: 1 });
    expect([wide.nx, wide.ny]).toEqual([48, 2]);
    expect(wide.values).toHaveLength(49 * 3);
  });

  it('finds the extent and where it is first reached', () => {
    const e = fieldExtent(bowl)!;
    expect([e.min, e.max]).toEqual([0, 8]);
    expect(e.argmin).toEqual({ x: 0, y: 0 });
    expect(e.argmax).toEqual({ x: -2, y: -2 });
  });

  it('gives x² + y² on [−2, 2]² the levels 1 to 7, each a closed ring', () => {
    const levels = fieldLevels(0, 8, undefined);
    expect(levels).toEqual([1, 2, 3, 4, 5, 6, 7]);
    for (const level of [1, 3]) {
      const lines = joinSegments(levelSegments(bowl, level), bowl.bounds);
      expect(lines).toHaveLength(1);
      const ring = lines[0];
      expect(ring[0].x).toBeCloseTo(ring[ring.length - 1].x, 9);
      expect(ring[0].y).toBeCloseTo(ring[ring.length - 1].y, 9);
      // Every point of the ring lies near the circle of radius √level.
      for (const p of ring) expect(Math.abs(Math.hypot(p.x, p.y) - Math.sqrt(level))).toBeLessThan(0.05);
    }
  });

  it.each([
    { lo: 0, hi: 5, option: [1, 2, 4, 8], want: [1, 2, 4] },
    { lo: 0, hi: 5, option: [4, 1, 4, 0, 5], want: [1, 4] },
    { lo: 0, hi: 1, option: 4, want: [0.2, 0.4, 0.6, 0.8] },
    { lo: -0.3, hi: 0.3, option: undefined, want: [-0.25, -0.2, -0.15, -0.1, -0.05, 0, 0.05, 0.1, 0.15, 0.2, 0.25] },
    { lo: 2, hi: 2, option: undefined, want: [] },
  ])('levels between $lo and $hi for $option', ({ lo, hi, option, want }) => {
    expect(fieldLevels(lo, hi, option)).toEqual(want);
  });

  it('stops at 200 levels', () => {
    expect(fieldLevels(0, 1000, undefined, 0.001)).toHaveLength(200);
  });

  it('leaves a hole where f throws or has no value, and traces around it', () => {
    const grid = sampleField(
      (x, y) => {
        if (x > 0 && y > 0) throw new Error('no');
        return x < 0 && y < 0 ? Math.log(-1) : x + y;
      },
      { xmin: -1, xmax: 1, ymin: -1, ymax: 1 },
      4,
    );
    expect([...grid.values].filter(Number.isNaN)).toHaveLength(8);
    expect(levelSegments(grid, 0).length).toBeGreaterThan(0);
  });
});

describe('heatmap steps', () => {
  it('runs from 0 at the minimum to 7 just below and at the maximum, and none where a corner has no value', () => {
    const grid: FieldGrid = {
      bounds: { xmin: 0, xmax: 3, ymin: 0, ymax: 1 },
      nx: 3,
      ny: 1,
      values: Float64Array.from([0, 0, 8, NaN, 0, 0, 8, 8]),
    };
    expect([...heatBins(grid, { min: 0, max: 8 })]).toEqual([0, 4, -1]);
    expect([...heatBins(cell(8, 8, 8, 8), { min: 0, max: 8 })]).toEqual([7]);
    expect([...heatBins(cell(7.9, 7.9, 7.9, 7.9), { min: 0, max: 8 })]).toEqual([7]);
    expect([...heatBins(cell(3, 3, 3, 3), { min: 3, max: 3 })]).toEqual([0]);
  });
});
