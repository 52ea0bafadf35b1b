// An explore's chart view as a model: a histogram of a data list over a named x range (curves of
// x drawn over the bars, vertical markers that can shade the bars to one side) or a bar chart of
// a list of values. Expressions are read once in the explore's scope; each state of the
// parameters gives a drawing and its description, and the y axis is fitted over the states the
// explore hands in, so it stays put while a slider moves.
import type { Words } from '../../i18n/words';
import {
  check,
  evaluate,
  ExprError,
  kindWord,
  parseExpression,
  parseUnitText,
  quantityOf,
  withVars,
  type Env,
  type Node,
  type Unit,
  type Value,
} from '../expr';
import { binValues, MAX_BINS, type ChartBar, type ChartScale } from './chart-bins';
import { sample, type Runs } from './curves';
import { callOf, splitArguments, splitItem } from './item-text';
import { niceStep } from './numbers';
import { numberInUnit } from './value-kinds';

/** A chart view as the content tree writes it. */
export type ChartView =
  | {
      readonly kind: 'histogram';
      readonly data: string;
      readonly x: {
        readonly name: string;
        readonly range: {
          readonly lo: { readonly value: number; readonly unit?: string };
          readonly hi: { readonly value: number; readonly unit?: string };
        };
      };
      readonly bins?: string;
      readonly scale?: ChartScale;
    }
  | { readonly kind: 'barchart'; readonly values: string; readonly labels?: string };

/** A vertical marker of a histogram. */
export interface ChartMarker {
  readonly id: string;
  readonly x: number;
  readonly draggable: boolean;
  readonly label: string;
  readonly side?: 'left' | 'right' | 'both';
}

/** What a chart draws at one state of the parameters. */
export interface ChartDrawing {
  readonly kind: 'histogram' | 'barchart';
  readonly bars: readonly ChartBar[];
  readonly curves: readonly { readonly label: string; readonly segments: Runs }[];
  readonly markers: readonly ChartMarker[];
  readonly xLo: number;
  readonly xHi: number;
  readonly outside: number;
  readonly total: number;
  readonly description: string;
}

/** A y axis: its ends and tick step. */
export interface ChartAxis {
  readonly lo: number;
  readonly hi: number;
  readonly step: number;
}

/** A problem of a chart view, for the author. */
export interface ChartProblem {
  readonly message: string;
  readonly fix: string;
}

/** A chart view read once, drawn at any state. */
export interface ChartModel {
  readonly view: ChartView;
  readonly name: string;
  readonly xTitle?: string;
  readonly yTitle?: string;
  /** The parameters behind draggable markers. */
  readonly markerParams: readonly string[];
  drawAt(env: Env): ChartDrawing;
  axisFor(envs: readonly Env[]): ChartAxis;
}

/** Whether a view is drawn as a chart. */
export function isChartView(view: unknown): view is ChartView {
  const kind = (view as { kind?: unknown } | null)?.kind;
  return kind === 'histogram' || kind === 'barchart';
}

class ChartRefusal extends Error {
  constructor(readonly problem: ChartProblem) {
    super(problem.message);
  }
}
const refuse = (message: string, fix: string): never => {
  throw new ChartRefusal({ message, fix });
};

const FIX_EXPR = "fix the expression; every name must be a parameter, a model item or the chart's x";

/** Reads an expression of the chart in the scope (with extra names bound). */
function compile(role: string, text: string, env: Env, bound: Record<string, Value> = {}): Node {
  const scope = Object.keys(bound).length ? withVars(env, bound) : env;
  try {
    const node = parseExpression(text, { names: [...scope.names] });
    check(node, scope);
    return node;
  } catch (e) {
    if (e instanceof ExprError) return refuse(`${role} "${text}": ${e.message}`, FIX_EXPR);
    throw e;
  }
}

/** A number for descriptions: 4 significant digits, 0 below 1e−12, the minus sign. */
export function chartNumber(x: number, words: Pick<Words, 'number'>): string {
  const r = Math.abs(x) < 1e-12 ? 0 : Number(x.toPrecision(4));
  return words.number(String(r).replace(/^-/u, '\u2212'));
}

/** A value's numbers: a vector's items, a list of numbers (read in `unit`), or one number; nothing otherwise. */
function numbersOf(v: Value, unit?: Unit): number[] | undefined {
  if (v.kind === 'vector') return v.items.slice();
  if (v.kind === 'list') {
    const out: number[] = [];
    for (const item of v.items) {
      const n = numberInUnit(item, unit);
      if (n === undefined) return undefined;
      out.push(n);
    }
    return out;
  }
  const n = numberInUnit(v, unit);
  return n === undefined ? undefined : [n];
}

const tryValue = (node: Node, env: Env): Value | undefined => {
  try {
    return evaluate(node, env);
  } catch {
    return undefined;
  }
};

