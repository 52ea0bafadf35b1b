// The function plot's layout rules as pure functions: the power of ten an axis is written in, the
// axis titles, the margins and plot size for a host width, tick texts, the right-margin curve labels
// pushed apart, and where a dragged or stepped marker lands. The plot's DOM code only applies them.
import type { Words } from '../../i18n/words';
import { axisExponent } from './curves';
import { SUPERSCRIPT } from '../package/tex';
import { decimals, niceStep, round, signedText, ticks } from './numbers';

/** The plot's sizes in CSS pixels, which are its view units: the drawing is as wide as its host. */
export const PLOT_SIZES = Object.freeze({
  font: 13.5,
  tickFont: 11.5,
  hit: 22,
  knob: 6.5,
  focus: 11,
  gap: 6,
  dot: 4.5,
  minPlotHeight: 150,
  maxPlotHeight: 360,
  minEqualHeight: 60,
  maxEqualHeight: 1200,
  defaultWidth: 480,
});

/** Dash patterns of curves by series number (mod 6), so curves stay apart without colour. */
export const CURVE_DASHES: readonly string[] = Object.freeze([
  '',
  '8 5',
  '0.5 5',
  '10 4 0.5 4',
  '18 4 4 4',
  '10 4 0.5 4 0.5 4',
]);

/** The dash pattern of a series (none for series 0). */
export const curveDash = (series: number): string => CURVE_DASHES[((Math.trunc(series) % 6) + 6) % 6 || 0] ?? '';

/** One axis of a plot. */
export interface PlotAxis {
  readonly name: string;
  readonly lo: number;
  readonly hi: number;
  readonly unit?: string;
  /** TeX of the name. */
  readonly tex?: string;
  /** TeX of the unit. */
  readonly unitTex?: string;
}

/** Label and tick sizes for a computed host font size (the defaults without one). */
export function plotTextSizes(fontSize?: number): { readonly label: number; readonly tick: number } {
  if (!(fontSize !== undefined && fontSize > 0 && Number.isFinite(fontSize)))
    return { label: PLOT_SIZES.font, tick: PLOT_SIZES.tickFont };
  return {
    label: Math.min(Math.max(0.85 * fontSize, 12.5), 18),
    tick: Math.min(Math.max(0.68 * fontSize, 10.5), 14),
  };
}

/** Refuses an axis whose bounds are not finite or not increasing. */
export function checkAxis(axis: PlotAxis): PlotAxis {
  if (!Number.isFinite(axis.lo) || !Number.isFinite(axis.hi) || !(axis.lo < axis.hi))
    throw new RangeError(`plot axis ${axis.name} runs from ${axis.lo} to ${axis.hi}: it needs lo < hi`);
  return axis;
}

/** An integer in superscript digits, with the superscript minus. */
export const superscriptDigits = (n: number): string =>
  String(Math.trunc(n))
    .replace('-', '\u2212')
    .split('')
    .map((c) => SUPERSCRIPT[c] ?? c)
    .join('');

/** The TeX of an axis name: one letter as it is, a letter with a subscript, anything else in italic text. */
export function nameTex(name: string): string {
  if (/^\p{L}$/u.test(name)) return name;
  const sub = /^(\p{L})_([\p{L}\p{N}]+)$/u.exec(name);
  if (sub) return `${sub[1]}_{${sub[2]}}`;
  return `\\mathit{${name.replace(/_/gu, '\\_')}}`;
}

/** An axis title as plain text and as TeX, with the power of ten it is scaled by (0 for none). */
export function axisTitle(axis: PlotAxis, exponent: number): { readonly text: string; readonly tex: string } {
  const scale = exponent !== 0 ? `×10${superscriptDigits(exponent)}` : '';
  const inner = [scale, axis.unit ?? ''].filter(Boolean).join(' ');
  const text = inner ? `${axis.name} (${inner})` : axis.name;
  const name = axis.tex ?? nameTex(axis.name);
  const unitTex = axis.unitTex ?? (axis.unit ? `\\mathrm{${axis.unit}}` : '');
  const scaleTex = exponent !== 0 ? `\\times 10^{${exponent}}` : '';
  let tex = name;
  if (scaleTex && unitTex) tex += `\\,(${scaleTex}\\,${unitTex})`;
  else if (scaleTex) tex += `\\,(${scaleTex})`;
  else if (axis.unitTex) tex += axis.unitTex;
  else if (unitTex) tex += `\\,(${unitTex})`;
  return { text, tex };
}

/** The estimated width of a text at a font size. */
export const textWidth = (text: string, size: number): number => text.length * size * 0.62;

/** A tick value's text: divided by the axis's power of ten, at the step's decimals, through the words. */
export function tickText(value: number, step: number, exponent: number, words: Pick<Words, 'number'>): string {
  const k = 10 ** exponent;
  const v = round(value / k, 12);
  const s = round(step / k, 12);
  return words.number(signedText(v, s));
}

/** Ticks of an axis for a target count: the nice step and the values. */
export function axisTicks(
  lo: number,
  hi: number,
  target: number,
): { readonly step: number; readonly values: number[] } {
  const step = niceStep(hi - lo, target);
  return { step, values: ticks(lo, hi, step) };
}

/** What the layout needs to know. */
export interface LayoutInput {
  readonly width: number;
  readonly x: PlotAxis;
  readonly y: PlotAxis;
  readonly label: number;
  readonly tick: number;
  /** The widest curve label, or undefined when no labelled curve has points. */
  readonly curveLabelWidth?: number;
  readonly equalScale?: boolean;
  readonly words: Pick<Words, 'number'>;
}

