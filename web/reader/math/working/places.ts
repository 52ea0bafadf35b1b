// The decimal place a written rounded number shows, and the words for places
// and for the pair of sides a relation joins.

import { lm, type LearnerMessage, type Node } from '../../expr';

const DECIMALS = [
  'decimal1',
  'decimal2',
  'decimal3',
  'decimal4',
  'decimal5',
  'decimal6',
  'decimal7',
  'decimal8',
  'decimal9',
  'decimal10',
];
const WHOLES = ['whole', 'ten', 'hundred', 'thousand', 'tenThousand', 'hundredThousand', 'million'];
const ORDINALS = ['first', 'second', 'third', 'fourth', 'fifth', 'sixth', 'seventh', 'eighth', 'ninth', 'tenth'];

/** The place of a literal's source text: the last written digit's power of ten. */
function literalPlace(raw: string, countTrailingZeros: boolean): number | undefined {
  const m = /^(\d*)(?:\.(\d*))?(?:[eE]([+-]?\d+))?$/.exec(raw);
  if (!m) return undefined;
  const [, whole = '', frac, exp] = m;
  const e = exp ? Number(exp) : 0;
  if (frac !== undefined && frac.length > 0) return e - frac.length;
  if (!countTrailingZeros || /^0*$/.test(whole)) return e;
  return e + /0*$/.exec(whole)![0].length;
}

/**
 * The place a side shows when it is a written number: a literal, a negated
 * literal (not in parentheses) or a literal times 10^k; undefined otherwise.
 */
export function writtenPlace(node: Node, countTrailingZeros: boolean): number | undefined {
  let n = node;
  if (n.type === 'unary' && n.op === '-' && !n.paren) n = n.arg;
  if (n.type === 'number' && !n.paren) return literalPlace(n.raw, countTrailingZeros);
  if (n.type === 'binary' && n.op === '*' && !n.paren && n.left.type === 'number' && !n.left.paren) {
    const power = n.right;
    if (power.type !== 'binary' || power.op !== '^' || power.left.type !== 'number' || power.left.raw !== '10')
      return undefined;
    let k = power.right;
    let sign = 1;
    if (k.type === 'unary' && k.op !== 'not' && !k.paren) {
      sign = k.op === '-' ? -1 : 1;
      k = k.arg;
    }
    if (k.type !== 'number' || !/^\d+$/.test(k.raw)) return undefined;
    const base = literalPlace(n.left.raw, countTrailingZeros);
    return base === undefined ? undefined : base + sign * Number(k.raw);
  }
  return undefined;
}

/** The words of a place: "one decimal place", "the nearest ten", "the digits written". */
export function placeWords(place: number): LearnerMessage {
  if (place <= -1 && place >= -10) return lm(`working.place.${DECIMALS[-place - 1]}`);
  if (place >= 0 && place <= 6) return lm(`working.place.${WHOLES[place]}`);
  return lm('working.place.written');
}

/** The words for the sides relation k joins (0-based) in a line of `relations` relations. */
export function pairWords(k: number, relations: number, continued: boolean): LearnerMessage {
  if (k === 0 && continued) return lm('working.pair.continued');
  if (relations === 1) return lm('working.pair.two');
  if (k + 1 < ORDINALS.length)
    return lm('working.pair.ordinal', {
      a: lm(`working.ordinal.${ORDINALS[k]}`),
      b: lm(`working.ordinal.${ORDINALS[k + 1]}`),
    });
  return lm('working.pair.neighbours');
}
