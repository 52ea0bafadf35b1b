// A show item on a coordinate plane evaluated at the explore's values: the scene items it draws,
// the sentence that describes them for assistive technology and print, and the points the plane
// should keep in view. A value without a real value draws nothing; a value of the wrong kind is a
// problem the author reads.
import type { Words } from '../../i18n/words';
import { convert, evaluate, parseUnitText, withVars, type Env, type Value } from '../expr';
import { ellipse, kNearest, parallelogramCorners } from './geometry';
import { latticeLines } from './lattice';
import { signedText, type Bounds, type Point } from './numbers';
import type { SceneItem } from './plane';
import type { ItemExpr, ShowItem, ShowProblem } from './show-parse';
import {
  classify,
  describePath,
  describePoints,
  finite,
  ItemStop,
  itemTexts,
  kindOf,
  legendOf,
  none,
  pathPoints,
  pointsOf,
  LISTED_POINTS,
  POINTS_FIX_ONE,
  problem,
  segmentPairs,
  valueOf,
  want,
  wholeNumber,
} from './show-values';
import { asMatrix2, asNumber, asPoint, asPoints } from './value-kinds';

/** One drawn part of an item; `waits` keeps it hidden until the explore's prediction is committed. */
export interface ShownShape {
  readonly item: SceneItem;
  readonly waits?: boolean;
}

/** What an item draws at some values: its shapes and description, a problem, or nothing. */
export type ShowOutcome =
  | {
      readonly kind: 'drawn';
      readonly drawn: readonly ShownShape[];
      readonly description: string;
      readonly spoken?: string;
      /** Centre parameters and the class colour their handle takes. */
      readonly handleSeries?: ReadonlyMap<string, number>;
      readonly shownPoints: readonly Point[];
    }
  | { readonly kind: 'problem'; readonly problem: ShowProblem }
  | { readonly kind: 'none' };

/** What a plane item is evaluated with. */
export interface PlaneItemContext {
  readonly bounds: Bounds;
  readonly gridStep: number;
  readonly words: Words;
  /** Added to kind messages, such as " at the parameter defaults" in the author checks. */
  readonly at?: string;
}

/** The most cells a cells item draws. */
export const MAX_CELLS = 2500;
/** The samples of a parameter curve. */
export const CURVE_SAMPLES = 241;

const BASIC_FIX =
  'show 2D vectors (a, a + b), v from p, point(p), segment(p, q), polygon(p1, p2, p3), parallelogram(a, b), ' +
  'or a figure item: points, segments, circle, ellipse, curve, shade, cells, grid, neighbours (SPEC 8.3)';
const START_FIX = 'start the arrow at a point of the plane: v from p, with p a 2D vector';

/** A point of a basic item: a finite 2-vector, else a problem (wrong kind) or nothing (no real value). */
function basicPoint(value: Value, role: string, fix: string, at: string): Point {
  if (value.kind !== 'vector' || value.items.length !== 2) {
    return problem(`${role} is ${kindOf(value)}, not a 2D vector, so the plane cannot draw it${at}`, fix);
  }
  const [x, y] = value.items;
  if (!Number.isFinite(x) || !Number.isFinite(y)) return none();
  return { x, y };
}

type Drawn = Extract<ShowOutcome, { kind: 'drawn' }>;
type Builder = (item: ShowItem, env: Env, ctx: PlaneItemContext) => Drawn;

const idOf = (item: ShowItem, part = '') => `show-${item.index}${part}`;
const labelled = (item: ShowItem, words: Words, sentence: string) =>
  item.label ? `${item.label.text}: ${sentence}` : sentence;
const labelOf = (item: ShowItem) =>
  item.label
    ? { label: item.label.text, tex: item.label.tex }
    : item.name0
      ? { label: item.name0.text, tex: item.name0.tex }
      : {};
const figure = (item: ShowItem, shape: Extract<SceneItem, { kind: 'figure' }>['shape'], waits = false): ShownShape => ({
  item: {
    id: idOf(item),
    kind: 'figure',
    shape,
    ...(item.label ? { label: item.label.text, tex: item.label.tex } : {}),
  },
  ...(waits ? { waits: true } : {}),
});

