// The show items of a function plot: extra curves of x, points, segments and residuals, paths,
// areas under curves, bars, Riemann sums and markers. Items are built at the explore's values
// into pieces (values read in the axes' units), then assembled into what the plot draws: curves,
// shaded regions, bars, segments, points, the legend and a sentence for each.
import type { Words } from '../../i18n/words';
import { integrate } from '../math/integrate';
import { itemTex, type ShowItem, type ShowProblem } from './show-parse';
import { sample, sampleForPlot, type CurveFn } from './curves';
import { describeCurve } from './describe-curve';
import type { CurveFunction } from './explore-env';
import { collectLegend, type LegendEntry } from './legend';
import { signedText, type Point } from './numbers';
import type { PlotBar, PlotCurve, PlotItem } from './plot';
import {
  classify,
  describePath,
  describePoints,
  ItemStop,
  itemTexts,
  legendOf,
  pathPoints,
  pointsOf,
  POINTS_FIX_ONE,
  problem,
  segmentPairs,
  valueOf,
  want,
} from './show-values';
import { asNumber, asNumbers, asPoint, type KindResult } from './value-kinds';
import type { Value } from '../expr';

/** The most rectangles a Riemann sum adds up. */
export const MAX_RECTANGLES = 100000;
/** The most bars a Riemann sum draws; neighbours are merged beyond it. */
export const MAX_RIEMANN_BARS = 1000;

/** One built show item of a plot. */
export type PlotPiece = { readonly id: string; readonly index: number } & (
  | {
      readonly kind: 'curve';
      readonly fn: CurveFn;
      readonly series: number;
      readonly label: string;
      readonly tex: string;
      readonly text: string;
    }
  | { readonly kind: 'marker'; readonly param: string; readonly fn: CurveFn; readonly on: string }
  | {
      readonly kind: 'points';
      readonly points: readonly Point[];
      readonly classes?: readonly number[];
      readonly centres?: readonly Point[];
      readonly legend: readonly LegendEntry[];
      readonly sentence: string;
      readonly spoken?: string;
    }
  | {
      readonly kind: 'segments';
      readonly pairs: readonly (readonly [Point, Point])[];
      readonly dashed: boolean;
      readonly sentence: string;
    }
  | {
      readonly kind: 'area';
      readonly a: number;
      readonly b: number;
      readonly upper: CurveFn;
      readonly lower?: CurveFn;
      readonly value?: number;
      readonly label: string;
      readonly tex?: string;
      readonly sentence: string;
    }
  | {
      readonly kind: 'bars';
      readonly bars: readonly PlotBar[];
      readonly label?: string;
      readonly total?: number;
      readonly sentence: string;
    }
);

/** What plot items are built with: the curve function at the values, the words, the y axis's name. */
export interface PlotShowContext {
  readonly cf: CurveFunction;
  readonly words: Words;
  readonly yName: string;
}

/** An item that could not be built, with its place in the list. */
export interface PlotItemProblem {
  readonly index: number;
  readonly text: string;
  readonly problem: ShowProblem;
}

/** A value's numbers in an axis's unit: a vector's items, a list read item by item. */
function axisList(v: Value, read: (v: Value) => number | undefined): KindResult<number[]> {
  if (v.kind !== 'list') return asNumbers(v, true);
  const out: number[] = [];
  for (const item of v.items) {
    const got = asNumber(item, read);
    if (!got.ok) return { ok: false, reason: `has an item that ${got.reason}` };
    out.push(got.value);
  }
  return { ok: true, value: out };
}

/** Builds each plot item at the curve function's values; items that fail give problems instead. */
export function buildPlotPieces(
  items: readonly ShowItem[],
  ctx: PlotShowContext,
): { pieces: PlotPiece[]; problems: PlotItemProblem[] } {
  const pieces: PlotPiece[] = [];
  const problems: PlotItemProblem[] = [];
  let slot = ctx.cf.firstSlot;
  const curveIds = new Map<string, string>();
  for (const item of items)
    if (item.kind === 'line') curveIds.set(item.args[0].text.replace(/\s+/gu, ''), `show-${item.index}`);
  for (const item of items) {
    try {
      const piece = buildPiece(item, ctx, item.kind === 'line' ? slot : 0, curveIds);
      if (piece) pieces.push(piece);
      if (item.kind === 'line') slot++;
    } catch (e) {
      if (!(e instanceof ItemStop)) throw e;
      if (item.kind === 'line') slot++;
      if (e.outcome.kind === 'problem')
        problems.push({ index: item.index, text: item.text, problem: e.outcome.problem });
    }
  }
  return { pieces, problems };
}

