// Exact fractions: best rational approximations, small denominators, exact
// decimals and the exact value of a syntax tree, computed in BigInt and held
// to safe-integer numerators and denominators.

import type { Node, Value } from '../expr';
import { gcd, rationalOf, reduceWithin, wholePower, type Rational, type RationalRules } from './rational';

/** A fraction in lowest terms: den > 0, both at most 2^53 − 1 in magnitude, 0 never −0. */
export interface Fraction {
  readonly num: number;
  readonly den: number;
}

/** A fraction as sign, whole part and proper remainder. */
export interface MixedParts {
  readonly sign: 1 | -1;
  readonly whole: number;
  readonly num: number;
  readonly den: number;
}

const LIMIT = BigInt(Number.MAX_SAFE_INTEGER);

type Q = Rational;

/** n/d reduced, or undefined outside the fraction limits. */
function reduce(n: bigint, d: bigint): Q | undefined {
  return reduceWithin(n, d, LIMIT);
}

function toFraction(q: Q | undefined): Fraction | undefined {
  if (!q) return undefined;
  const num = Number(q.n);
  return Object.freeze({ num: num === 0 ? 0 : num, den: Number(q.d) });
}

/** num/den reduced, the sign on the numerator; undefined unless both are safe integers and den ≠ 0. */
export function reducedFraction(num: number, den: number): Fraction | undefined {
  if (!Number.isSafeInteger(num) || !Number.isSafeInteger(den) || den === 0) return undefined;
  return toFraction(reduce(BigInt(num), BigInt(den)));
}

/** The best rational approximation of x by continued fractions, within 1e-12 relative, or undefined. */
export function fractionOf(x: number, maxDen = 10000): Fraction | undefined {
  if (!Number.isFinite(x)) return undefined;
  const tolerance = 1e-12 * Math.max(1, Math.abs(x));
  let [h2, h1, k2, k1] = [0, 1, 1, 0];
  let s = x;
  for (let step = 0; step < 64; step++) {
    const c = Math.floor(s);
    const h = c * h1 + h2;
    const k = c * k1 + k2;
    if (k > maxDen || !Number.isSafeInteger(h)) return undefined;
    if (Math.abs(x - h / k) <= tolerance) return reducedFraction(h, k);
    if (s - c === 0) return undefined;
    s = 1 / (s - c);
    [h2, h1, k2, k1] = [h1, h, k1, k];
  }
  return undefined;
}

/** The fraction with the smallest denominator from 2 to maxDen that x is (within 1e-9 relative), or undefined. */
export function smallFraction(x: number, maxDen = 12): Fraction | undefined {
  if (!Number.isFinite(x) || Number.isInteger(x)) return undefined;
  for (let n = 2; n <= maxDen; n++) {
    const t = Math.floor(x * n + 0.5);
    if (!Number.isSafeInteger(t) || gcd(BigInt(t), BigInt(n)) !== 1n) continue;
    if (Math.abs(x - t / n) <= 1e-9 * Math.abs(x)) return reducedFraction(t, n);
  }
  return undefined;
}

const DECIMAL = /^(\d*)(?:\.(\d*))?(?:[eE]([+-]?\d+))?$/;

/** The exact rational of a decimal text, or undefined. */
function decimalQ(text: string): Q | undefined {
  const m = DECIMAL.exec(text.trim());
  if (!m) return undefined;
  const [, whole = '', frac = ''] = m;
  if (!whole && !frac) return undefined;
  const digits = (whole + frac).replace(/^0+/, '');
  if (!digits) return { n: 0n, d: 1n };
  const exp = (m[3] ? Number(m[3]) : 0) - frac.length;
  if (Math.abs(exp + digits.length - 1) > 40) return undefined;
  const n = BigInt(digits);
  return exp >= 0 ? reduce(n * 10n ** BigInt(exp), 1n) : reduce(n, 10n ** BigInt(-exp));
}

/** The exact fraction of a decimal text such as 0.125 or 2.5e3, or undefined. */
export function exactDecimal(text: string): Fraction | undefined {
  return toFraction(decimalQ(text));
}

function ofNumber(x: number): Q | undefined {
  if (Number.isSafeInteger(x)) return { n: BigInt(x), d: 1n };
  const f = fractionOf(x);
  return f && { n: BigInt(f.num), d: BigInt(f.den) };
}

function compareQ(a: Q, b: Q): number {
  const l = a.n * b.d;
  const r = b.n * a.d;
  return l < r ? -1 : l > r ? 1 : 0;
}

/** Exact values as fractions take them: decimal literals, plain-number vars, whole powers up to 64, abs, min and max. */
function fractionRules(vars: ReadonlyMap<string, Value>): RationalRules {
  return {
    limit: LIMIT,
    literal: (node) => decimalQ(node.raw),
    name(name) {
      const v = vars.get(name);
      return v?.kind === 'number' ? ofNumber(v.value) : undefined;
    },
    power: (base, exponent) =>
      exponent.d === 1n && exponent.n <= 64n && exponent.n >= -64n ? wholePower(base, exponent.n, LIMIT) : undefined,
    call(name, qs) {
      if (name === 'abs' && qs.length === 1) return { n: qs[0].n < 0n ? -qs[0].n : qs[0].n, d: qs[0].d };
      if (name === 'min') return qs.reduce((best, q) => (compareQ(q, best) < 0 ? q : best));
      if (name === 'max') return qs.reduce((best, q) => (compareQ(q, best) > 0 ? q : best));
      return undefined;
    },
  };
}

/** The exact rational value of a tree of numbers, plain-number vars, + − × ÷, whole powers, abs, min and max; or undefined. */
export function exactValue(node: Node, vars: ReadonlyMap<string, Value> = new Map()): Fraction | undefined {
  return toFraction(rationalOf(node, fractionRules(vars)));
}

/** Whether two fractions are the same number. */
export function fractionsEqual(a: Fraction, b: Fraction): boolean {
  return a.num === b.num && a.den === b.den;
}

/** The fraction as a double. */
export function fractionValue(f: Fraction): number {
  return f.num / f.den;
}

/** Sign, whole part and proper remainder of a fraction. */
export function mixedParts(f: Fraction): MixedParts {
  const a = Math.abs(f.num);
  return { sign: f.num < 0 ? -1 : 1, whole: Math.floor(a / f.den), num: a % f.den, den: f.den };
}

/** A fraction as text: 3/2, or -1 1/2 as a mixed number. */
export function fractionText(f: Fraction, mixed = false): string {
  if (f.den === 1) return String(f.num);
  if (!mixed || Math.abs(f.num) < f.den) return `${f.num}/${f.den}`;
  const p = mixedParts(f);
  return `${p.sign < 0 ? '-' : ''}${p.whole} ${p.num}/${p.den}`;
}

/** A fraction as TeX: \frac{1}{2}, or 2\frac{1}{3} as a mixed number. */
export function fractionTex(f: Fraction, mixed = false): string {
  if (f.den === 1) return String(f.num);
  const p = mixedParts(f);
  const sign = p.sign < 0 ? '-' : '';
  if (!mixed || p.whole === 0) return `${sign}\\frac{${Math.abs(f.num)}}{${f.den}}`;
  return `${sign}${p.whole}\\frac{${p.num}}{${p.den}}`;
}
