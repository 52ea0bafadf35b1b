// The number rules every figure shares: nice steps, decimal places, rounding, snapping, ticks and
// the texts of numbers and points. Pure functions; nothing here reads the page.
import type { Words } from '../../i18n/words';

/** A point in world coordinates. */
export interface Point {
  readonly x: number;
  readonly y: number;
}

/** A step per axis, or one for both. */
export type Step = number | { readonly x: number; readonly y: number };

/** The bounds of a view in world coordinates. */
export interface Bounds {
  readonly xmin: number;
  readonly xmax: number;
  readonly ymin: number;
  readonly ymax: number;
}

/** The number of decimals of x: digits after the point of its mantissa minus its exponent, 0…20. */
export function decimals(x: number): number {
  if (x === 0 || !Number.isFinite(x)) return 0;
  const [mantissa, exp] = x.toExponential().split('e');
  const dot = mantissa.indexOf('.');
  const digits = dot < 0 ? 0 : mantissa.length - dot - 1;
  return Math.min(20, Math.max(0, digits - Number(exp)));
}

/** x rounded to d decimals (0…100), halves away from zero; −0 becomes 0. */
export function round(x: number, d: number): number {
  const places = Math.min(100, Math.max(0, Math.trunc(d)));
  if (!Number.isFinite(x) || x === 0) return x === 0 ? 0 : x;
  // Shifting the decimal exponent in text keeps 1.005 at 1.01, where x * 100 would give 100.49999.
  const [mantissa, exp] = Math.abs(x).toExponential().split('e');
  const scaled = Number(`${mantissa}e${Number(exp) + places}`);
  if (!(scaled < 1e21)) return x;
  const out = Math.sign(x) * Number(`${Math.round(scaled)}e-${places}`);
  return out === 0 ? 0 : out;
}

/** A step that reads well: 1, 2 or 5 times a power of ten near span / target. */
export function niceStep(span: number, target = 10): number {
  if (!(span > 0) || !Number.isFinite(span)) throw new RangeError(`span must be positive, got ${span}`);
  if (!(target > 0) || !Number.isFinite(target)) throw new RangeError(`target must be positive, got ${target}`);
  const n = span / target;
  const p = 10 ** Math.floor(Math.log10(n));
  const m = n / p;
  const step = (m < 1.5 ? 1 : m < 3 ? 2 : m < 7 ? 5 : 10) * p;
  return round(step, Math.max(0, -Math.log10(p)));
}

/** The default step of a handle: the nice step of the larger span with target 100. */
export function defaultHandleStep(bounds: Bounds): number {
  return niceStep(Math.max(bounds.xmax - bounds.xmin, bounds.ymax - bounds.ymin), 100);
}

/** x snapped to a multiple of step (when step is positive and finite) and clamped to [lo, hi]. */
export function snap(x: number, step: number | undefined, lo = -Infinity, hi = Infinity): number {
  let v = x;
  if (step !== undefined && step > 0 && Number.isFinite(step)) v = round(Math.round(x / step) * step, decimals(step));
  v = Math.min(hi, Math.max(lo, v));
  return v === 0 ? 0 : v;
}

/** The step of one axis. */
export function stepOf(step: Step | undefined, axis: 'x' | 'y'): number | undefined {
  return typeof step === 'number' ? step : step?.[axis];
}

/** A point snapped on each axis with its own step and clamped to the bounds. */
export function snapPoint(p: Point, step: Step | undefined, bounds: Bounds): Point {
  return {
    x: snap(p.x, stepOf(step, 'x'), bounds.xmin, bounds.xmax),
    y: snap(p.y, stepOf(step, 'y'), bounds.ymin, bounds.ymax),
  };
}

/** The multiples of step from lo to hi (at most 1000), each at the step's decimals. */
export function ticks(lo: number, hi: number, step: number): number[] {
  if (!(step > 0) || !Number.isFinite(step)) throw new RangeError(`tick step must be positive, got ${step}`);
  const d = decimals(step);
  const first = Math.ceil(round(lo / step, 9));
  const last = Math.floor(round(hi / step, 9));
  const out: number[] = [];
  for (let k = first; k <= last && out.length < 1000; k++) {
    const v = round(k * step, d);
    out.push(v === 0 ? 0 : v);
  }
  return out;
}

/** A plain decimal text of x without an exponent. */
function plainDecimal(x: number, d: number): string {
  const r = round(x, d);
  if (Math.abs(r) < 1e21 && Math.abs(r) >= 1e-7) return String(r);
  if (r === 0) return '0';
  return r.toFixed(Math.min(100, d)).replace(/\.?0+$/u, '');
}

/** The text of x: at 6 decimals without a step, at the step's decimals with one. */
export function numberText(x: number, step?: number): string {
  return plainDecimal(x, step === undefined ? 6 : decimals(step));
}

/** The number text with a leading hyphen written as the minus sign. */
export function signedText(x: number, step?: number): string {
  return numberText(x, step).replace(/^-/u, '\u2212');
}

/** A point as "(x, y)" through the words' number form; "; " between them when the mark is a comma. */
export function pointText(p: Point, words: Pick<Words, 'number' | 'decimalComma'>, step?: number): string {
  const sep = words.decimalComma ? '; ' : ', ';
  return `(${words.number(signedText(p.x, step))}${sep}${words.number(signedText(p.y, step))})`;
}
