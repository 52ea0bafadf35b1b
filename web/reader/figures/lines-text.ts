// The small shared rules of the answer figures (number line, tape, grid, map): writing SVG markup
// as text, estimating text widths, and writing numbers and fractions the way the figures show them.
import type { Words } from '../../i18n/words';
import type { LineFigure, LinesFigure } from '../views/figure-model';
import { niceStep } from './numbers';

/** An attribute value; missing or false values are left out. */
export type AttrValue = string | number | boolean | undefined | null;

/** The attributes of an element, written in the order given. */
export type Attrs = Readonly<Record<string, AttrValue>>;

// Control characters other than tab, line feed and carriage return cannot stand in XML.
// eslint-disable-next-line no-control-regex
const CONTROL = /[\u0000-\u0008\u000b\u000c\u000e-\u001f\u007f]/gu;
const ENTITIES: Readonly<Record<string, string>> = {
  '&': '&amp;',
  '<': '&lt;',
  '>': '&gt;',
  '"': '&quot;',
  "'": '&#39;',
};

/** Text or an attribute value made safe for markup: entities for the five specials, control characters removed. */
export function escapeMarkup(text: string): string {
  return text.replace(CONTROL, '').replace(/[&<>"']/gu, (c) => ENTITIES[c]);
}

/** A number as markup writes it: at most two decimals, never −0. */
export function n2(x: number): string {
  const r = Math.round(x * 100) / 100;
  return Object.is(r, -0) || r === 0 ? '0' : String(r);
}

/** One element: attributes in order (missing and false ones left out), self-closed without content. */
export function el(tag: string, attrs: Attrs, content?: string): string {
  let out = `<${tag}`;
  for (const [name, value] of Object.entries(attrs)) {
    if (value === undefined || value === null || value === false) continue;
    const text = value === true ? name : typeof value === 'number' ? n2(value) : escapeMarkup(value);
    out += ` ${name}="${text}"`;
  }
  return content === undefined || content === '' ? `${out}/>` : `${out}>${content}</${tag}>`;
}

/** How a text is drawn: colour, size and optional weight and italics. */
export interface TextStyle {
  readonly fill: string;
  readonly size: number;
  readonly weight?: number;
  readonly italic?: boolean;
  readonly anchor?: 'start' | 'middle' | 'end';
}

/** A text element at (x, y) carrying its fill, size, font and optional weight and italics in its style. */
export function textEl(x: number, y: number, text: string, style: TextStyle, extra: Attrs = {}): string {
  const css = [
    `fill:${style.fill}`,
    `font-size:${n2(style.size)}px`,
    'font-family:inherit',
    style.weight ? `font-weight:${style.weight}` : '',
    style.italic ? 'font-style:italic' : '',
  ]
    .filter(Boolean)
    .join(';');
  return el('text', { x, y, 'text-anchor': style.anchor ?? 'start', style: css, ...extra }, escapeMarkup(text));
}

/** A line with round caps in a colour. */
export function lineEl(
  x1: number,
  y1: number,
  x2: number,
  y2: number,
  stroke: string,
  width: number,
  extra: Attrs = {},
): string {
  return el('line', {
    x1,
    y1,
    x2,
    y2,
    style: `stroke:${stroke};stroke-width:${n2(width)};stroke-linecap:round`,
    ...extra,
  });
}

/** The width a text of n characters takes at a size: 0.56·n·size + 2. */
export function textWidth(text: string, size: number): number {
  return 0.56 * Array.from(text).length * size + 2;
}

/** A box in figure units. */
export interface Box {
  readonly x0: number;
  readonly y0: number;
  readonly x1: number;
  readonly y1: number;
}

/** Whether two boxes overlap. */
export function boxesMeet(a: Box, b: Box): boolean {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

/** A value rounded to 12 significant digits (never −0). */
export function round12(x: number): number {
  const r = Number(x.toPrecision(12));
  return r === 0 ? 0 : r;
}

const gcd = (a: number, b: number): number => (b === 0 ? a : gcd(b, a % b));

/** A value as a fraction of denominator d: sign, whole part (for mixed) and the fraction reduced; none when whole or off the 1/d steps. */
export interface FractionParts {
  readonly negative: boolean;
  readonly whole: number;
  readonly num: number;
  readonly den: number;
}

/** The reduced fraction a value stands for on a line marked in 1/d, or undefined (whole numbers and values between marks). */
export function fractionParts(value: number, d: number | undefined, mixed: boolean): FractionParts | undefined {
  if (!d || d <= 1) return undefined;
  const scaled = value * d;
  const r = Math.round(scaled);
  if (Math.abs(scaled - r) > 1e-6 || r % d === 0) return undefined;
  const g = gcd(Math.abs(r), d);
  const num = Math.abs(r) / g;
  const den = d / g;
  const whole = mixed && num > den ? Math.floor(num / den) : 0;
  return { negative: r < 0, whole, num: num - whole * den, den };
}

/** A fraction written flat: "−5/4", or "1 1/4" as a mixed number. */
export function fractionText(parts: FractionParts): string {
  const sign = parts.negative ? '\u2212' : '';
  return parts.whole ? `${sign}${parts.whole} ${parts.num}/${parts.den}` : `${sign}${parts.num}/${parts.den}`;
}

/** A value's text: 12 significant digits, whole numbers from 10 000 grouped in threes, the minus sign, the words' decimal mark. */
export function figureNumber(value: number, words: Pick<Words, 'number'>): string {
  const r = round12(value);
  const abs = Math.abs(r);
  let text: string;
  if (Number.isInteger(r) && abs >= 1e4 && abs < 1e15) {
    text = String(abs).replace(/\B(?=(\d{3})+$)/gu, ' ');
    if (r < 0) text = `-${text}`;
  } else {
    text = words.number(r);
  }
  return text.replace(/^-/u, '\u2212');
}

/** Whether the learner's presentation writes improper fractions as mixed numbers. */
export const wantsMixed = (words: Pick<Words, 'presentation'>): boolean => words.presentation?.fractionForm === 'mixed';

/** A value on a line: a fraction when it sits on a 1/fractions mark that is not whole, else the number text. */
export function lineValueText(
  value: number,
  fractions: number | undefined,
  words: Pick<Words, 'number' | 'presentation'>,
): string {
  const parts = fractionParts(value, fractions, wantsMixed(words));
  return parts ? fractionText(parts) : figureNumber(value, words);
}

/** The TeX of a fraction on a line marked in 1/d (mixed when asked), or undefined when the value is not one. */
export function fractionTex(value: number, d: number | undefined, mixed: boolean): string | undefined {
  const parts = fractionParts(value, d, mixed);
  if (!parts) return undefined;
  const frac = `\\frac{${parts.num}}{${parts.den}}`;
  return `${parts.negative ? '-' : ''}${parts.whole ? `${parts.whole}${frac}` : frac}`;
}

/** The step of the major ticks over a span: 1, 2, 5 or 10 × 10^k dividing it into at most 10, at least 1 between whole ends. */
export function majorStep(lo: number, hi: number): number {
  const span = hi - lo;
  let r = 10 ** Math.floor(Math.log10(span / 3));
  if (span / (10 * r) >= 3 - 1e-9) r *= 10;
  const whole = Number.isInteger(lo) && Number.isInteger(hi) && span >= 2;
  for (const step of [r, 2 * r, 5 * r, 10 * r]) {
    if (span / step <= 10 + 1e-9 && (!whole || step >= 1)) return round12(step);
  }
  return round12(10 * r);
}

/** The step a position moves by: 1/fractions or the tick step on a line, else the nice step of the span over 100; 1 on a grid or map. */
export function defaultPositionStep(figure: LinesFigure): number {
  switch (figure.kind) {
    case 'line':
      return lineStep(figure);
    case 'tape':
      return niceStep(figure.hi - figure.lo, 100);
    default:
      return 1;
  }
}

function lineStep(figure: LineFigure): number {
  if (figure.fractions && figure.fractions > 1) return 1 / figure.fractions;
  if (figure.tickStep) return figure.tickStep;
  const axis = figure.axes[0];
  return niceStep(axis.hi - axis.lo, 100);
}

/** v snapped to origin + k·step, rounded to 12 significant digits and held inside [min, max]. */
export function snapTo(v: number, origin: number, step: number, min: number, max: number): number {
  const k = step > 0 ? Math.round((v - origin) / step) : 0;
  const r = round12(origin + k * step);
  return Math.min(max, Math.max(min, r));
}
