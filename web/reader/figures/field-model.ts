// A scalar field of an explore's plane, read once: f compiled in the explore's scope with its two
// axis variables, the levels asked for, and the draggable point when both axes are sliders. At any
// parameter state it samples f, picks levels (steady ones over the parameters' extremes when
// given, so the curves do not jump as a slider moves), traces them and finds where each is
// labelled; a point where f throws or has no value is a hole, never a failure. The author checks
// and the spoken description live here too.
import type { Words } from '../../i18n/words';
import {
  check,
  drawEnv,
  evaluate,
  ExprError,
  parseExpression,
  withVars,
  type Env,
  type Node,
  type Value,
} from '../expr';
import { num } from '../expr/values';
import type { ExploreModel } from './explore-env';
import {
  fieldExtent,
  fieldLevels,
  hasHoles,
  levelSegments,
  MAX_LEVELS,
  sampleField,
  type FieldExtent,
  type FieldGrid,
  type LevelsOption,
} from './field-grid';
import { boundsOf } from './geometry';
import { niceStep, pointText, type Bounds, type Point } from './numbers';

/** The field of a plane view, as the content tree writes it. */
export interface FieldSpec {
  readonly style: 'contour' | 'heatmap';
  readonly expr: string;
  readonly x: string;
  readonly y: string;
  readonly levels?: string;
}

/** One level curve: its value, its segments and the point that would carry its label. */
export interface DrawnLevel {
  readonly value: number;
  readonly segments: readonly (readonly [Point, Point])[];
  readonly labelAt?: Point;
}

/** A field drawn at one parameter state. */
export interface DrawnField {
  readonly style: 'contour' | 'heatmap';
  readonly grid: FieldGrid;
  readonly extent?: FieldExtent;
  readonly levels: readonly DrawnLevel[];
  /** The range the heatmap's shading spans. */
  readonly scale?: { readonly min: number; readonly max: number };
}

/** Levels that stay put over the parameters' extremes, and the range they span. */
export interface SteadyLevels {
  readonly levels: readonly number[];
  readonly range: { readonly min: number; readonly max: number };
}

/** A problem of a field, for the author. */
export interface FieldProblem {
  readonly message: string;
  readonly fix: string;
}

/** A field read once, drawn at any state. */
export interface BuiltField {
  readonly spec: FieldSpec;
  readonly bounds: Bounds;
  /** The field's name in messages and descriptions: "contour(f, ...)". */
  readonly name: string;
  /** Both axis variables, when both are sliders: the explore shows a point the learner drags. */
  readonly point?: { readonly x: string; readonly y: string };
  readonly xIsParam: boolean;
  readonly yIsParam: boolean;
  /** f at (x, y) in the scope `env`: no value where it throws or is not a number. */
  fieldAt(env: Env): (x: number, y: number) => number | undefined;
  /** The levels option in the scope: a count from 1 to 40, the level values, or nothing. */
  levelsAt(env: Env): LevelsOption;
  drawAt(env: Env, steady?: SteadyLevels, cells?: number): DrawnField;
  steadyAt(envs: readonly Env[]): SteadyLevels | undefined;
}

/** What a field is built from. */
export interface FieldContext {
  readonly explore: ExploreModel;
  /** The explore's scope at the starting values. */
  readonly env: Env;
}

const isRecord = (x: unknown): x is Record<string, unknown> => typeof x === 'object' && x !== null;

/** The field of a plane view, when it has one. */
export function fieldSpecOf(view: unknown): FieldSpec | undefined {
  if (!isRecord(view) || (view.kind !== undefined && view.kind !== 'plane')) return undefined;
  const f = view.field;
  if (!isRecord(f) || typeof f.expr !== 'string') return undefined;
  return {
    style: f.style === 'heatmap' ? 'heatmap' : 'contour',
    expr: f.expr,
    x: typeof f.x === 'string' ? f.x : 'x',
    y: typeof f.y === 'string' ? f.y : 'y',
    ...(typeof f.levels === 'string' ? { levels: f.levels } : {}),
  };
}

