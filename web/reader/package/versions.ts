// The order of a book's versions: semantic versions compared by their numbers and
// pre-release parts, the build part never counting.
import { SEMVER } from './book';

interface Parsed {
  readonly core: readonly [number, number, number];
  readonly pre: readonly (number | string)[];
}

function parse(text: string): Parsed | undefined {
  const m = SEMVER.exec(text);
  if (!m) return undefined;
  const pre = m[4] === undefined ? [] : m[4].split('.').map((part) => (/^\d+$/.test(part) ? Number(part) : part));
  return { core: [Number(m[1]), Number(m[2]), Number(m[3])], pre };
}

const sign = (n: number): -1 | 0 | 1 => (n < 0 ? -1 : n > 0 ? 1 : 0);

function comparePart(a: number | string, b: number | string): -1 | 0 | 1 {
  if (typeof a === 'number' && typeof b === 'number') return sign(a - b);
  if (typeof a === 'number') return -1;
  if (typeof b === 'number') return 1;
  return a < b ? -1 : a > b ? 1 : 0;
}

/** -1, 0 or 1 as version a is below, equal to or above b; undefined when either is not a semantic version. */
export function compareVersions(a: string, b: string): -1 | 0 | 1 | undefined {
  const x = parse(a);
  const y = parse(b);
  if (!x || !y) return undefined;
  for (let i = 0; i < 3; i++) {
    const c = sign(x.core[i] - y.core[i]);
    if (c !== 0) return c;
  }
  if (x.pre.length === 0 || y.pre.length === 0) return sign(y.pre.length - x.pre.length);
  for (let i = 0; i < Math.min(x.pre.length, y.pre.length); i++) {
    const c = comparePart(x.pre[i], y.pre[i]);
    if (c !== 0) return c;
  }
  return sign(x.pre.length - y.pre.length);
}