const sentences = (parts: readonly string[]) =>
  parts
    .filter(Boolean)
    .map((s) => `${s[0].toLocaleUpperCase()}${s.slice(1)}`)
    .join('. ');

/** Reads a chart view of an explore in its scope at the defaults; a problem when it cannot be drawn. */
export function buildChart(
  view: ChartView,
  ctx: {
    readonly env: Env;
    readonly show?: readonly string[];
    readonly params?: readonly { readonly name: string; readonly control?: string }[];
    readonly words: Words;
  },
): { readonly ok: true; readonly model: ChartModel } | { readonly ok: false; readonly problem: ChartProblem } {
  try {
    return { ok: true, model: view.kind === 'barchart' ? barChart(view, ctx) : histogram(view, ctx) };
  } catch (e) {
    if (e instanceof ChartRefusal) return { ok: false, problem: e.problem };
    throw e;
  }
}

function axisOf(values: readonly number[]): ChartAxis {
  let lo = Math.min(0, ...values);
  let hi = Math.max(0, ...values);
  if (!(hi - lo > 0)) hi = lo + 1;
  const step = niceStep(hi - lo, 5);
  lo = Math.floor(lo / step + 1e-9) * step;
  hi = Math.ceil(hi / step - 1e-9) * step;
  return { lo, hi, step };
}