const numberOf = (v: Value): number | undefined =>
  (v.kind === 'number' || v.kind === 'quantity') && Number.isFinite(v.value) ? v.value : undefined;

const kindWord = (v: Value): string =>
  v.kind === 'vector'
    ? 'a vector'
    : v.kind === 'matrix'
      ? 'a matrix'
      : v.kind === 'boolean'
        ? 'a true or false'
        : v.kind === 'string'
          ? 'a text'
          : v.kind === 'list'
            ? 'a list'
            : `a ${v.kind}`;

const rangeText = (lo: number, hi: number) => `${lo}..${hi}`;

/** Reads the field of an explore's plane view; nothing when the view has none, else the field or its problem. */
export function buildField(
  view: unknown,
  ctx: FieldContext,
):
  | { readonly ok: true; readonly field: BuiltField }
  | { readonly ok: false; readonly problem: FieldProblem }
  | undefined {
  const spec = fieldSpecOf(view);
  const bounds = boundsOf(view);
  if (!spec || !bounds) return undefined;
  const name = `${spec.style}(${spec.expr}, ...)`;
  const fail = (message: string, fix: string) => ({ ok: false as const, problem: { message, fix } });
  const params = ctx.explore.params ?? [];
  const paramOf = (n: string) => params.find((p) => p.name === n);
  const isSlider = (n: string) => {
    const p = paramOf(n);
    return !!p && p.control === 'slider' && p.value.kind === 'number' && !!p.range;
  };
  for (const [axis, lo, hi] of [
    [spec.x, bounds.xmin, bounds.xmax],
    [spec.y, bounds.ymin, bounds.ymax],
  ] as const) {
    const p = paramOf(axis);
    if (p && p.value.kind !== 'number')
      return fail(
        `${name}: the axis "${axis}" is a parameter that is not a plain number`,
        `make ${axis} a number slider, e.g. "${axis} = 1 in ${rangeText(lo, hi)}", or use a variable of f that is not a parameter`,
      );
  }
  const xIsParam = !!paramOf(spec.x);
  const yIsParam = !!paramOf(spec.y);
  const axisBound = (env: Env) =>
    withVars(env, {
      ...(xIsParam ? {} : { [spec.x]: num(bounds.xmin) }),
      ...(yIsParam ? {} : { [spec.y]: num(bounds.ymin) }),
    });
  let node: Node;
  const items: { name: string; node: Node }[] = [];
  try {
    const scope = axisBound(ctx.env);
    if (xIsParam || yIsParam)
      for (const item of ctx.explore.model ?? []) {
        const n = parseExpression(item.expr, { names: [...scope.names] });
        items.push({ name: item.name, node: n });
      }
    node = parseExpression(spec.expr, { names: [...scope.names] });
    check(node, scope);
  } catch (e) {
    if (e instanceof ExprError)
      return fail(`${name}: ${e.message}`, `write f as an expression in ${spec.x} and ${spec.y}, or name a model item`);
    throw e;
  }
  let levelsNode: Node | undefined;
  try {
    levelsNode = spec.levels !== undefined ? parseExpression(spec.levels) : undefined;
  } catch {
    levelsNode = undefined;
  }

  // Each point binds the axis variables in one scope of its own, changed in place: a fresh scope per
  // point would copy every name thousands of times a frame.
  const fieldAt = (env: Env) => {
    const scope = withVars(env, { [spec.x]: num(0), [spec.y]: num(0) });
    const vars = scope.vars as Map<string, Value>;
    return (x: number, y: number): number | undefined => {
      vars.set(spec.x, num(x));
      vars.set(spec.y, num(y));
      try {
        let at = scope;
        if (items.length)
          for (const item of items) at = withVars(at, { [item.name]: evaluate(item.node, drawEnv(at, item.name)) });
        return numberOf(evaluate(node, at));
      } catch {
        return undefined;
      }
    };
  };

  // f must be a number where it first has a value: the centre, then the two corners.
  const f0 = (() => {
    const scope = withVars(ctx.env, { [spec.x]: num(0), [spec.y]: num(0) });
    return (x: number, y: number): Value | undefined => {
      try {
        let at = withVars(scope, { [spec.x]: num(x), [spec.y]: num(y) });
        for (const item of items) at = withVars(at, { [item.name]: evaluate(item.node, drawEnv(at, item.name)) });
        return evaluate(node, at);
      } catch {
        return undefined;
      }
    };
  })();
  const probes: Point[] = [
    { x: (bounds.xmin + bounds.xmax) / 2, y: (bounds.ymin + bounds.ymax) / 2 },
    { x: bounds.xmin, y: bounds.ymin },
    { x: bounds.xmax, y: bounds.ymax },
  ];
  for (const p of probes) {
    const v = f0(p.x, p.y);
    if (v === undefined) continue;
    if (v.kind !== 'number' && v.kind !== 'quantity')
      return fail(
        `${name}: f is ${kindWord(v)}, not a number, so it has no level curves`,
        'give the contour a number-valued f, such as x^2 + 3*y^2 or a model item that is a number',
      );
    break;
  }

  const levelsAt = (env: Env): LevelsOption => {
    if (!levelsNode) return undefined;
    try {
      const v = evaluate(levelsNode, env);
      if (v.kind === 'number') return Math.min(40, Math.max(1, Math.round(v.value)));
      if (v.kind === 'vector') return v.items.slice();
      if (v.kind === 'list') return v.items.flatMap((i) => (i.kind === 'number' ? [i.value] : []));
      return undefined;
    } catch {
      return undefined;
    }
  };

  const drawAt = (env: Env, steady?: SteadyLevels, cells?: number): DrawnField => {
    const grid = sampleField(fieldAt(env), bounds, cells);
    const extent = fieldExtent(grid);
    const option = levelsAt(env);
    let values: number[] = [];
    let scale: { min: number; max: number } | undefined;
    if (extent) {
      values = fieldLevels(extent.min, extent.max, option);
      scale = { min: extent.min, max: extent.max };
      if (steady) {
        const inside = steady.levels.filter((v) => v > extent.min && v < extent.max);
        if (inside.length >= 2 || (Array.isArray(option) && inside.length >= 1)) values = inside;
        scale = { min: Math.min(steady.range.min, extent.min), max: Math.max(steady.range.max, extent.max) };
      }
    }
    const levels = values.map((value) => {
      const segments = levelSegments(grid, value);
      const labelAt = labelPoint(segments, bounds);
      return { value, segments, ...(labelAt ? { labelAt } : {}) };
    });
    return {
      style: spec.style,
      grid,
      ...(extent ? { extent } : {}),
      levels,
      ...(scale ? { scale } : {}),
    };
  };

  const steadyAt = (envs: readonly Env[]): SteadyLevels | undefined => {
    let min = Infinity;
    let max = -Infinity;
    let least = Infinity;
    let option: LevelsOption;
    for (const env of envs) {
      const extent = fieldExtent(sampleField(fieldAt(env), bounds));
      option ??= levelsAt(env);
      if (!extent) continue;
      min = Math.min(min, extent.min);
      max = Math.max(max, extent.max);
      const spread = extent.max - extent.min;
      if (spread > 0) least = Math.min(least, spread);
    }
    if (!(max > min)) return undefined;
    if (Array.isArray(option)) return { levels: fieldLevels(min, max, option), range: { min, max } };
    const count = typeof option === 'number' ? option : 10;
    const step = Math.max(niceStep(Number.isFinite(least) ? least : max - min, count), niceStep(max - min, 40));
    return { levels: fieldLevels(min, max, undefined, step).slice(0, MAX_LEVELS), range: { min, max } };
  };

  return {
    ok: true,
    field: {
      spec,
      bounds,
      name,
      ...(isSlider(spec.x) && isSlider(spec.y) ? { point: { x: spec.x, y: spec.y } } : {}),
      xIsParam,
      yIsParam,
      fieldAt,
      levelsAt,
      drawAt,
      steadyAt,
    },
  };
}