function buildPiece(
  item: ShowItem,
  ctx: PlotShowContext,
  slot: number,
  curveIds: ReadonlyMap<string, string>,
): PlotPiece | undefined {
  const { cf, words } = ctx;
  const env = cf.env;
  const id = `show-${item.index}`;
  const sep = words.decimalComma ? '; ' : ', ';
  const pt = (p: Point) => `(${cf.xText(p.x)}${sep}${cf.yText(p.y)})`;
  const { list } = itemTexts(words, pt);
  const num = (x: number) => words.number(signedText(Number(x.toPrecision(6))));
  const labelled = (sentence: string) => (item.label ? `${item.label.text}: ${sentence}` : sentence);
  const xOf = (i: number, fix: string) =>
    want(asNumber(valueOf(item.args[i], env, item), cf.xNum), item, item.args[i], fix);
  const curveOf = (i: number): { fn: CurveFn; text: string } =>
    item.args[i] ? { fn: cf.fn(item.args[i].node), text: item.args[i].text } : { fn: cf.fn(), text: ctx.yName };
  const lists = (v: Value, axis: 'x' | 'y') => axisList(v, axis === 'x' ? cf.xNum : cf.yNum);

  switch (item.kind) {
    case 'line':
      return {
        kind: 'curve',
        id,
        index: item.index,
        fn: cf.fn(item.args[0].node),
        series: slot,
        label: item.label?.text ?? item.text,
        tex: item.label?.tex ?? itemTex(item.args[0].node, env),
        text: item.args[0].text,
      };
    case 'marker': {
      const ride = item.args[1] ? curveIds.get(item.args[1].text.replace(/\s+/gu, '')) : undefined;
      if (!/^[\p{L}_][\p{L}\p{N}_]*$/u.test(item.args[0].text))
        problem(`"${item.text}": needs a parameter's name`, 'write marker(a), a a slider parameter');
      return { kind: 'marker', id, index: item.index, param: item.args[0].text, fn: curveOf(1).fn, on: ride ?? 'main' };
    }
    case 'point':
    case 'points': {
      const points =
        item.kind === 'point'
          ? [want(asPoint(valueOf(item.args[0], env, item)), item, item.args[0], 'give the point as (x, y)')]
          : pointsOf(
              item,
              env,
              {
                one: item.args.length === 1 ? POINTS_FIX_ONE : 'give a matrix whose rows are points',
                xs: 'give the xs as a list or vector of numbers',
                ys: 'give the ys as a list or vector of numbers',
              },
              lists,
            );
      const matrixFirst = item.kind === 'points' && valueOf(item.args[0], env, item).kind === 'matrix';
      const classArg = item.kind === 'point' ? undefined : matrixFirst ? item.args[1] : item.args[2];
      const { classes, names, centres } = classify(item, env, points, classArg, words);
      const described = describePoints(points, classes, names, words, pt);
      return {
        kind: 'points',
        id,
        index: item.index,
        points,
        ...(classes ? { classes } : {}),
        ...(centres ? { centres } : {}),
        legend: legendOf(classes, names, words),
        sentence: labelled(described.sentence),
        ...(described.spoken ? { spoken: described.spoken } : {}),
      };
    }
    case 'segment':
    case 'segments': {
      const pairs =
        item.kind === 'segment'
          ? [
              [
                want(asPoint(valueOf(item.args[0], env, item)), item, item.args[0], 'give the start as (x, y)'),
                want(asPoint(valueOf(item.args[1], env, item)), item, item.args[1], 'give the end as (x, y)'),
              ] as [Point, Point],
            ]
          : segmentPairs(item, env);
      const parts = pairs.map(([a, b]) => words.t('figure.segmentFromTo', { from: pt(a), to: pt(b) }));
      return {
        kind: 'segments',
        id,
        index: item.index,
        pairs,
        dashed: false,
        sentence: labelled(`${words.t('figure.segments', { n: pairs.length })}: ${words.list(parts)}`),
      };
    }
    case 'residuals': {
      const xs = want(lists(valueOf(item.args[0], env, item), 'x'), item, item.args[0], 'give the xs as a list');
      const ys = want(lists(valueOf(item.args[1], env, item), 'y'), item, item.args[1], 'give the ys as a list');
      if (xs.length !== ys.length)
        problem(`"${item.text}": has ${xs.length} xs and ${ys.length} ys`, 'give one y for each x');
      const curve = curveOf(2);
      const pairs: [Point, Point][] = [];
      const parts: string[] = [];
      xs.forEach((x, i) => {
        const y = curve.fn(x);
        if (y === undefined || y === null) return;
        pairs.push([
          { x, y: ys[i] },
          { x, y },
        ]);
        parts.push(words.t('curve.at', { y: cf.yText(ys[i] - y), x: cf.xText(x) }));
      });
      const head = words.t('figure.residuals', { n: pairs.length, curve: curve.text });
      return {
        kind: 'segments',
        id,
        index: item.index,
        pairs,
        dashed: true,
        sentence: labelled(parts.length ? `${head}: ${words.list(parts)}` : head),
      };
    }
    case 'path': {
      const points = pathPoints(item, env, lists);
      const pairs: [Point, Point][] =
        points.length === 1 ? [[points[0], points[0]]] : points.slice(1).map((p, i) => [points[i], p]);
      const sentence = describePath(points, words, pt);
      return { kind: 'segments', id, index: item.index, pairs, dashed: false, sentence: labelled(sentence) };
    }
    case 'area': {
      const a = xOf(0, 'give the lower bound as a number on the x axis');
      const b = xOf(1, 'give the upper bound as a number on the x axis');
      const upper = curveOf(2);
      const lower = item.args[3] ? curveOf(3) : undefined;
      const f = upper.fn;
      const g = lower?.fn;
      const value = integrate(
        (x) => {
          const top = f(x);
          const bottom = g ? g(x) : 0;
          return top === undefined || top === null || bottom === undefined || bottom === null
            ? undefined
            : top - bottom;
        },
        a,
        b,
        { panels: 64, maxDepth: 18, maxEvaluations: 60000, tolerance: 1e-10 },
      );
      const unit = [cf.yUnit?.toString(), cf.xUnit?.toString()].filter(Boolean).join('·');
      const valueText = value === undefined ? words.t('explore.noValue') : `${num(value)}${unit ? ` ${unit}` : ''}`;
      let sentence = lower
        ? words.t('figure.areaBetween', { upper: upper.text, lower: lower.text, a: cf.xText(a), b: cf.xText(b) })
        : words.t('figure.areaUnder', { curve: upper.text, a: cf.xText(a), b: cf.xText(b) });
      if (!lower) {
        const dips = Array.from({ length: 65 }, (_, i) => f(a + ((b - a) * i) / 64)).some(
          (y) => typeof y === 'number' && y < 0,
        );
        if (dips) sentence += words.t('figure.areaNegative');
      }
      const name = item.label?.text ?? words.t('figure.area');
      const x = cf.xName;
      const bound = (i: number) => itemTex(item.args[i].node, env);
      const integrand = lower
        ? `\\left(${itemTex(item.args[2].node, env)} - ${itemTex(item.args[3].node, env)}\\right)`
        : item.args[2]
          ? itemTex(item.args[2].node, env)
          : cf.yTex || 'y';
      return {
        kind: 'area',
        id,
        index: item.index,
        a,
        b,
        upper: f,
        ...(g ? { lower: g } : {}),
        ...(value !== undefined ? { value } : {}),
        label: `${name} = ${valueText}`,
        tex: `\\int_{${bound(0)}}^{${bound(1)}} ${integrand}\\,d${x} = ${valueText}`,
        sentence: words.t('figure.areaShaded', { sentence, value: valueText }),
      };
    }
    case 'bars': {
      const xs = want(lists(valueOf(item.args[0], env, item), 'x'), item, item.args[0], 'give the centres as a list');
      const ys = want(lists(valueOf(item.args[1], env, item), 'y'), item, item.args[1], 'give the heights as a list');
      if (xs.length !== ys.length)
        problem(`"${item.text}": has ${xs.length} centres and ${ys.length} heights`, 'give one height for each centre');
      let width: number;
      if (item.args[2]) {
        width = xOf(2, 'give the width as a number above 0');
        if (!(width > 0))
          problem(
            `"${item.text}": the width ${item.args[2].text} is ${signedText(width)}; it must be above 0`,
            'give a width above 0',
          );
      } else {
        const distinct = [...new Set(xs)].sort((p, q) => p - q);
        const gaps = distinct.slice(1).map((x, i) => x - distinct[i]);
        width = gaps.length ? 0.8 * Math.min(...gaps) : (cf.hi - cf.lo) / 20;
      }
      const bars = xs.map((x, i) => ({ x0: x - width / 2, x1: x + width / 2, y: ys[i] }));
      const parts = xs.map((x, i) => words.t('curve.at', { y: cf.yText(ys[i]), x: cf.xText(x) }));
      return {
        kind: 'bars',
        id,
        index: item.index,
        bars,
        ...(item.label ? { label: item.label.text } : {}),
        sentence: labelled(words.t('figure.bars', { n: bars.length, list: words.list(parts) })),
      };
    }
    case 'riemann': {
      const a = xOf(0, 'give the lower bound as a number on the x axis');
      const b = xOf(1, 'give the upper bound as a number on the x axis');
      const raw = want(
        asNumber(valueOf(item.args[2], env, item)),
        item,
        item.args[2],
        'give the number of rectangles as a whole number',
      );
      const n = Math.round(raw);
      if (n < 1)
        problem(
          `"${item.text}": ${item.args[2].text} is ${signedText(raw)}; it must be a whole number of at least 1`,
          'give the number of rectangles as a whole number',
        );
      if (n > MAX_RECTANGLES)
        problem(
          `"${item.text}": the number of rectangles ${item.args[2].text} is ${n}; riemann sums at most ${MAX_RECTANGLES}`,
          `keep ${item.args[2].text} at ${MAX_RECTANGLES} or less`,
        );
      const side = item.side ?? 'left';
      const curve = curveOf(4);
      const sum = riemannSum(curve.fn, a, b, n, side);
      const key = { left: 'figure.leftSum', right: 'figure.rightSum', mid: 'figure.midSum' }[side];
      const rectangles = {
        left: 'figure.leftRectangles',
        right: 'figure.rightRectangles',
        mid: 'figure.midRectangles',
      }[side];
      const totalText = sum.total === undefined ? words.t('explore.noValue') : num(sum.total);
      const label = `${item.label?.text ?? words.t(key)} = ${totalText}`;
      const sentence = words.t('figure.riemann', {
        rectangles: words.t(rectangles, { n }),
        curve: curve.text,
        a: cf.xText(a),
        b: cf.xText(b),
      });
      return {
        kind: 'bars',
        id,
        index: item.index,
        bars: sum.bars,
        label,
        ...(sum.total !== undefined ? { total: sum.total } : {}),
        sentence: `${label}: ${sentence}`,
      };
    }
    default:
      return problem(`${item.kind}(...) is drawn on a plane, not on a plot`, 'use a plane view for it');
  }
}