const BUILDERS: Readonly<Record<string, Builder>> = {
  points(item, env, { words }) {
    const matrixFirst = valueOf(item.args[0], env, item).kind === 'matrix';
    const points = pointsOf(item, env, {
      one: item.args.length === 1 ? POINTS_FIX_ONE : 'give a matrix whose rows are points',
      xs: 'give the xs as a list or vector of numbers',
      ys: 'give the ys as a list or vector of numbers',
    });
    const classArg = matrixFirst ? item.args[1] : item.args[2];
    const { classes, names, centres, handleSeries } = classify(item, env, points, classArg, words);
    const legend = legendOf(classes, names, words);
    const described = describePoints(points, classes, names, words);
    return {
      kind: 'drawn',
      drawn: [
        figure(item, {
          kind: 'scatter',
          points,
          ...(classes ? { classes } : {}),
          ...(centres ? { centres } : {}),
          ...(legend.length ? { legend } : {}),
        }),
      ],
      description: labelled(item, words, described.sentence),
      ...(described.spoken ? { spoken: described.spoken } : {}),
      ...(handleSeries?.size ? { handleSeries } : {}),
      shownPoints: points.filter(finite),
    };
  },

  segments(item, env, { words }) {
    const pairs = segmentPairs(item, env);
    const { pt } = itemTexts(words);
    const parts = pairs
      .slice(0, LISTED_POINTS)
      .map(([a, b]) => words.t('figure.segmentFromTo', { from: pt(a), to: pt(b) }));
    const listed =
      pairs.length <= LISTED_POINTS
        ? words.list(parts)
        : `${parts.join(', ')}, ${words.t('figure.more', { n: pairs.length - LISTED_POINTS })}`;
    return {
      kind: 'drawn',
      drawn: [figure(item, { kind: 'segments', pairs })],
      description: labelled(item, words, `${words.t('figure.segments', { n: pairs.length })}: ${listed}`),
      shownPoints: pairs.flat(),
    };
  },

  neighbours(item, env, { words }) {
    const [q, P, k, c] = item.args;
    const at = want(
      asPoint(valueOf(q, env, item)),
      item,
      q,
      'give the query point as (x, y), usually a parameter with drag',
    );
    const points = want(asPoints(valueOf(P, env, item)), item, P, 'give the points as a matrix whose rows are points');
    const count = wholeNumber(item, k, env, 1, 'give k as a whole number, 1 or more');
    const near = kNearest(at, points, count);
    const { classes, names } = classify(item, env, points, c, words);
    const { pt, num } = itemTexts(words);
    const name = q.text;
    let vote = '';
    let spokenVote = '';
    if (classes) {
      const tally = new Map<number, number>();
      for (const i of near) tally.set(classes[i], (tally.get(classes[i]) ?? 0) + 1);
      const parts = [...tally.keys()]
        .sort((a, b) => a - b)
        .map((cls) =>
          words.t('figure.vote', { n: tally.get(cls)!, name: names[cls] ?? words.t('figure.noClassName') }),
        );
      vote = `: ${words.list(parts)}`;
      spokenVote = vote;
    }
    const list = near.map((i) =>
      words.t('figure.atDistance', {
        point: pt(points[i]),
        d: num(Math.hypot(points[i].x - at.x, points[i].y - at.y)),
      }),
    );
    const sentence = words.t('figure.nearestPoints', { n: near.length, name, vote, list: words.list(list) });
    return {
      kind: 'drawn',
      drawn: [figure(item, { kind: 'neighbours', at, near: near.map((i) => points[i]) }, true)],
      description: labelled(item, words, sentence),
      spoken: `${words.t('figure.nearest', { name, vote: spokenVote })}: ${words.list(near.map((i) => pt(points[i])))}`,
      shownPoints: [at, ...near.map((i) => points[i])],
    };
  },

  circle(item, env, { words }) {
    const [c, r] = item.args;
    const centre = want(asPoint(valueOf(c, env, item)), item, c, 'give the centre as a point (x, y)');
    const radius = want(asNumber(valueOf(r, env, item)), item, r, 'give the radius as a number');
    if (radius < 0)
      problem(
        `"${item.text}": the radius ${r.text} is ${signedText(radius)}; a radius is not negative`,
        'give a radius of 0 or more',
      );
    const { pt, num } = itemTexts(words);
    const ring = ellipse(centre, radius, radius, 0);
    return {
      kind: 'drawn',
      drawn: [figure(item, { kind: 'path', runs: [ring], closed: true })],
      description: labelled(item, words, words.t('figure.circle', { centre: pt(centre), r: num(radius) })),
      shownPoints: [
        { x: centre.x - radius, y: centre.y - radius },
        { x: centre.x + radius, y: centre.y + radius },
      ],
    };
  },

  ellipse(item, env, { words }) {
    const [c, a, b, angle] = item.args;
    const centre = want(asPoint(valueOf(c, env, item)), item, c, 'give the centre as a point (x, y)');
    const ra = want(asNumber(valueOf(a, env, item)), item, a, 'give the first semi-axis as a number');
    const rb = want(asNumber(valueOf(b, env, item)), item, b, 'give the second semi-axis as a number');
    if (ra < 0 || rb < 0) problem(`"${item.text}": has a negative semi-axis`, 'give semi-axes of 0 or more');
    let turn = 0;
    if (angle) {
      const v = valueOf(angle, env, item);
      turn = want(
        asNumber(v, (x) => radians(x)),
        item,
        angle,
        'give the angle in radians or with deg: 30 deg',
      );
    }
    const ring = ellipse(centre, ra, rb, turn);
    const { pt, num } = itemTexts(words);
    const deg = (turn * 180) / Math.PI;
    const turned = Math.abs(deg) > 1e-9 ? words.t('figure.turned', { deg: num(Math.round(deg * 1e6) / 1e6) }) : '';
    return {
      kind: 'drawn',
      drawn: [figure(item, { kind: 'path', runs: [ring], closed: true })],
      description: labelled(
        item,
        words,
        words.t('figure.ellipse', { centre: pt(centre), a: num(ra), b: num(rb), turned }),
      ),
      shownPoints: ring,
    };
  },

  curve(item, env, ctx) {
    const { words } = ctx;
    const { pt, num } = itemTexts(words);
    const [f] = item.args;
    let runs: Point[][];
    if (item.range) {
      const { name, lo: loExpr, hi: hiExpr } = item.range;
      const lo = want(asNumber(valueOf(loExpr, env, item)), item, loExpr, 'give the range as numbers: t in 0..2*pi');
      const hi = want(asNumber(valueOf(hiExpr, env, item)), item, hiExpr, 'give the range as numbers: t in 0..2*pi');
      if (!(hi > lo))
        problem(
          `"${item.text}": the range ${signedText(lo)}..${signedText(hi)} is empty`,
          'give a range whose end is above its start',
        );
      runs = [];
      let run: Point[] = [];
      for (let i = 0; i < CURVE_SAMPLES; i++) {
        const t = lo + ((hi - lo) * i) / (CURVE_SAMPLES - 1);
        let p: Point | undefined;
        try {
          const v = evaluate(f.node, withVars(env, { [name]: { kind: 'number', value: t } }));
          if (v.kind !== 'vector' || v.items.length !== 2)
            problem(
              `"${item.text}": ${f.text} is ${kindOf(v)}, not a point (x, y)`,
              `give the curve's point as (x, y) in terms of ${name}: (cos(${name}), sin(${name}))`,
            );
          if (v.kind === 'vector' && v.items.every(Number.isFinite)) p = { x: v.items[0], y: v.items[1] };
        } catch (e) {
          if (e instanceof ItemStop) throw e;
          p = undefined;
        }
        if (p) run.push(p);
        else if (run.length) {
          runs.push(run);
          run = [];
        }
      }
      if (run.length) runs.push(run);
    } else {
      const points = want(
        asPoints(valueOf(f, env, item)),
        item,
        f,
        "give a matrix whose rows are the curve's points, or curve(f, t in lo..hi)",
      ).filter(finite);
      runs = points.length ? [points] : [];
      const shape = figure(item, { kind: 'path', runs });
      return {
        kind: 'drawn',
        drawn: [shape],
        description: labelled(
          item,
          words,
          words.t('figure.lineThrough', { n: points.length, points: itemTexts(words).list(points) }),
        ),
        shownPoints: points,
      };
    }
    const all = runs.flat();
    if (all.length === 0)
      return {
        kind: 'drawn',
        drawn: [],
        description: labelled(item, words, words.t('figure.curveNoValue')),
        shownPoints: [],
      };
    const span = Math.max(ctx.bounds.xmax - ctx.bounds.xmin, ctx.bounds.ymax - ctx.bounds.ymin);
    const only = runs.length === 1 ? runs[0] : undefined;
    const closed =
      !!only &&
      only.length > 2 &&
      Math.hypot(only[0].x - only[only.length - 1].x, only[0].y - only[only.length - 1].y) <= 1e-9 * span;
    const xs = all.map((p) => p.x);
    const ys = all.map((p) => p.y);
    const extent = words.t('figure.reaching', {
      xlo: num(Math.min(...xs)),
      xhi: num(Math.max(...xs)),
      ylo: num(Math.min(...ys)),
      yhi: num(Math.max(...ys)),
    });
    const sentence = closed
      ? words.t('figure.closedCurve', { point: pt(only![0]), extent })
      : words.t('figure.curveFromTo', {
          from: pt(all[0]),
          to: pt(all[all.length - 1]),
          extent,
          breaks: runs.length > 1 ? words.t('figure.breaks', { n: runs.length }) : '',
        });
    return {
      kind: 'drawn',
      drawn: [figure(item, { kind: 'path', runs, closed })],
      description: labelled(item, words, sentence),
      shownPoints: all,
    };
  },

  shade(item, env, { words }) {
    const corners = item.args.map((a) =>
      want(asPoint(valueOf(a, env, item)), item, a, 'give each corner as a point (x, y)'),
    );
    if (!corners.every(finite)) return none();
    return {
      kind: 'drawn',
      drawn: [figure(item, { kind: 'shade', points: corners })],
      description: labelled(item, words, words.t('figure.shade', { corners: itemTexts(words).list(corners) })),
      shownPoints: corners,
    };
  },

  cells(item, env, { words }) {
    const [a, b, nx, ny, k] = item.args;
    const from = want(asPoint(valueOf(a, env, item)), item, a, 'give a corner as a point (x, y)');
    const to = want(asPoint(valueOf(b, env, item)), item, b, 'give the opposite corner as a point (x, y)');
    const cols = wholeNumber(item, nx, env, 1, 'give the number of columns as a whole number');
    const rows = wholeNumber(item, ny, env, 1, 'give the number of rows as a whole number');
    if (cols * rows > MAX_CELLS)
      problem(
        `"${item.text}": has ${cols * rows} cells; a figure draws at most ${MAX_CELLS}`,
        'use fewer columns or rows',
      );
    const shaded = k ? wholeNumber(item, k, env, 0, 'give the number of shaded cells as a whole number, 0 or more') : 0;
    const filled = Math.min(shaded, cols * rows);
    const sentence = words.t('figure.cells', {
      columns: words.t('figure.columns', { n: cols }),
      rows: words.t('figure.rows', { n: rows }),
      shaded: k ? words.t('figure.cellsShaded', { n: filled }) : '',
    });
    return {
      kind: 'drawn',
      drawn: [figure(item, { kind: 'cells', from, to, nx: cols, ny: rows, shaded: filled })],
      description: labelled(item, words, sentence),
      spoken: words.t('lines.shaded', { k: filled, n: cols * rows }),
      shownPoints: [from, to],
    };
  },

  grid(item, env, ctx) {
    const { words } = ctx;
    const [m, s] = item.args;
    const matrix = want(asMatrix2(valueOf(m, env, item)), item, m, 'give a 2×2 matrix, such as [[2, 1], [0, 1]]');
    let spacing = ctx.gridStep;
    if (s) {
      spacing = want(asNumber(valueOf(s, env, item)), item, s, 'give the spacing of the lines as a number');
      if (!(spacing > 0))
        problem(
          `"${item.text}": the spacing ${s.text} is ${signedText(spacing)}; it must be above 0`,
          'give a spacing above 0, such as 1',
        );
    }
    if (!matrix.flat().every(Number.isFinite)) return none();
    const [[p, q], [r, t]] = matrix;
    const biggest = Math.max(Math.abs(p), Math.abs(q), Math.abs(r), Math.abs(t));
    const flat = Math.abs(p * t - q * r) <= 1e-12 * biggest * biggest;
    const lattice = latticeLines(matrix, spacing, ctx.bounds);
    const { pt } = itemTexts(words);
    const i = { x: p, y: r };
    const j = { x: q, y: t };
    const sentence = words.t(flat ? 'figure.gridFlat' : 'figure.grid', {
      e1: pt({ x: 1, y: 0 }),
      e2: pt({ x: 0, y: 1 }),
      i: pt(i),
      j: pt(j),
    });
    const shown: Point[] = [];
    if (!flat) {
      // The images of the unit square's corners, as far as 60 grid steps out.
      for (const [u, v] of [
        [1, 0],
        [0, 1],
        [1, 1],
      ]) {
        const w = { x: (p * u + q * v) * spacing, y: (r * u + t * v) * spacing };
        if (Math.abs(w.x) <= 60 * spacing && Math.abs(w.y) <= 60 * spacing) shown.push(w);
      }
    }
    return {
      kind: 'drawn',
      drawn: [figure(item, { kind: 'grid-image', lines: lattice.lines, axes: lattice.axes }, true)],
      description: labelled(item, words, sentence),
      shownPoints: shown,
    };
  },

  path(item, env, { words }) {
    const points = pathPoints(item, env);
    const sentence = describePath(points, words, itemTexts(words).pt);
    return {
      kind: 'drawn',
      drawn: [
        figure(item, { kind: 'path', runs: points.length ? [points] : [] }, true),
        { item: { id: idOf(item, '-dots'), kind: 'figure', shape: { kind: 'scatter', points } }, waits: true },
      ],
      description: labelled(item, words, sentence),
      shownPoints: points,
    };
  },
};