/** The rightmost segment end in the middle 80 % of the y range, else the rightmost of all. */
function labelPoint(segments: readonly (readonly [Point, Point])[], bounds: Bounds): Point | undefined {
  const h = bounds.ymax - bounds.ymin;
  const lo = bounds.ymin + 0.1 * h;
  const hi = bounds.ymax - 0.1 * h;
  let best: Point | undefined;
  let bestMiddle: Point | undefined;
  for (const pair of segments)
    for (const p of pair) {
      if (!best || p.x > best.x) best = p;
      if (p.y >= lo && p.y <= hi && (!bestMiddle || p.x > bestMiddle.x)) bestMiddle = p;
    }
  return bestMiddle ?? best;
}

/** A level's value as a label writes it: 4 significant digits, 0 below 1e−9, the minus sign. */
export function levelText(v: number, words: Pick<Words, 'number'>): string {
  const r = Math.abs(v) < 1e-9 ? 0 : Number(v.toPrecision(4));
  return words.number(String(r).replace(/^-/u, '\u2212'));
}

/** The sentence that tells a field to someone who cannot see it. */
export function describeField(
  name: string,
  drawn: DrawnField,
  axes: { readonly x: string; readonly y: string },
  words: Words,
): string {
  const what = words.t(drawn.style === 'heatmap' ? 'field.heatmap' : 'field.contour', { name });
  const extent = drawn.extent;
  if (!extent) return words.t('field.noValue', { what, name });
  const parts = [
    words.t('field.extent', {
      what,
      x: axes.x,
      y: axes.y,
      name,
      min: levelText(extent.min, words),
      minAt: pointText(extent.argmin, words),
      max: levelText(extent.max, words),
      maxAt: pointText(extent.argmax, words),
    }),
  ];
  const values = drawn.levels.map((l) => levelText(l.value, words));
  if (values.length > 8) {
    const shown = words.list([...values.slice(0, 3), `… ${values[values.length - 1]}`]);
    parts.push(words.t('field.levels', { levels: words.t('field.levelCount', { levels: shown, n: values.length }) }));
  } else if (values.length > 0) parts.push(words.t('field.levels', { levels: words.list(values) }));
  if (hasHoles(drawn.grid)) parts.push(words.t('field.partNoValue', { name }));
  return `${parts.join('; ')}.`;
}

