// Reading the values of a show item's arguments, shared by the plane and the plot: each reader
// gives the value in the form the figure needs, or stops the item with a problem the author reads
// ("item": argument reason) or with nothing to draw when a value has no real value.
import type { Words } from '../../i18n/words';
import { evaluate, ExprError, ExprUndefined, kindWord, type Env, type Value } from '../expr';
import { nearestIndex } from './geometry';
import type { LegendEntry } from './legend';
import { pointText, signedText, type Point } from './numbers';
import type { ItemExpr, ShowItem, ShowProblem } from './show-parse';
import { asClasses, asNumber, asNumbers, asPoint, asPoints, type KindResult } from './value-kinds';

/** Why an item stopped: a problem, or nothing to draw. */
export type ItemStopReason = { readonly kind: 'problem'; readonly problem: ShowProblem } | { readonly kind: 'none' };

/** The most points a description lists before "and n more". */
export const LISTED_POINTS = 24;
/** The most classes a figure tells apart. */
export const MAX_CLASSES = 6;
/** Stops an evaluation: with a problem, or with nothing to draw. */
export class ItemStop extends Error {
  constructor(readonly outcome: ItemStopReason) {
    super('stop');
  }
}
/** Stops an item that has nothing to draw. */
export const none = (): never => {
  throw new ItemStop({ kind: 'none' });
};
/** Stops an item with a problem and its fix. */
export const problem = (message: string, fix: string): never => {
  throw new ItemStop({ kind: 'problem', problem: { message, fix } });
};

/** A value's kind as a refusal names it. */
export function kindOf(v: Value): string {
  return v.kind === 'vector' ? `a vector with ${v.items.length} components` : kindWord(v);
}

/** The value of an item's expression; nothing to draw when it has no real value. */
export function valueOf(expr: ItemExpr, env: Env, item: ShowItem): Value {
  try {
    return evaluate(expr.node, env);
  } catch (e) {
    if (e instanceof ExprUndefined) return none();
    if (e instanceof ExprError)
      return problem(`"${item.text}": ${expr.text} ${e.message}`, e.fix ?? 'correct the expression');
    throw e;
  }
}

/** A wanted kind, or the refusal "item: argument reason" with its fix. */
export function want<T>(got: KindResult<T>, item: ShowItem, expr: ItemExpr, fix: string): T {
  if (!got.ok) {
    if (got.reason === 'has no real value' || got.reason === 'has an item that has no real value') return none();
    return problem(`"${item.text}": ${expr.text} ${got.reason}`, fix);
  }
  return got.value;
}

/** A whole number of at least `min`, or the refusal. */
export function wholeNumber(item: ShowItem, expr: ItemExpr, env: Env, min: number, fix: string): number {
  const n = want(asNumber(valueOf(expr, env, item)), item, expr, fix);
  if (!Number.isInteger(n) || n < min) {
    problem(`"${item.text}": ${expr.text} is ${signedText(n)}; it must be a whole number of at least ${min}`, fix);
  }
  return n;
}

/** The number, point and point-list texts of descriptions; `point` writes a point (default: "(x, y)"). */
export function itemTexts(words: Words, point?: (p: Point) => string) {
  const num = (x: number) => words.number(signedText(x));
  const pt = point ?? ((p: Point) => pointText(p, words));
  const list = (points: readonly Point[]) => {
    const shown = points.slice(0, LISTED_POINTS).map(pt);
    if (points.length <= LISTED_POINTS) return words.list(shown);
    return `${shown.join(', ')}, ${words.t('figure.more', { n: points.length - LISTED_POINTS })}`;
  };
  return { num, pt, list };
}

/** Classes of points from a class argument or from the nearest centres, with the legend they make. */
export function classify(
  item: ShowItem,
  env: Env,
  points: readonly Point[],
  classArg: ItemExpr | undefined,
  words: Words,
): { classes?: number[]; names: string[]; centres?: Point[]; handleSeries?: Map<string, number> } {
  if (item.nearest) {
    if (item.nearest.length > MAX_CLASSES)
      problem(
        `nearest(...) has ${item.nearest.length} centres; a figure tells at most ${MAX_CLASSES} apart`,
        `use at most ${MAX_CLASSES} centres`,
      );
    const centres = item.nearest.map((c) =>
      want(asPoint(valueOf(c, env, item)), item, c, `give each centre as a point (x, y): ${c.text}`),
    );
    const handleSeries = new Map<string, number>();
    item.nearest.forEach((c, k) => {
      if (/^[\p{L}_][\p{L}\p{N}_]*$/u.test(c.text.trim())) handleSeries.set(c.text.trim(), k);
    });
    const names = item.nearest.map((c) => words.t('figure.nearestTo', { name: c.text }));
    return { classes: points.map((p) => nearestIndex(p, centres)), names, centres, handleSeries };
  }
  if (!classArg) return { names: [] };
  const got = want(
    asClasses(valueOf(classArg, env, item), points.length),
    item,
    classArg,
    'give one class per point: whole numbers from 0 to 5, or words',
  );
  const names = item.classNames ?? got.names ?? [];
  return { classes: got.classes, names: names.slice() };
}

/** The name of class k: its given name, or "class k". */
/** The name of class k. */
const className = (names: readonly string[], k: number, words: Words) => names[k] ?? words.t('figure.class', { k });

