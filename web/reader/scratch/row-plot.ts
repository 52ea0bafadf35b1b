// What the plot of scratch-paper rows shows, as pure functions: the axis letter and the sliders the
// rows share, the horizontal range (chosen around an equation's curve, or the learner's own), a
// vertical range fitted over the sliders' ends so it stays put while they move, each row's curve
// and description, and each row's value at the marker with the sentence that speaks it.
import type { Words } from '../../i18n/words';
import type { Plot } from '../math/working/result';
import {
  equationWindow,
  rangeOfFunctions,
  roots,
  sample,
  sampleForPlot,
  ticksWithStep,
  traceEquation,
} from '../figures/curves';
import { describeCurve, describeEquation } from '../figures/describe-curve';
import { decimals, niceStep, round, type Bounds, type Point } from '../figures/numbers';
import type { PlotCurve, PlotItem } from '../figures/plot';
import { spokenNumber } from '../figures/plot-model';

/** How wide the plot starts, how far a slider reaches and where it starts, how many rows it holds. */
export const ROW_PLOT = Object.freeze({
  lo: -10,
  hi: 10,
  sliderLo: -5,
  sliderHi: 5,
  sliderStep: 0.1,
  sliderStart: 1,
  maxCurves: 6,
});

/** A scratch row on the plot. */
export interface PlottedRow {
  readonly key: number;
  /** Its line number from 1. */
  readonly line: number;
  readonly series: number;
  readonly plot: Plot;
}

/** What the plot remembers while the scratch paper lives (and what is saved with the rows). */
export interface RowPlotMemory {
  lo: number;
  hi: number;
  x: number;
  sliders: Record<string, number>;
  /** The learner has set the range. */
  ranged: boolean;
}

/** A fresh memory: the default range, the marker at 0, no sliders moved. */
export const freshMemory = (): RowPlotMemory => ({
  lo: ROW_PLOT.lo,
  hi: ROW_PLOT.hi,
  x: 0,
  sliders: {},
  ranged: false,
});

/** The horizontal axis's letter: the one every function row shares, else x. */
export function rowPlotAxis(rows: readonly PlottedRow[]): string {
  const axes = new Set(rows.map((r) => (r.plot.kind === 'equation' ? 'x' : (r.plot.axis ?? 'x'))));
  return axes.size === 1 ? [...axes][0] : 'x';
}

/** Every slider letter of the rows, sorted. */
export function rowPlotSliders(rows: readonly PlottedRow[]): string[] {
  return [...new Set(rows.flatMap((r) => r.plot.sliders))].sort();
}

/** A row's slider values in its own order (the start value for any not set). */
const argsOf = (plot: Plot, values: Readonly<Record<string, number>>) =>
  plot.sliders.map((s) => values[s] ?? ROW_PLOT.sliderStart);

/** y = f(x) of a function row at slider values. */
export function rowFunction(plot: Plot, values: Readonly<Record<string, number>>) {
  const args = argsOf(plot, values);
  return (x: number) => plot.at(x, ...args);
}

/** F(x, y) of an equation row at slider values (left minus right). */
export function rowEquation(plot: Plot, values: Readonly<Record<string, number>>) {
  const args = argsOf(plot, values);
  return (x: number, y: number) => plot.at(x, y, ...args);
}

/** The automatic horizontal range and the vertical middle. */
export function autoRange(
  rows: readonly PlottedRow[],
  values: Readonly<Record<string, number>>,
): { readonly lo: number; readonly hi: number; readonly middle: number } {
  const equations = rows.filter((r) => r.plot.kind === 'equation');
  const plain = { lo: ROW_PLOT.lo, hi: ROW_PLOT.hi, middle: 0 };
  if (!equations.length) return plain;
  const windows = equations.map((r) => equationWindow(rowEquation(r.plot, values))).filter((w) => w !== undefined);
  const bounded = windows.filter((w) => w.bounded);
  if (!bounded.length) {
    const s = Math.max(0, ...windows.map((w) => w.scale));
    return s <= 10 ? plain : { lo: -s, hi: s, middle: 0 };
  }
  const box = {
    xmin: Math.min(...bounded.map((w) => w.bounds.xmin)),
    xmax: Math.max(...bounded.map((w) => w.bounds.xmax)),
    ymin: Math.min(...bounded.map((w) => w.bounds.ymin)),
    ymax: Math.max(...bounded.map((w) => w.bounds.ymax)),
  };
  const half = Math.max((box.xmax - box.xmin) / 2, (box.ymax - box.ymin) / 2 / 0.6) * 1.3;
  if (!(half > 0) || !Number.isFinite(half)) return plain;
  const a = niceStep(half, 5);
  const d = decimals(a);
  const cx = (box.xmin + box.xmax) / 2;
  const cy = (box.ymin + box.ymax) / 2;
  return {
    lo: round(Math.floor((cx - half) / a) * a, d),
    hi: round(Math.ceil((cx + half) / a) * a, d),
    middle: round(cy, d + 1),
  };
}

