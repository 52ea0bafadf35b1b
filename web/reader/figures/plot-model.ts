// The model of an explore's plot view: axes with units and a y range fitted once over the
// parameters' extremes (so that moving a slider never makes the axes jump), the curves recomputed
// from the parameter values, the marker that follows the x parameter and its spoken texts, and a
// dragged marker turned back into a parameter value. The explore hands in how to build its scope.
import type { Words } from '../../i18n/words';
import {
  check,
  convert,
  evaluate,
  parseExpression,
  parseUnitText,
  quantityOf,
  withVars,
  type Env,
  type Node,
  type Unit,
  type Value,
} from '../expr';
import { expressionTex } from '../math/tex';
import { axisRange, sample, sampleForPlot, type CurveFn, type Runs } from './curves';
import { describeCurve, type Formatters } from './describe-curve';
import {
  curveFunction,
  exploreEnvironment,
  extremeOverrides,
  type CurveFunction,
  type ExploreModel,
  type ExploreParam,
} from './explore-env';
import { decimals, round } from './numbers';
import type { LegendEntry } from './legend';
import type { PlotCurve, PlotItem, PlotMarker } from './plot';
import type { PlotAxis } from './plot-layout';
import { numberInUnit } from './value-kinds';

/** An explore parameter as the model reads it (with the label its marker is named by). */
export type PlotParam = ExploreParam & { readonly label?: string };

/** The plot view of an explore. */
export interface PlotView {
  readonly x: {
    readonly name: string;
    readonly range: {
      readonly lo: { readonly value: number; readonly unit?: string };
      readonly hi: { readonly value: number; readonly unit?: string };
    };
  };
  readonly y: { readonly expr: string; readonly unit?: string };
  readonly series?: { readonly name: string; readonly values: readonly string[] };
}

/** Parameter values by name. */
export type ParamValues = ReadonlyMap<string, Value>;

/** A readout of the explore, as far as the y axis's name needs it. */
export interface PlotReadout {
  readonly label?: string;
  readonly expr: string;
  readonly unit?: string;
}

/** The extra y values and curves that the explore's show items add to the fit. */
export interface PlotShowFit {
  /** How many curve slots the show items take after the main curves. */
  readonly curveSlots: number;
  /** The y values the show items reach at the given values (for fitting the y range). */
  yValues(values: ParamValues, yRange?: { lo: number; hi: number }): number[];
  /** Single y values the show items draw (bar tops, points), kept in view even where curves would call them outliers. */
  yKept?(values: ParamValues): number[];
  /** The show items' curves of x at the values, with a sentence each. */
  curves?(values: ParamValues, yAxis: PlotAxis): { curves: PlotCurve[]; sentences: string[] };
  /** The show items other than curves, drawn at the values. */
  items?(values: ParamValues, yAxis: PlotAxis): PlotItems;
  /** The slider parameters the show items put markers on. */
  readonly markerParams?: readonly string[];
}

/** What the show items draw besides curves, and where their markers stand. */
export interface PlotItems {
  readonly items: PlotItem[];
  readonly legend: LegendEntry[];
  readonly description: string;
  readonly spoken: string[];
  readonly markers: { readonly id: string; readonly x: number; readonly y?: number; readonly curve: string }[];
}

/** What the model is built with. */
export interface PlotModelContext {
  /** The explore: its id and seed, parameters, model items and iteration. */
  readonly explore: ExploreModel & { readonly params?: readonly PlotParam[] };
  readonly logBase?: 'e' | 10;
  /** The explore's environment at the given overrides (default: the explore environment). */
  readonly scope?: (values: ParamValues) => Env;
  readonly readouts?: readonly PlotReadout[];
  readonly words: Words;
  /** The show items' part in the fit, when the explore shows any. */
  readonly show?: (model: PlotModelBase) => PlotShowFit;
}

/** The curves for some values. */
export interface PlotCurves {
  readonly curves: PlotCurve[];
  readonly markerCurve?: string;
  readonly description: string;
}

