// What an explore's show list can draw: each call's views, how many arguments it takes and what
// they are (the words an author reads in a refusal), and the example its fix suggests.

/** The figure a show item is drawn on. */
export type ShowView = 'plane' | 'plot';

/** One call of the show list. */
export interface ShowCall {
  readonly name: string;
  readonly views: readonly ShowView[];
  readonly min: number;
  /** The most arguments it takes (Infinity for "or more"). */
  readonly max: number;
  /** The call's own words for its count ("one point"), when the plain count reads badly. */
  readonly countWords?: string;
  readonly takes: string;
  readonly example: string;
  /** On a plot, the arguments (from 0) read with x bound, so they may be curves of x. */
  readonly curveArgs?: readonly number[];
}

const showEntry = (
  name: string,
  views: string,
  min: number,
  max: number,
  takes: string,
  example: string,
  extra: Partial<ShowCall> = {},
): ShowCall => Object.freeze({ name, views: views.split(' ') as ShowView[], min, max, takes, example, ...extra });

/** Every call of the show list, by name. */
export const SHOW_CALLS: ReadonlyMap<string, ShowCall> = new Map(
  [
    showEntry(
      'points',
      'plane plot',
      1,
      3,
      'the points: two lists xs and ys, or a matrix whose rows are points, then optionally their classes',
      'points(xs, ys) or points(P, c)',
    ),
    showEntry(
      'segments',
      'plane plot',
      2,
      4,
      'two matrices of points (or a point and a matrix), or four lists x1, y1, x2, y2',
      'segments(P, Q) or segments(xs, ys, xs, zs)',
    ),
    showEntry(
      'neighbours',
      'plane',
      3,
      4,
      "a query point, a matrix of points, a count k, and optionally the points' classes",
      'neighbours(q, P, 3) or neighbours(q, P, k, c)',
    ),
    showEntry('circle', 'plane', 2, 2, 'a centre and a radius', 'circle(c, 2)'),
    showEntry('ellipse', 'plane', 3, 4, 'a centre, two semi-axes and optionally an angle', 'ellipse(c, 3, 1, 30 deg)'),
    showEntry(
      'curve',
      'plane',
      1,
      2,
      'a point that depends on a parameter and its range, or a matrix of points',
      'curve((cos(t), sin(t)), t in 0..2*pi)',
    ),
    showEntry('shade', 'plane', 3, Infinity, 'three or more corners', 'shade(p1, p2, p3)'),
    showEntry(
      'cells',
      'plane',
      4,
      5,
      'two opposite corners, the columns and rows, and optionally how many cells are shaded',
      'cells((0, 0), (1, 1), 4, 3, 6)',
    ),
    showEntry('grid', 'plane', 1, 2, 'a 2×2 matrix and optionally the spacing of the lines', 'grid(M)'),
    showEntry(
      'residuals',
      'plot',
      2,
      3,
      "the points' xs and ys, and optionally the curve (default: the plot's y)",
      'residuals(xs, ys, m*x + b)',
      { curveArgs: [2] },
    ),
    showEntry(
      'area',
      'plot',
      2,
      4,
      'the two bounds, and optionally the curve and a lower curve',
      'area(a, b) or area(a, b, f, g)',
      {
        curveArgs: [2, 3],
      },
    ),
    showEntry('bars', 'plot', 2, 3, "the bars' centres and heights, and optionally their width", 'bars(ks, ps)'),
    showEntry(
      'riemann',
      'plot',
      3,
      5,
      'the two bounds and the number of rectangles, then optionally left, right or mid and the curve',
      'riemann(a, b, n, left)',
      { curveArgs: [4] },
    ),
    showEntry(
      'marker',
      'plot',
      1,
      2,
      "a slider parameter on x's axis, and optionally the curve it rides on",
      'marker(a)',
      {
        curveArgs: [1],
      },
    ),
    showEntry('point', 'plane plot', 1, 1, 'one point', 'point(p)', { countWords: 'one point' }),
    showEntry('segment', 'plane plot', 2, 2, 'two points', 'segment(p, q)', { countWords: 'two points' }),
    showEntry('polygon', 'plane', 3, Infinity, 'three or more points', 'polygon(p1, p2, p3)', {
      countWords: 'three or more points',
    }),
    showEntry('parallelogram', 'plane', 2, 2, 'two vectors', 'parallelogram(a, b)', { countWords: 'two vectors' }),
    showEntry(
      'path',
      'plane plot',
      1,
      2,
      'the points in order: a matrix whose rows are points, or two lists xs and ys',
      'path(iterates(x)) or path(iterates(w), iterates(L))',
    ),
  ].map((c) => [c.name, c]),
);

/** The call of a name ("neighbors" read as "neighbours"), or nothing for a name the list does not know. */
export function showCall(name: string): ShowCall | undefined {
  return SHOW_CALLS.get(name === 'neighbors' ? 'neighbours' : name);
}

/** How a refusal words a call's count: its own words, "N argument(s)", "N or more arguments" or "N to M arguments". */
export function countText(c: ShowCall): string {
  if (c.countWords) return c.countWords;
  if (c.max === Infinity) return `${c.min} or more arguments`;
  if (c.min === c.max) return `${c.min} argument${c.min === 1 ? '' : 's'}`;
  return `${c.min} to ${c.max} arguments`;
}