/** A Riemann sum of n rectangles and the bars that draw it (at most 1000, neighbours merged by area). */
export function riemannSum(
  f: CurveFn,
  a: number,
  b: number,
  n: number,
  side: 'left' | 'right' | 'mid',
): { total?: number; bars: PlotBar[] } {
  const w = (b - a) / n;
  const offset = side === 'left' ? 0 : side === 'right' ? 1 : 0.5;
  const per = Math.ceil(n / MAX_RIEMANN_BARS);
  const bars: PlotBar[] = [];
  let total: number | undefined = 0;
  for (let start = 0; start < n; start += per) {
    const end = Math.min(n, start + per);
    let area = 0;
    let width = 0;
    for (let i = start; i < end; i++) {
      const h = f(a + (i + offset) * w);
      if (typeof h !== 'number' || !Number.isFinite(h)) {
        total = undefined;
        continue;
      }
      area += h * w;
      width += w;
      if (total !== undefined) total += h * w;
    }
    if (width > 0) bars.push({ x0: a + start * w, x1: a + end * w, y: area / width });
  }
  return { ...(total !== undefined ? { total } : {}), bars };
}

/** What a plot draws of its show items. */
export interface PlotShowScene {
  readonly curves: PlotCurve[];
  readonly items: PlotItem[];
  readonly legend: LegendEntry[];
  /** One sentence per item, in list order, each starting with a capital and ending with a full stop. */
  readonly sentences: string[];
  readonly spoken: string[];
}