/** Where everything of the plot sits, in view units. */
export interface PlotLayout {
  readonly width: number;
  readonly height: number;
  readonly left: number;
  readonly right: number;
  readonly top: number;
  readonly bottom: number;
  readonly pw: number;
  readonly ph: number;
  readonly xExponent: number;
  readonly yExponent: number;
  readonly xTicks: { readonly step: number; readonly values: number[] };
  readonly yTicks: { readonly step: number; readonly values: number[] };
}

/** Lays out a plot for a host width. */
export function plotLayout(input: LayoutInput): PlotLayout {
  const { x, y, label, tick, words } = input;
  const w = input.width > 0 ? input.width : PLOT_SIZES.defaultWidth;
  const xExponent = axisExponent(x.lo, x.hi);
  const yExponent = axisExponent(y.lo, y.hi);
  const yGuess = axisTicks(y.lo, y.hi, 8);
  const yTexts = [...yGuess.values.map((v) => tickText(v, yGuess.step, yExponent, words)), '0'];
  const left = Math.ceil(Math.max(...yTexts.map((t) => textWidth(t, tick))) + 10);
  const lastX = axisTicks(x.lo, x.hi, 10);
  const lastText = lastX.values.length
    ? tickText(lastX.values[lastX.values.length - 1], lastX.step, xExponent, words)
    : '';
  const labelsWidth = input.curveLabelWidth !== undefined ? input.curveLabelWidth + 2 * PLOT_SIZES.gap : 0;
  const right = Math.ceil(Math.min(Math.max(labelsWidth, textWidth(lastText, tick) / 2 + 4, 12), 0.32 * w));
  const top = Math.ceil(1.9 * label);
  const bottom = Math.ceil(1.4 * tick + 8 + 1.6 * label);
  const pw = Math.max(40, w - left - right);
  const ph = input.equalScale
    ? Math.min(Math.max((pw * (y.hi - y.lo)) / (x.hi - x.lo), PLOT_SIZES.minEqualHeight), PLOT_SIZES.maxEqualHeight)
    : Math.min(Math.max(0.6 * pw, PLOT_SIZES.minPlotHeight), PLOT_SIZES.maxPlotHeight);
  const xTicks = axisTicks(x.lo, x.hi, Math.min(Math.max(Math.round(pw / 55), 4), 10));
  const yTicks = axisTicks(y.lo, y.hi, Math.min(Math.max(Math.round(ph / 32), 4), 8));
  return {
    width: w,
    height: top + ph + bottom,
    left,
    right,
    top,
    bottom,
    pw,
    ph,
    xExponent,
    yExponent,
    xTicks,
    yTicks,
  };
}

/** Data to view and back for a layout. */
export function plotTransform(layout: PlotLayout, x: PlotAxis, y: PlotAxis) {
  const { left, top, pw, ph } = layout;
  return {
    toView: (px: number, py: number) => ({
      x: left + ((px - x.lo) / (x.hi - x.lo)) * pw,
      y: top + ((y.hi - py) / (y.hi - y.lo)) * ph,
    }),
    toData: (vx: number, vy: number) => ({
      x: x.lo + ((vx - left) / pw) * (x.hi - x.lo),
      y: y.hi - ((vy - top) / ph) * (y.hi - y.lo),
    }),
  };
}

/** The x tick texts kept: one whose left end comes within 6 of the previous kept one's right end is skipped. */
export function keptXTicks(
  items: readonly { readonly at: number; readonly text: string }[],
  tick: number,
): { readonly at: number; readonly text: string }[] {
  const kept: { at: number; text: string }[] = [];
  let lastRight = -Infinity;
  for (const item of items) {
    const half = textWidth(item.text, tick) / 2;
    if (item.at - half < lastRight + 6) continue;
    kept.push(item);
    lastRight = item.at + half;
  }
  return kept;
}

/** Curve labels' heights: held half a label inside the plot, pushed 1.25 labels apart, lifted back when they overflow. */
export function spreadLabels(
  wanted: readonly { readonly id: string; readonly y: number }[],
  top: number,
  bottom: number,
  size: number,
): Map<string, number> {
  const lo = top + size / 2;
  const hi = bottom - size / 2;
  const sorted = wanted.map((w) => ({ id: w.id, y: Math.min(Math.max(w.y, lo), hi) })).sort((a, b) => a.y - b.y);
  for (let i = 1; i < sorted.length; i++)
    if (sorted[i].y < sorted[i - 1].y + 1.25 * size) sorted[i].y = sorted[i - 1].y + 1.25 * size;
  const excess = sorted.length ? sorted[sorted.length - 1].y - hi : 0;
  if (excess > 0) for (const s of sorted) s.y -= excess;
  return new Map(sorted.map((s) => [s.id, s.y]));
}

/** A marker's range and step grid. */
export interface MarkerGrid {
  readonly min: number;
  readonly max: number;
  readonly step: number;
  readonly origin: number;
}

/** A dragged x on the marker's step grid (counted from its origin), clamped to its range. */
export function snapMarker(x: number, g: MarkerGrid): number {
  const d = Math.max(decimals(g.step), decimals(g.origin));
  const v = round(g.origin + Math.round((x - g.origin) / g.step) * g.step, d);
  return Math.min(g.max, Math.max(g.min, v));
}

/** A key's move from x toward target, landing on the next grid point in the key's direction. */
export function stepMarker(x: number, target: number, g: MarkerGrid): number {
  const k = Math.round((target - x) / g.step);
  const r = round((x - g.origin) / g.step, 9);
  const index = k > 0 ? Math.floor(r) + k : Math.ceil(r) + k;
  const d = Math.max(decimals(g.step), decimals(g.origin));
  const v = round(g.origin + index * g.step, d);
  return Math.min(g.max, Math.max(g.min, v));
}