/** What a model offers before the show items are attached. */
export interface PlotModelBase {
  readonly xAxis: PlotAxis;
  readonly yAxis: PlotAxis;
  readonly xUnit?: Unit;
  readonly yUnit?: Unit;
  /** y at x for the given values: no value on any failure. */
  curveAt(values: ParamValues): CurveFn;
  /** The curve function at the values (its environment, axis readers and texts); nothing when the scope fails. */
  curveFunctionAt(values: ParamValues): CurveFunction | undefined;
  /** An x in axis units as the value bound to x. */
  xValue(x: number): Value;
  /** A value as a number in y units, or nothing. */
  yNumber(v: Value): number | undefined;
  /** The spoken number with a unit after it. */
  xText(x: number): string;
  yText(y: number): string;
  readonly ySpoken: string;
  readonly words: Words;
}

/** The plot model an explore draws. */
export interface PlotModel extends PlotModelBase {
  readonly label: string;
  readonly marker?: PlotMarker;
  readonly extraMarkers: readonly PlotMarker[];
  curves(values: ParamValues): PlotCurves;
  /** The show items other than curves at the values (nothing drawn without show items). */
  items(values: ParamValues): PlotItems;
  markerAt(values: ParamValues): { readonly x: number; readonly y?: number };
  paramValue(x: number, name?: string): Value;
  markerText(name: string, x: number, y: number | undefined): string;
  valueText(x: number, y: number | undefined): string;
}

/** A model, or the problem that keeps the plot from being drawn. */
export type PlotModelResult =
  { readonly ok: true; readonly model: PlotModel } | { readonly ok: false; readonly problem: string };

const messageOf = (e: unknown) => (e instanceof Error ? e.message : String(e));
const blanks = (s: string) => s.replace(/\s+/gu, '');

/** A spoken number: six significant digits, the minus sign, the words' decimal mark. */
export function spokenNumber(x: number, words: Pick<Words, 'number'>): string {
  const r = Number(x.toPrecision(6));
  return words.number(String(r === 0 ? 0 : r).replace(/^-/u, '\u2212'));
}

const unitOf = (p: PlotParam): string | undefined =>
  p.value.kind === 'number' ? (p.value.unit ?? p.range?.lo.unit ?? p.range?.hi.unit) : undefined;

const isSlider = (p: PlotParam) => p.control === 'slider' && p.range !== undefined && p.value.kind === 'number';