/** The vertical range: equal scale around the middle with an equation, else fitted over the sliders' ends. */
export function verticalRange(
  rows: readonly PlottedRow[],
  lo: number,
  hi: number,
  middle: number,
): { readonly lo: number; readonly hi: number; readonly step: number } {
  if (rows.some((r) => r.plot.kind === 'equation')) {
    const span = (hi - lo) * 0.6;
    return {
      lo: middle - span / 2,
      hi: middle + span / 2,
      step: ticksWithStep(middle - span / 2, middle + span / 2).step,
    };
  }
  const functions = rows.filter((r) => r.plot.kind === 'function');
  const sliders = rowPlotSliders(functions);
  const states: Record<string, number>[] = [{}];
  for (const s of sliders) for (const end of [ROW_PLOT.sliderLo, ROW_PLOT.sliderHi]) states.push({ [s]: end });
  const fs = states.flatMap((state) => functions.map((r) => rowFunction(r.plot, state)));
  // A coarse look first: with no value anywhere in the range there is nothing to fit.
  const anyValue = fs.some((f) => sample(f, lo, hi, { intervals: 64, maxDepth: 0 }).length > 0);
  const range = anyValue ? rangeOfFunctions(fs, lo, hi) : undefined;
  if (!range || !Number.isFinite(range.lo) || !Number.isFinite(range.hi) || !(range.lo < range.hi))
    return { lo: -1, hi: 1, step: 0.5 };
  return range;
}

/** A curve's label: the row's text when short, else its line. */
const labelOf = (row: PlottedRow, words: Words) =>
  row.plot.text.length <= 14
    ? { label: row.plot.text, tex: row.plot.tex }
    : {
        label: words.t('working.plotLineShort', { n: row.line }),
        tex: `\\text{${words.t('working.plotLineShort', { n: row.line })}}`,
      };

/** The rows' curves over the window with their descriptions, and the plot's description. */
export function rowCurves(
  rows: readonly PlottedRow[],
  x: { readonly lo: number; readonly hi: number },
  y: { readonly lo: number; readonly hi: number },
  values: Readonly<Record<string, number>>,
  words: Words,
): { readonly curves: PlotCurve[]; readonly description: string } {
  const f = { x: (v: number) => spokenNumber(v, words), y: (v: number) => spokenNumber(v, words) };
  const sentences: string[] = [];
  const curves = rows.map((row): PlotCurve => {
    const { label, tex } = labelOf(row, words);
    const id = `row-${row.key}`;
    if (row.plot.kind === 'function') {
      const runs = sampleForPlot(rowFunction(row.plot, values), x.lo, x.hi, y);
      sentences.push(words.t('curve.of', { name: row.plot.text, shape: describeCurve(runs, f, y, words) }));
      return { id, series: row.series, segments: runs, label, tex };
    }
    const bounds: Bounds = { xmin: x.lo, xmax: x.hi, ymin: y.lo, ymax: y.hi };
    const traced = traceEquation(rowEquation(row.plot, values), bounds);
    sentences.push(words.t('curve.equation', { name: row.plot.text, shape: describeEquation(traced, bounds, words) }));
    return { id, series: row.series, segments: traced.pieces, label, tex };
  });
  return { curves, description: sentences.length ? `${sentences.join('. ')}.` : '' };
}

/** A row's value at the marker: a function's y (or none), an equation's points. */
export type RowValue =
  { readonly kind: 'function'; readonly y?: number } | { readonly kind: 'equation'; readonly ys: readonly number[] };

/** Each row's value at x over the vertical range. */
export function rowValuesAt(
  rows: readonly PlottedRow[],
  x: number,
  y: { readonly lo: number; readonly hi: number },
  values: Readonly<Record<string, number>>,
): RowValue[] {
  const tiny = 1e-9 * (y.hi - y.lo);
  return rows.map((row) => {
    if (row.plot.kind === 'function') {
      let v: number | undefined;
      try {
        v = rowFunction(row.plot, values)(x);
      } catch {
        v = undefined;
      }
      return { kind: 'function', ...(v !== undefined && Number.isFinite(v) ? { y: v } : {}) };
    }
    const F = rowEquation(row.plot, values);
    const ys = roots((t) => F(x, t), y.lo, y.hi).map((t) => (Math.abs(t) < tiny ? 0 : t));
    return { kind: 'equation', ys };
  });
}

/** The text of a row's value: "y = −2 or 2", "no point here", a number, or "no value". */
export function rowValueText(value: RowValue, words: Words): string {
  if (value.kind === 'function')
    return value.y !== undefined ? spokenNumber(value.y, words) : words.t('explore.noValue');
  if (!value.ys.length) return words.t('working.noPoint');
  const ys = value.ys.map((v) => spokenNumber(v, words));
  const list =
    ys.length <= 4 ? words.list(ys, 'or') : words.t('working.pointsAnd', { list: ys.slice(0, 4).join(', ') });
  return `y = ${list}`;
}

/** What the marker says at x: the axis, the value and every row's value. */
export function spokenAt(
  axis: string,
  x: number,
  rows: readonly PlottedRow[],
  values: readonly RowValue[],
  words: Words,
): string {
  const each = rows.map((row, i) =>
    words.t('working.rowValue', { n: row.line, value: rowValueText(values[i], words) }),
  );
  return `${axis} = ${spokenNumber(x, words)}: ${each.join('; ')}`;
}

/** The marker's height: the first row's value, or the last of its points. */
export function markerHeight(values: readonly RowValue[]): number | undefined {
  const first = values[0];
  if (!first) return undefined;
  return first.kind === 'function' ? first.y : first.ys[first.ys.length - 1];
}

/** The points where each equation row meets the marker's vertical line, in the row's series. */
export function equationPoints(rows: readonly PlottedRow[], x: number, values: readonly RowValue[]): PlotItem[] {
  const items: PlotItem[] = [];
  rows.forEach((row, i) => {
    const v = values[i];
    if (v.kind !== 'equation' || !v.ys.length) return;
    items.push({ kind: 'points', id: `at-${row.key}`, series: row.series, points: v.ys.map((y): Point => ({ x, y })) });
  });
  return items;
}

/** The marker's step: a fiftieth of the range's tick step. */
export const markerStep = (lo: number, hi: number): number => ticksWithStep(lo, hi).step / 50;