const sentenceOf = (s: string) => (s ? `${s[0].toLocaleUpperCase()}${s.slice(1)}${/[.!?]$/u.test(s) ? '' : '.'}` : s);
const clamp = (y: number, r: { lo: number; hi: number }) => Math.min(r.hi, Math.max(r.lo, y));
const valueAt = (f: CurveFn, x: number) => {
  const y = f(x);
  return typeof y === 'number' && Number.isFinite(y) ? y : undefined;
};

/** Assembles built pieces into the plot's curves, items, legend and sentences for a y range. */
export function assemblePlotScene(
  pieces: readonly PlotPiece[],
  ctx: PlotShowContext,
  yRange: { readonly lo: number; readonly hi: number },
): PlotShowScene {
  const { cf, words } = ctx;
  const curves: PlotCurve[] = [];
  const items: PlotItem[] = [];
  const legend: LegendEntry[] = [];
  const sentences: string[] = [];
  const spoken: string[] = [];
  for (const piece of pieces) {
    switch (piece.kind) {
      case 'curve': {
        const runs = sampleForPlot(piece.fn, cf.lo, cf.hi, yRange);
        curves.push({ id: piece.id, series: piece.series, segments: runs, label: piece.label, tex: piece.tex });
        const shape = describeCurve(runs, { x: cf.xText, y: cf.yText }, yRange, words);
        sentences.push(sentenceOf(words.t('curve.of', { name: piece.label, shape })));
        break;
      }
      case 'area': {
        const top = sample(piece.upper, piece.a, piece.b).flat();
        const bottom = piece.lower
          ? sample(piece.lower, piece.a, piece.b).flat().reverse()
          : [
              { x: piece.b, y: 0 },
              { x: piece.a, y: 0 },
            ];
        const mid = (piece.a + piece.b) / 2;
        const yTop = valueAt(piece.upper, mid);
        const yBottom = piece.lower ? valueAt(piece.lower, mid) : 0;
        const at =
          yTop !== undefined && yBottom !== undefined ? { x: mid, y: clamp((yTop + yBottom) / 2, yRange) } : undefined;
        items.push({
          kind: 'region',
          id: piece.id,
          outline: [...top, ...bottom],
          series: 0,
          ...(piece.lower ? {} : { axis: true }),
          label: piece.label,
          ...(at ? { at } : {}),
        });
        sentences.push(sentenceOf(piece.sentence));
        break;
      }
      case 'bars': {
        const left = Math.min(...piece.bars.map((b) => b.x0));
        const right = Math.max(...piece.bars.map((b) => b.x1));
        const top = Math.max(0, ...piece.bars.map((b) => b.y));
        items.push({
          kind: 'bars',
          id: piece.id,
          bars: piece.bars,
          series: 0,
          ...(piece.label ? { label: piece.label, at: { x: (left + right) / 2, y: clamp(top, yRange) } } : {}),
        });
        sentences.push(sentenceOf(piece.sentence));
        break;
      }
      case 'segments':
        items.push({ kind: 'segments', id: piece.id, pairs: piece.pairs, ...(piece.dashed ? { dashed: true } : {}) });
        sentences.push(sentenceOf(piece.sentence));
        break;
      case 'points':
        items.push({
          kind: 'points',
          id: piece.id,
          points: piece.points,
          ...(piece.classes ? { classes: piece.classes } : {}),
          ...(piece.centres ? { centres: piece.centres } : {}),
        });
        legend.push(...piece.legend);
        sentences.push(sentenceOf(piece.sentence));
        if (piece.spoken) spoken.push(piece.spoken);
        break;
      case 'marker':
        break;
    }
  }
  return { curves, items, legend: collectLegend(legend), sentences, spoken };
}