/** Builds the plot model of a view, or says what is wrong with it. */
export function buildPlotModel(view: PlotView, ctx: PlotModelContext): PlotModelResult {
  const { words } = ctx;
  const lo = view.x.range.lo;
  const hi = view.x.range.hi;
  let xUnit: Unit | undefined;
  let yUnit: Unit | undefined;
  try {
    const xu = lo.unit ?? hi.unit;
    xUnit = xu ? parseUnitText(xu) : undefined;
    yUnit = view.y.unit ? parseUnitText(view.y.unit) : undefined;
  } catch (e) {
    return { ok: false, problem: `plot: ${messageOf(e)}` };
  }
  if (!(lo.value < hi.value)) return { ok: false, problem: `plot: the x range ${lo.value}..${hi.value} is empty` };
  const xName = view.x.name;
  const params: readonly PlotParam[] = ctx.explore.params ?? [];
  const xParam = params.find((p) => p.name === xName);
  const seriesName = view.series?.name;
  const seriesParam = seriesName ? params.find((p) => p.name === seriesName) : undefined;
  const scope = ctx.scope ?? ((values: ParamValues) => exploreEnvironment(ctx.explore, ctx.logBase ?? 'e', values));
  const defaults: ParamValues = new Map();

  // Series values are read once in the explore's scope at its defaults.
  const seriesValues: Value[] = [];
  if (view.series) {
    let env: Env;
    try {
      env = scope(defaults);
    } catch (e) {
      return { ok: false, problem: `series: ${messageOf(e)}` };
    }
    for (const text of view.series.values) {
      try {
        seriesValues.push(evaluate(parseExpression(text, { names: [...env.names] }), env));
      } catch (e) {
        return { ok: false, problem: `series: ${text}: ${messageOf(e)}` };
      }
    }
  }

  const xValue = (x: number): Value => (xUnit ? quantityOf(x, xUnit) : { kind: 'number', value: x });
  // y is checked where x (and a series variable that is no parameter) is bound at its first value.
  let yNode: Node;
  try {
    const first = new Map<string, Value>();
    if (!xParam) first.set(xName, xValue(lo.value));
    if (seriesName && !seriesParam && seriesValues[0]) first.set(seriesName, seriesValues[0]);
    const env = withVars(scope(defaults), first);
    yNode = parseExpression(view.y.expr, { names: [...env.names] });
    check(yNode, env);
    const v = evaluate(yNode, env);
    if (!yUnit && v.kind === 'quantity' && !v.unit.isDimensionless) yUnit = v.unit;
    if (v.kind !== 'number' && v.kind !== 'quantity')
      return { ok: false, problem: `plot: y = ${view.y.expr} is not a number` };
  } catch (e) {
    return { ok: false, problem: `plot: y = ${view.y.expr}: ${messageOf(e)}` };
  }

  const yNumber = (v: Value): number | undefined => {
    const n = numberInUnit(v, yUnit);
    return n !== undefined && Number.isFinite(n) ? n : undefined;
  };

  /** The curve function at some values, or nothing when the scope cannot be built. */
  const functionAt = (values: ParamValues, seriesValue?: Value, firstSlot = 0): CurveFunction | undefined => {
    const series = seriesName && seriesValue ? { name: seriesName, value: seriesValue } : undefined;
    try {
      return curveFunction({
        scope,
        values,
        x: { name: xName, lo: lo.value, hi: hi.value, unit: xUnit, isParam: !!xParam },
        y: { node: yNode, unit: yUnit, tex: '', spoken: '' },
        series,
        firstSlot,
        words,
      });
    } catch {
      return undefined;
    }
  };
  /** y = f(x) at some values (no value anywhere when the scope cannot be built). */
  const curveFor = (values: ParamValues, seriesValue?: Value): CurveFn =>
    functionAt(values, seriesValue)?.fn() ?? (() => undefined);
  const mainSlots = view.series ? view.series.values.length : 1;

  const unitText = (u: Unit | undefined) => (u ? ` ${u.toString()}` : '');
  const xText = (x: number) => `${spokenNumber(x, words)}${unitText(xUnit)}`;
  const yText = (y: number) => `${spokenNumber(y, words)}${unitText(yUnit)}`;

  const readout = ctx.readouts?.find((r) => r.label && !r.unit && blanks(r.expr) === blanks(view.y.expr));
  const yName = readout?.label ?? view.y.expr;
  let yTex: string;
  try {
    yTex = readout?.label
      ? `\\text{${readout.label.replace(/[\\{}]/gu, '')}}`
      : expressionTex(yNode, { textbook: true });
  } catch {
    yTex = yName;
  }
  const ySpoken = /^[\p{L}_][\p{L}\p{N}_]*$/u.test(view.y.expr.trim()) ? view.y.expr.trim() : 'y';

  const xAxis: PlotAxis = {
    name: xName,
    lo: lo.value,
    hi: hi.value,
    ...(xUnit ? { unit: xUnit.toString() } : {}),
  };

  const base: Omit<PlotModelBase, 'yAxis'> = {
    xAxis,
    xUnit,
    yUnit,
    curveAt: (values) => curveFor(values),
    curveFunctionAt: (values) =>
      functionAt(values, seriesParam ? values.get(seriesParam.name) : seriesValues[0], mainSlots),
    xValue,
    yNumber,
    xText,
    yText,
    ySpoken,
    words,
  };

  // The states the y range is fitted over: defaults, each slider's ends, each choice, each draw.
  const states: ParamValues[] = extremeOverrides(ctx.explore).map((o) => new Map(Object.entries(o)));

  const seriesAt = (values: ParamValues): (Value | undefined)[] => {
    if (!view.series) return [undefined];
    const live = seriesParam ? values.get(seriesParam.name) : undefined;
    return live ? [...seriesValues, live] : seriesValues;
  };
  const fitValues: number[] = [];
  for (const state of states) {
    for (const s of seriesAt(state)) {
      let runs: Runs = [];
      try {
        runs = sample(curveFor(state, s), lo.value, hi.value);
      } catch {
        runs = [];
      }
      for (const run of runs) for (const p of run) fitValues.push(p.y);
    }
  }
  const provisional = axisRange(fitValues);
  const yAxisProvisional: PlotAxis = {
    name: yName,
    lo: provisional.lo,
    hi: provisional.hi,
    tex: yTex,
    ...(yUnit ? { unit: yUnit.toString() } : {}),
  };
  const show = ctx.show?.({ ...base, yAxis: yAxisProvisional });
  const kept: number[] = [];
  if (show)
    for (const state of states) {
      fitValues.push(...show.yValues(state));
      kept.push(...(show.yKept?.(state) ?? []));
    }
  let fitted = show ? axisRange(fitValues) : provisional;
  if (kept.some((y) => y < fitted.lo || y > fitted.hi))
    fitted = axisRange([fitted.lo, fitted.hi, ...kept.filter(Number.isFinite)], 5);
  const yAxis: PlotAxis = { ...yAxisProvisional, lo: fitted.lo, hi: fitted.hi };

  // Markers: the x parameter's, and one per marked slider (added by the show items' builder).
  const markerOf = (p: PlotParam | undefined): PlotMarker | undefined => {
    if (!p || !isSlider(p) || !p.range || p.value.kind !== 'number') return undefined;
    const toX = toXUnits(p);
    const a = toX(p.range.lo.value);
    const b = toX(p.range.hi.value);
    if (a === undefined || b === undefined) return undefined;
    const min = Math.max(Math.min(a, b), xAxis.lo);
    const max = Math.min(Math.max(a, b), xAxis.hi);
    if (!(min <= max)) return undefined;
    const stepX =
      p.step !== undefined && p.step > 0 ? Math.abs((toX(p.range.lo.value + p.step) ?? NaN) - a) : undefined;
    const def = toX(p.value.value) ?? min;
    return {
      id: p.name,
      label: p.label ?? p.name,
      value: Math.min(max, Math.max(min, def)),
      min,
      max,
      ...(stepX !== undefined && Number.isFinite(stepX) && stepX > 0 ? { step: round(stepX, 12) } : {}),
      origin: Math.min(a, b),
      defaultValue: Math.min(max, Math.max(min, def)),
    };
  };
  /** A parameter's number in its own unit, read in x's unit (nothing when they do not convert). */
  const toXUnits =
    (p: PlotParam) =>
    (v: number): number | undefined => {
      const u = unitOf(p);
      if (!u || !xUnit) return v;
      try {
        return convert(quantityOf(v, u), xUnit).value;
      } catch {
        return undefined;
      }
    };

  let cache: { key: string; result: PlotCurves } | undefined;
  const otherKey = (values: ParamValues) =>
    JSON.stringify([...values].filter(([k]) => k !== xName).sort(([a], [b]) => (a < b ? -1 : 1)));

  const curveLabel = (value: Value): { label: string; tex: string } => {
    const text = valueText(value, words);
    return {
      label: `${seriesName} = ${text}`,
      tex: `${value.kind === 'vector' ? `\\vec{${seriesName}}` : seriesName} = ${text}`,
    };
  };

  const model: PlotModel = {
    ...base,
    yAxis,
    label: words.t('plot.label', { y: yName, x: xName }),
    marker: markerOf(xParam),
    extraMarkers: (show?.markerParams ?? [])
      .filter((name) => name !== xName)
      .map((name) => markerOf(params.find((p) => p.name === name)))
      .filter((m): m is PlotMarker => m !== undefined),
    curves(values) {
      const key = otherKey(values);
      if (cache && cache.key === key) return cache.result;
      const f: Formatters = { x: xText, y: yText };
      const describe = (runs: Runs) => describeCurve(runs, f, yAxis, words);
      const sampled = (fn: CurveFn) => sampleForPlot(fn, xAxis.lo, xAxis.hi, yAxis);
      const curves: PlotCurve[] = [];
      const sentences: string[] = [];
      let markerCurve: string | undefined;
      if (view.series && seriesName) {
        const live = seriesParam ? values.get(seriesParam.name) : undefined;
        seriesValues.forEach((s, i) => {
          const runs = sampled(curveFor(values, s));
          const { label, tex } = curveLabel(s);
          curves.push({ id: `series-${i}`, series: i, segments: runs, label, tex });
          sentences.push(words.t('curve.for', { label, name: yName, shape: describe(runs) }));
          if (live && markerCurve === undefined && sameValue(live, s)) markerCurve = `series-${i}`;
        });
        if (!seriesParam) markerCurve = 'series-0';
        else if (markerCurve === undefined && live) {
          const runs = sampled(curveFor(values, live));
          const { label, tex } = curveLabel(live);
          curves.push({ id: 'current', segments: runs, label, tex, current: true });
          sentences.push(words.t('curve.forNow', { label, name: yName, shape: describe(runs) }));
          markerCurve = 'current';
        }
      } else {
        const runs = sampled(curveFor(values));
        const labelled = (show?.curveSlots ?? 0) > 0;
        curves.push({ id: 'main', series: 0, segments: runs, ...(labelled ? { label: yName, tex: yTex } : {}) });
        sentences.push(words.t('curve.of', { name: yName, shape: describe(runs) }));
        markerCurve = 'main';
      }
      if (show?.curves) {
        const extra = show.curves(values, yAxis);
        curves.push(...extra.curves);
        sentences.push(...extra.sentences.map((t) => t.replace(/\.$/u, '')));
      }
      const result: PlotCurves = {
        curves,
        markerCurve,
        description: sentences.length ? `${sentences.join('. ')}.` : '',
      };
      cache = { key, result };
      return result;
    },
    items(values) {
      return show?.items?.(values, yAxis) ?? { items: [], legend: [], description: '', spoken: [], markers: [] };
    },
    markerAt(values) {
      const v = values.get(xName);
      const x = v ? (numberInUnit(v, xUnit) ?? (v.kind === 'number' ? v.value : NaN)) : NaN;
      let y: number | undefined;
      if (Number.isFinite(x)) {
        const live = seriesParam ? values.get(seriesParam.name) : undefined;
        y = curveFor(values, live ?? (view.series ? seriesValues[0] : undefined))(x) ?? undefined;
      }
      return { x, ...(y !== undefined ? { y } : {}) };
    },
    paramValue(x, name) {
      const p = params.find((q) => q.name === (name ?? xName));
      const u = p ? unitOf(p) : undefined;
      if (!u) return xValue(x);
      let v = x;
      if (xUnit) {
        try {
          v = convert(quantityOf(x, xUnit), parseUnitText(u)).value;
        } catch {
          v = x;
        }
      }
      if (p?.step !== undefined && p.step > 0) v = round(v, Math.max(6, decimals(p.step)));
      return quantityOf(v, u);
    },
    markerText(name, x, y) {
      const ride = ySpoken;
      return `${name} = ${xText(x)}, ${ride} = ${y !== undefined ? yText(y) : words.t('explore.noValue')}`;
    },
    valueText(x, y) {
      return `${xName} = ${xText(x)}, ${ySpoken} = ${y !== undefined ? yText(y) : words.t('explore.noValue')}`;
    },
  };
  return { ok: true, model };
}

/** Two series values are the same (numbers within 1e−9 relative). */
function sameValue(a: Value, b: Value): boolean {
  const n = (v: Value) => (v.kind === 'number' || v.kind === 'quantity' ? v.value : undefined);
  const x = n(a);
  const y = n(b);
  if (x !== undefined && y !== undefined) return Math.abs(x - y) <= 1e-9 * Math.max(1, Math.abs(x), Math.abs(y));
  return JSON.stringify(a) === JSON.stringify(b);
}

/** A series value as a label shows it. */
function valueText(v: Value, words: Words): string {
  if (v.kind === 'number') return spokenNumber(v.value, words);
  if (v.kind === 'quantity') return `${spokenNumber(v.value, words)} ${v.unit.toString()}`;
  if (v.kind === 'vector')
    return `(${v.items.map((x) => spokenNumber(x, words)).join(words.decimalComma ? '; ' : ', ')})`;
  if (v.kind === 'string') return v.value;
  return JSON.stringify(v);
}