/** An angle in radians: a plain number, or a quantity in an angle unit. */
function radians(v: Value): number | undefined {
  if (v.kind === 'number') return v.value;
  if (v.kind !== 'quantity') return undefined;
  try {
    return convert(v, parseUnitText('rad')).value;
  } catch {
    return undefined;
  }
}

/** Evaluates one plane item at the explore's values. */
export function evaluatePlaneItem(item: ShowItem, env: Env, ctx: PlaneItemContext): ShowOutcome {
  try {
    return evaluateItem(item, env, ctx);
  } catch (e) {
    if (e instanceof ItemStop) return e.outcome;
    throw e;
  }
}

function evaluateItem(item: ShowItem, env: Env, ctx: PlaneItemContext): ShowOutcome {
  const { words } = ctx;
  const at = ctx.at ?? '';
  const { pt } = itemTexts(words);
  const build = BUILDERS[item.kind];
  if (build) return build(item, env, ctx);
  const p = (expr: ItemExpr, role = `"${expr.text}"`, fix = BASIC_FIX) =>
    basicPoint(valueOf(expr, env, item), role, fix, at);
  const own = labelOf(item);
  const id = idOf(item);
  const drawn = (scene: SceneItem, description: string, shownPoints: Point[]): ShowOutcome => ({
    kind: 'drawn',
    drawn: [{ item: scene }],
    description,
    shownPoints,
  });
  const name = own.label;
  switch (item.kind) {
    case 'arrow': {
      const v = p(item.args[0]);
      const from = item.from ? p(item.from, `the start "${item.from.text}"`, START_FIX) : undefined;
      const tip = from ? { x: from.x + v.x, y: from.y + v.y } : v;
      const label = name ?? item.args[0].text;
      const description = from
        ? words.t('print.sceneVectorFrom', { label, at: pt(v), from: pt(from) })
        : words.t('print.sceneVector', { label, at: pt(v) });
      return drawn({ id, kind: 'vector', to: tip, ...(from ? { from } : {}), ...own }, description, [
        tip,
        from ?? { x: 0, y: 0 },
      ]);
    }
    case 'point': {
      const q = p(item.args[0]);
      const description = name
        ? words.t('print.scenePoint', { label: name, at: pt(q) })
        : words.t('print.scenePointAt', { at: pt(q) });
      return drawn({ id, kind: 'point', at: q, ...own }, description, [q]);
    }
    case 'segment': {
      const a = p(item.args[0]);
      const b = p(item.args[1]);
      return drawn(
        { id, kind: 'segment', from: a, to: b, ...own },
        words.t('print.sceneSegment', { from: pt(a), to: pt(b) }),
        [a, b],
      );
    }
    case 'polygon': {
      const points = item.args.map((a) => p(a));
      return drawn(
        { id, kind: 'polygon', points, ...own },
        words.t('print.scenePolygon', { points: words.list(points.map(pt)) }),
        points,
      );
    }
    case 'parallelogram': {
      const a = p(item.args[0]);
      const b = p(item.args[1]);
      const origin = item.from ? p(item.from, `the start "${item.from.text}"`, START_FIX) : { x: 0, y: 0 };
      return drawn(
        { id, kind: 'parallelogram', a, b, origin, ...own },
        words.t('print.sceneParallelogram', { a: pt(a), b: pt(b) }),
        parallelogramCorners(a, b, origin),
      );
    }
    default:
      return problem(`${item.kind}(...) is drawn on a plot, not on a plane`, `use a plot view for ${item.kind}(...)`);
  }
}