/** The author's problems of a field at the parameter defaults. */
export function checkField(view: unknown, ctx: FieldContext): FieldProblem[] {
  const built = buildField(view, ctx);
  if (!built) return [];
  if (!built.ok) return [built.problem];
  const { field } = built;
  const { style, expr, x, y } = field.spec;
  const out: FieldProblem[] = [];
  const drawn = field.drawAt(ctx.env);
  if (!drawn.extent)
    out.push({
      message: `${style}: ${expr} has no value anywhere on the plane at the parameter defaults`,
      fix: "change the plane's ranges or the defaults so f has values to draw",
    });
  else if (drawn.extent.max === drawn.extent.min)
    out.push({
      message: `${style}: ${expr} is the same everywhere on the plane at the parameter defaults, so it has no level curves`,
      fix: `make f depend on ${x} and ${y}`,
    });
  const text = field.spec.levels;
  if (text !== undefined) {
    const fix = 'give a whole number of levels (12) or a list of levels (list(1, 2, 4, 8))';
    try {
      const v = evaluate(parseExpression(text, { names: [...ctx.env.names] }), ctx.env);
      const whole = v.kind === 'number' && Number.isInteger(v.value) && v.value >= 1 && v.value <= 40;
      const list = v.kind === 'vector' || (v.kind === 'list' && v.items.every((i) => i.kind === 'number'));
      if (!whole && !list)
        out.push({
          message: `${style}: levels "${text}" is neither a whole number from 1 to 40 nor a list of numbers`,
          fix,
        });
    } catch (e) {
      out.push({ message: `${style}: levels "${text}": ${e instanceof Error ? e.message : String(e)}`, fix });
    }
  }
  return out;
}
