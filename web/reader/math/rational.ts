// Exact rational arithmetic over syntax trees in BigInt, within a limit on
// numerators and denominators; the callers decide literals, names, powers
// and calls.

import type { Node, NumberNode } from '../expr/parser';

/** An exact rational in lowest terms with d > 0. */
export interface Rational {
  readonly n: bigint;
  readonly d: bigint;
}

/** Greatest common divisor of two BigInts (non-negative). */
export function gcd(a: bigint, b: bigint): bigint {
  a = a < 0n ? -a : a;
  b = b < 0n ? -b : b;
  while (b) [a, b] = [b, a % b];
  return a;
}

/** n/d reduced with a positive denominator, or undefined when d is 0 or either passes `limit`. */
export function reduceWithin(n: bigint, d: bigint, limit: bigint): Rational | undefined {
  if (d === 0n) return undefined;
  if (d < 0n) [n, d] = [-n, -d];
  const g = gcd(n, d) || 1n;
  n /= g;
  d /= g;
  return n > limit || -n > limit || d > limit ? undefined : { n, d };
}

/** How a caller's trees get exact values. */
export interface RationalRules {
  readonly limit: bigint;
  literal(node: NumberNode): Rational | undefined;
  name(name: string): Rational | undefined;
  power(base: Rational, exponent: Rational): Rational | undefined;
  call?(name: string, args: readonly Rational[]): Rational | undefined;
}

/** The exact value of a tree of literals, names, signs, + − × ÷ and the powers and calls the rules allow. */
export function rationalOf(node: Node, rules: RationalRules): Rational | undefined {
  switch (node.type) {
    case 'number':
      return rules.literal(node);
    case 'name':
      return rules.name(node.name);
    case 'unary': {
      if (node.op === 'not') return undefined;
      const a = rationalOf(node.arg, rules);
      return a && node.op === '-' ? { n: -a.n, d: a.d } : a;
    }
    case 'binary': {
      const a = rationalOf(node.left, rules);
      const b = a && rationalOf(node.right, rules);
      if (!a || !b) return undefined;
      switch (node.op) {
        case '+':
          return reduceWithin(a.n * b.d + b.n * a.d, a.d * b.d, rules.limit);
        case '-':
          return reduceWithin(a.n * b.d - b.n * a.d, a.d * b.d, rules.limit);
        case '*':
          return reduceWithin(a.n * b.n, a.d * b.d, rules.limit);
        case '/':
          return reduceWithin(a.n * b.d, a.d * b.n, rules.limit);
        case '^':
          return rules.power(a, b);
      }
      return undefined;
    }
    case 'call': {
      if (!rules.call) return undefined;
      const args = node.args.map((arg) => rationalOf(arg, rules));
      return args.length && args.every((a) => a) ? rules.call(node.name, args as Rational[]) : undefined;
    }
    default:
      return undefined;
  }
}

/** base^exponent for a whole exponent, within the limit. */
export function wholePower(base: Rational, exponent: bigint, limit: bigint): Rational | undefined {
  const p = exponent < 0n ? -exponent : exponent;
  return exponent < 0n ? reduceWithin(base.d ** p, base.n ** p, limit) : reduceWithin(base.n ** p, base.d ** p, limit);
}