/** "n points (counts per class): the points", and the spoken counts per class. */
export function describePoints(
  points: readonly Point[],
  classes: readonly number[] | undefined,
  names: readonly string[],
  words: Words,
  point?: (p: Point) => string,
): { sentence: string; spoken?: string } {
  const { list } = itemTexts(words, point);
  let sentence = words.t('figure.points', { n: points.length });
  let spoken: string | undefined;
  if (classes) {
    const counts = new Map<number, number>();
    for (const c of classes) counts.set(c, (counts.get(c) ?? 0) + 1);
    const order = [...counts.keys()].sort((a, b) => a - b);
    const parts = order.map((k) =>
      words.t('figure.classCount', { n: counts.get(k)!, name: className(names, k, words), marks: markWord(k, words) }),
    );
    sentence += ` (${words.list(parts)})`;
    spoken = order
      .map((k) => words.t('figure.spokenClass', { name: className(names, k, words), n: counts.get(k)! }))
      .join('; ');
  }
  return { sentence: `${sentence}: ${list(points)}`, ...(spoken ? { spoken } : {}) };
}

const MARK_KEYS = [
  'figure.circles',
  'figure.triangles',
  'figure.squares',
  'figure.diamonds',
  'figure.crosses',
  'figure.downTriangles',
];
const markWord = (k: number, words: Words) => words.t(MARK_KEYS[k % MARK_KEYS.length]);

/** The legend of a classed figure: one entry per class present or named. */
export function legendOf(
  classes: readonly number[] | undefined,
  names: readonly string[],
  words: Words,
): LegendEntry[] {
  if (!classes) return [];
  const present = new Set(classes);
  names.forEach((_, k) => present.add(k));
  return [...present].sort((a, b) => a - b).map((k) => ({ cls: k, text: className(names, k, words) }));
}

/** The fix for points given as one argument of the wrong kind. */
export const POINTS_FIX_ONE =
  'give a matrix whose rows are points, such as [[1, 2], [3, 1]], or two lists: points(xs, ys)';

/** The points of points(...) and path(...): a matrix (or one point) alone, or two lists xs and ys. */
export function pointsOf(
  item: ShowItem,
  env: Env,
  fixes: { one: string; xs: string; ys: string },
  lists: (v: Value, axis: 'x' | 'y') => KindResult<number[]> = (v) => asNumbers(v),
): Point[] {
  const [a, b] = item.args;
  const first = valueOf(a, env, item);
  if (b && first.kind !== 'matrix') {
    const xs = want(lists(first, 'x'), item, a, fixes.xs);
    const ys = want(lists(valueOf(b, env, item), 'y'), item, b, fixes.ys);
    if (xs.length !== ys.length)
      problem(`"${item.text}": has ${xs.length} xs and ${ys.length} ys`, 'give one y for each x');
    return xs.map((x, i) => ({ x, y: ys[i] }));
  }
  return want(asPoints(first, true), item, a, fixes.one);
}

/** Whether both coordinates are finite. */
export const finite = (p: Point) => Number.isFinite(p.x) && Number.isFinite(p.y);

/** The pairs of segments(...): starts and ends as points or matrices, or four lists. */
export function segmentPairs(item: ShowItem, env: Env): [Point, Point][] {
  const { args } = item;
  if (args.length === 4) {
    const fix = 'give each of x1, y1, x2, y2 as a list of numbers, or one number for all';
    const lists = args.map((a) => want(asNumbers(valueOf(a, env, item), true), item, a, fix));
    const n = Math.max(...lists.map((l) => l.length));
    lists.forEach((l, i) => {
      if (l.length !== 1 && l.length !== n)
        problem(
          `"${item.text}": ${args[i].text} has ${l.length} items where the others have ${n}`,
          'give every list the same length (a single number stands for all)',
        );
    });
    const at = (l: number[], i: number) => (l.length === 1 ? l[0] : l[i]);
    return Array.from({ length: n }, (_, i) => [
      { x: at(lists[0], i), y: at(lists[1], i) },
      { x: at(lists[2], i), y: at(lists[3], i) },
    ]);
  }
  if (args.length !== 2)
    problem(`"${item.text}": has ${args.length} arguments`, 'write segments(P, Q) or segments(x1, y1, x2, y2)');
  const starts = want(
    asPoints(valueOf(args[0], env, item), true),
    item,
    args[0],
    'give the starts as a point or a matrix whose rows are points',
  );
  const ends = want(
    asPoints(valueOf(args[1], env, item), true),
    item,
    args[1],
    'give the ends as a matrix whose rows are points',
  );
  if (starts.length !== 1 && starts.length !== ends.length)
    problem(
      `"${item.text}": has ${starts.length} starts and ${ends.length} ends`,
      'give as many ends as starts, or a single start',
    );
  return ends.map((e, i) => [starts.length === 1 ? starts[0] : starts[i], e]);
}

/** The points of path(...) in order, those without a value left out. */
export function pathPoints(
  item: ShowItem,
  env: Env,
  lists?: (v: Value, axis: 'x' | 'y') => KindResult<number[]>,
): Point[] {
  const fix =
    'give the points in order: a matrix whose rows are points, path(iterates(x)), or two lists, path(iterates(w), iterates(L))';
  return pointsOf(item, env, { one: fix, xs: fix, ys: fix }, lists).filter(finite);
}

/** A path in words: empty, standing still, or its steps from its first point to its last. */
export function describePath(points: readonly Point[], words: Words, pt: (p: Point) => string): string {
  if (points.length === 0) return words.t('figure.pathEmpty');
  if (points.every((p) => p.x === points[0].x && p.y === points[0].y))
    return words.t('figure.pathStays', { point: pt(points[0]) });
  return words.t('figure.path', { n: points.length - 1, from: pt(points[0]), to: pt(points[points.length - 1]) });
}