function barChart(view: Extract<ChartView, { kind: 'barchart' }>, ctx: Parameters<typeof buildChart>[1]): ChartModel {
  const { env, words } = ctx;
  if (ctx.show?.length)
    refuse(
      `a bar chart takes no show items, found "${ctx.show[0]}"`,
      'remove :show:, or use a histogram or plot for curves and markers',
    );
  const values = compile('barchart values', view.values, env);
  const labels = view.labels !== undefined ? compile('barchart labels', view.labels, env) : undefined;
  const inner = (text: string) => {
    const call = callOf(text);
    if (call && (call.name === 'list' || call.name === 'vec')) return call.args;
    const t = text.trim();
    return t.startsWith('[') && t.endsWith(']') ? splitArguments(t.slice(1, -1)) : undefined;
  };
  const names = inner(view.values);
  const labelTexts = view.labels !== undefined ? inner(view.labels) : undefined;
  let name = view.values.trim();
  if (names && names.length && names.every((n) => /^[\p{L}_][\p{L}\p{N}_]*$/u.test(n))) name = words.list(names);
  else if (labelTexts && labelTexts.length && labelTexts.every((t) => /^(["']).*\1$/su.test(t)))
    name = words.list(labelTexts.map((t) => t.slice(1, -1)));
  const drawAt = (at: Env): ChartDrawing => {
    const v = tryValue(values, at);
    const heights = v ? (numbersOf(v) ?? []) : [];
    const lv = labels ? tryValue(labels, at) : undefined;
    const labelAt = (i: number): string => {
      if (!lv) return String(i + 1);
      const item =
        lv.kind === 'list'
          ? lv.items[i]
          : lv.kind === 'vector'
            ? { kind: 'number' as const, value: lv.items[i] }
            : undefined;
      if (!item) return '?';
      if (item.kind === 'string') return item.value;
      if (item.kind === 'number') return chartNumber(item.value, words);
      return '?';
    };
    const bars = heights.map((h, i) => ({ lo: i, hi: i + 1, height: h, label: labelAt(i) }));
    let description: string;
    if (bars.length === 0) description = words.t('chart.barsEmpty', { name });
    else {
      const shown = bars.slice(0, 30).map((b) => `${b.label} ${chartNumber(b.height, words)}`);
      const tallest = bars.reduce((a, b) => (b.height > a.height ? b : a));
      description = words.t('chart.bars', {
        name,
        bars: words.list(shown),
        more: bars.length > 30 ? words.t('chart.andMore', { n: bars.length - 30 }) : '',
        label: tallest.label ?? '',
        value: chartNumber(tallest.height, words),
      });
    }
    return {
      kind: 'barchart',
      bars,
      curves: [],
      markers: [],
      xLo: 0,
      xHi: Math.max(1, bars.length),
      outside: 0,
      total: bars.length,
      description,
    };
  };
  return {
    view,
    name,
    markerParams: [],
    drawAt,
    axisFor: (envs) => axisOf(envs.flatMap((e) => drawAt(e).bars.map((b) => b.height))),
  };
}

interface HistogramMarker {
  readonly node: Node;
  readonly text: string;
  readonly param?: string;
  readonly side?: 'left' | 'right' | 'both';
  readonly label: string;
}

function histogram(view: Extract<ChartView, { kind: 'histogram' }>, ctx: Parameters<typeof buildChart>[1]): ChartModel {
  const { env, words } = ctx;
  const { name: xName, range } = view.x;
  const { lo, hi } = { lo: range.lo.value, hi: range.hi.value };
  if (ctx.params?.some((p) => p.name === xName))
    refuse(
      `the histogram's x, "${xName}", is a parameter; x names the axis, for curves drawn over the bars`,
      `name the axis something else, e.g. histogram(${view.data}, t in ${lo}..${hi})`,
    );
  const unitText = range.lo.unit ?? range.hi.unit;
  let unit: Unit | undefined;
  try {
    unit = unitText ? parseUnitText(unitText) : undefined;
  } catch (e) {
    refuse(
      `the histogram's range unit "${unitText}": ${e instanceof Error ? e.message : String(e)}`,
      'write a unit fenn knows, e.g. cm or s',
    );
  }
  const scale: ChartScale = view.scale ?? 'count';
  const data = compile('histogram data', view.data, env);
  const bins = view.bins !== undefined ? compile('histogram bins', view.bins, env) : undefined;
  const xValue = (x: number): Value => (unit ? quantityOf(x, unit) : { kind: 'number', value: x });
  const curves: { node: Node; label: string }[] = [];
  const markers: HistogramMarker[] = [];
  for (const text of ctx.show ?? []) {
    const split = splitItem(text);
    if (split.from !== undefined)
      refuse(`show "${split.text}": "from" draws an arrow on a plane; a histogram has none`, 'remove from ...');
    const call = callOf(split.body);
    if (call?.name === 'marker') {
      if (call.args.length < 1 || call.args.length > 2)
        refuse(
          `show "${split.text}": marker takes a value and an optional side, found ${call.args.length} arguments`,
          'write marker(a), or marker(a, right) to shade the bars right of a',
        );
      const side = call.args[1]?.trim();
      if (side !== undefined && side !== 'left' && side !== 'right' && side !== 'both')
        refuse(
          `show "${split.text}": the side "${side}" is not left, right or both`,
          `write marker(${call.args[0]}, right)`,
        );
      const value = call.args[0].trim();
      const param = ctx.params?.find((p) => p.name === value && p.control === 'slider')?.name;
      markers.push({
        node: compile('show', value, env),
        text: value,
        ...(param ? { param } : {}),
        ...(side ? { side: side as 'left' | 'right' | 'both' } : {}),
        label: split.as ?? value,
      });
      continue;
    }
    curves.push({ node: compile('show', split.body, env, { [xName]: xValue(lo) }), label: split.as ?? split.body });
  }
  const scaleWord = words.t(`chart.${scale}`);
  const drawAt = (at: Env): ChartDrawing => {
    const v = tryValue(data, at);
    const values = v ? numbersOf(v, unit) : undefined;
    let k = 10;
    const b = bins ? tryValue(bins, at) : undefined;
    if (b?.kind === 'number' && b.value >= 1) k = Math.min(MAX_BINS, Math.round(b.value));
    const binned = values ? binValues(values, lo, hi, k, scale) : { bars: [], outside: 0 };
    const total = values?.length ?? 0;
    const drawnCurves = curves.map((c) => ({
      label: c.label,
      segments: sample(
        (x) => {
          const y = tryValue(c.node, withVars(at, { [xName]: xValue(x) }));
          const n = y ? numberInUnit(y) : undefined;
          return n !== undefined && Number.isFinite(n) ? n : undefined;
        },
        lo,
        hi,
      ),
    }));
    const drawnMarkers: ChartMarker[] = [];
    markers.forEach((m, i) => {
      const mv = tryValue(m.node, at);
      const x = mv ? numberInUnit(mv, unit) : undefined;
      if (x === undefined || !Number.isFinite(x)) return;
      drawnMarkers.push({
        id: m.param ?? `marker-${i}`,
        x,
        draggable: !!m.param,
        label: m.label,
        ...(m.side ? { side: m.side } : {}),
      });
    });
    const num = (x: number) => chartNumber(x, words);
    const parts = [
      words.t('chart.histogram', {
        name: view.data,
        values: words.t('chart.values', { n: total }),
        bins: words.t('chart.bins', { n: binned.bars.length }),
        x: xName,
        lo: num(lo),
        hi: num(hi),
      }),
    ];
    if (binned.bars.length && total) {
      const tallest = binned.bars.reduce((p, q) => (q.height > p.height ? q : p));
      parts.push(
        words.t('chart.tallest', {
          scale: scaleWord,
          value: num(tallest.height),
          lo: num(tallest.lo),
          hi: num(tallest.hi),
        }),
      );
      if (binned.bars.length <= 24) {
        const key = scale === 'count' ? 'chart.counts' : scale === 'share' ? 'chart.shares' : 'chart.densities';
        parts.push(
          words.t(key, { list: binned.bars.map((bar) => num(bar.height)).join(words.decimalComma ? '; ' : ', ') }),
        );
      }
    }
    if (binned.outside) parts.push(words.t('chart.outside', { n: binned.outside }));
    const extra = [
      ...drawnCurves.map((c) =>
        words.t(c.segments.some((r) => r.length) ? 'chart.curveOver' : 'chart.curveNoValue', { label: c.label }),
      ),
      ...drawnMarkers.map((m) => {
        const shade =
          m.side === 'left'
            ? words.t('chart.shadeLeft')
            : m.side === 'right'
              ? words.t('chart.shadeRight')
              : m.side === 'both'
                ? words.t('chart.shadeBoth', { lo: num(-Math.abs(m.x)), hi: num(Math.abs(m.x)) })
                : '';
        return words.t('chart.markerLine', { label: m.label, x: num(m.x), shade });
      }),
    ];
    const head = `${parts.join('; ')}.`;
    return {
      kind: 'histogram',
      bars: binned.bars,
      curves: drawnCurves,
      markers: drawnMarkers,
      xLo: lo,
      xHi: hi,
      outside: binned.outside,
      total,
      description: extra.length ? `${head} ${sentences(extra)}.` : head,
    };
  };
  return {
    view,
    name: view.data,
    xTitle: unit ? `${xName} (${unit.toString()})` : xName,
    yTitle: scaleWord,
    markerParams: markers.flatMap((m) => (m.param ? [m.param] : [])),
    drawAt,
    axisFor: (envs) =>
      axisOf(
        envs.flatMap((e) => {
          const d = drawAt(e);
          return [...d.bars.map((b) => b.height), ...d.curves.flatMap((c) => c.segments.flat().map((p) => p.y))];
        }),
      ),
  };
}

/** The author's problems of a chart view at the parameter defaults. */
export function checkChart(view: ChartView, ctx: Parameters<typeof buildChart>[1]): ChartProblem[] {
  const built = buildChart(view, ctx);
  if (!built.ok) return [built.problem];
  const { env } = ctx;
  const out: ChartProblem[] = [];
  const role = view.kind === 'histogram' ? 'histogram data' : 'barchart values';
  const text = view.kind === 'histogram' ? view.data : view.values;
  const unitText = view.kind === 'histogram' ? (view.x.range.lo.unit ?? view.x.range.hi.unit) : undefined;
  const unit = unitText ? parseUnitText(unitText) : undefined;
  let v: Value;
  try {
    v = evaluate(parseExpression(text, { names: [...env.names] }), env);
  } catch (e) {
    return [
      {
        message: `"${text}" at the parameter defaults: ${e instanceof Error ? e.message : String(e)}`,
        fix: 'change the defaults or the expression so it has a value',
      },
    ];
  }
  const listFix = 'give a list or a vector of numbers, e.g. list(2.1, 3.5, 2.8) or a model item that is one';
  if (v.kind !== 'list' && v.kind !== 'vector') {
    const what = v.kind === 'number' || v.kind === 'quantity' ? 'is one number' : `is ${kindWord(v)}`;
    out.push({ message: `${role} "${text}" ${what}, not a list of numbers`, fix: listFix });
  } else if (v.kind === 'list') {
    const bad = v.items.find((item) => numberInUnit(item, unit) === undefined);
    if (bad) {
      const holds =
        bad.kind === 'string' ? 'text' : bad.kind === 'quantity' ? 'a value in another unit' : kindWord(bad);
      out.push({
        message: `${role} "${text}" holds ${holds}, not only numbers`,
        fix: unitText ? `give the values in a unit of the axis (${unitText})` : 'give numbers only',
      });
    }
  }
  if (view.kind === 'barchart' && view.labels !== undefined) {
    try {
      const labels = evaluate(parseExpression(view.labels, { names: [...env.names] }), env);
      const values = numbersOf(v) ?? [];
      const count = labels.kind === 'list' || labels.kind === 'vector' ? labels.items.length : 1;
      if (count !== values.length)
        out.push({
          message: `barchart has ${values.length} values but ${count} label${count === 1 ? '' : 's'}`,
          fix: 'give one label per value',
        });
    } catch {
      // A label expression that fails is reported by building the chart.
    }
  }
  if (view.kind === 'histogram' && view.bins !== undefined) {
    let ok = false;
    try {
      const b = evaluate(parseExpression(view.bins, { names: [...env.names] }), env);
      ok = b.kind === 'number' && Number.isInteger(b.value) && b.value >= 1 && b.value <= MAX_BINS;
    } catch {
      ok = false;
    }
    if (!ok)
      out.push({
        message: `histogram bins "${view.bins}" is not a whole number from 1 to 200`,
        fix: 'write the number of bins, e.g. histogram(xs, x in 0..10, 20)',
      });
  }
  return out;
}