/**
 * The y values the pieces reach over [lo, hi], for fitting the plot's y range: `sampled` from
 * curves (where a spike may be left out as an outlier) and `kept`, the single values drawn as
 * marks, bar tops and segment ends, which stay in view.
 */
export function pieceYValues(
  pieces: readonly PlotPiece[],
  lo: number,
  hi: number,
): { readonly sampled: number[]; readonly kept: number[] } {
  const sampled: number[] = [];
  const kept: number[] = [];
  const inside = (p: Point) => p.x >= lo && p.x <= hi && Number.isFinite(p.y);
  for (const piece of pieces) {
    switch (piece.kind) {
      case 'curve':
        for (const run of sample(piece.fn, lo, hi)) for (const p of run) sampled.push(p.y);
        break;
      case 'points':
        for (const p of piece.points) if (inside(p)) kept.push(p.y);
        break;
      case 'segments':
        for (const pair of piece.pairs) for (const p of pair) if (inside(p)) kept.push(p.y);
        break;
      case 'area':
        kept.push(0);
        for (const f of [piece.upper, piece.lower])
          if (f) for (const run of sample(f, piece.a, piece.b)) for (const p of run) sampled.push(p.y);
        break;
      case 'bars':
        kept.push(0, ...piece.bars.map((b) => b.y));
        break;
      case 'marker':
        break;
    }
  }
  return { sampled, kept };
}
