// Exact rational values of working sides, so that 0.1 + 0.2 = 0.3 holds and
// a rounding is judged on the exact difference; numerators and denominators
// up to 2^4096.

import type { Node, NumberNode } from '../../expr/parser';
import { rationalOf, reduceWithin, wholePower, type Rational } from '../rational';

/** An exact rational: d > 0, in lowest terms. */
export type Exact = Rational;

const LIMIT = 1n << 4096n;
const MAX_EXPONENT = 1000;

/** The exact value of a number literal's text, or of a safe integer written otherwise. */
function literal(node: NumberNode): Exact | undefined {
  const m = /^(\d*)(?:\.(\d*))?(?:[eE]([+-]?\d+))?$/.exec(node.raw);
  if (!m || (!m[1] && !m[2])) return Number.isSafeInteger(node.value) ? { n: BigInt(node.value), d: 1n } : undefined;
  const exp = m[3] ? Number(m[3]) : 0;
  if (Math.abs(exp) > MAX_EXPONENT) return undefined;
  const frac = m[2] ?? '';
  const n = BigInt((m[1] || '0') + frac);
  const e = exp - frac.length;
  return e >= 0 ? reduceWithin(n * 10n ** BigInt(e), 1n, LIMIT) : reduceWithin(n, 10n ** BigInt(-e), LIMIT);
}

function bitLength(x: bigint): number {
  return (x < 0n ? -x : x).toString(2).length;
}

function power(base: Exact, exponent: Exact): Exact | undefined {
  if (exponent.d !== 1n || (base.n === 0n && exponent.n === 0n)) return undefined;
  const p = exponent.n < 0n ? -exponent.n : exponent.n;
  // Refuse before computing a power that surely passes 2^4096: x^p has at
  // least (bits − 1)·p + 1 bits. Bases 0 and ±1 stay small.
  const bits = BigInt(Math.max(bitLength(base.n), bitLength(base.d)));
  if (bits > 1n && (bits - 1n) * p + 1n > 4097n) return undefined;
  return wholePower(base, exponent.n, LIMIT);
}

/** The exact value of a side, given exact values of bound names; undefined where none can be formed. */
export function exactOf(node: Node, bound: (name: string) => Exact | undefined): Exact | undefined {
  return rationalOf(node, { limit: LIMIT, literal, name: bound, power });
}
/** Whether two exact values are equal. */
export function exactEqual(a: Exact, b: Exact): boolean {
  return a.n === b.n && a.d === b.d;
}

/** Whether 2|a − b| ≤ 10^p exactly: a and b round to the same value at place p. */
export function exactRoundsTo(a: Exact, b: Exact, p: number): boolean {
  const diffN = a.n * b.d - b.n * a.d;
  const diff = diffN < 0n ? -diffN : diffN;
  const den = a.d * b.d;
  // 2 · diff / den ≤ 10^p
  return p >= 0 ? 2n * diff <= den * 10n ** BigInt(p) : 2n * diff * 10n ** BigInt(-p) <= den;
}
