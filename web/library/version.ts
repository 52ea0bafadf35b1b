// The order of book versions: Semantic Versioning 2.0.0 precedence, with the
// build part ignored. Versions of any other form take no part in the order.

/** A version text that takes part in the order, in its parts. */
export interface ParsedVersion {
  major: number;
  minor: number;
  patch: number;
  pre: (number | string)[];
  build: string;
}

const NUMBER = /^(0|[1-9]\d*)$/;
const PRE_TEXT = /^[0-9A-Za-z-]*[A-Za-z-][0-9A-Za-z-]*$/;
const BUILD = /^[0-9A-Za-z-]+$/;

const safeNumber = (text: string): number | undefined => {
  if (!NUMBER.test(text)) return undefined;
  const n = Number(text);
  return Number.isSafeInteger(n) ? n : undefined;
};

/** The parts of a version text, or nothing when it is not of the ordered form. */
export function parseVersion(text: string): ParsedVersion | undefined {
  const plus = text.indexOf('+');
  const main = plus < 0 ? text : text.slice(0, plus);
  const build = plus < 0 ? '' : text.slice(plus + 1);
  if (plus >= 0 && !build.split('.').every((id) => BUILD.test(id))) return undefined;
  const dash = main.indexOf('-');
  const core = dash < 0 ? main : main.slice(0, dash);
  const numbers = core.split('.').map(safeNumber);
  if (numbers.length !== 3 || numbers.some((n) => n === undefined)) return undefined;
  const pre: (number | string)[] = [];
  if (dash >= 0) {
    for (const id of main.slice(dash + 1).split('.')) {
      if (/^\d+$/.test(id)) {
        const n = safeNumber(id);
        if (n === undefined) return undefined;
        pre.push(n);
      } else if (PRE_TEXT.test(id)) pre.push(id);
      else return undefined;
    }
  }
  const [major, minor, patch] = numbers as number[];
  return { major, minor, patch, pre, build };
}

/** Whether a version text takes part in the order. */
export const isVersion = (text: string): boolean => parseVersion(text) !== undefined;

const sign = (d: number): -1 | 0 | 1 => (d < 0 ? -1 : d > 0 ? 1 : 0);

function comparePre(a: (number | string)[], b: (number | string)[]): -1 | 0 | 1 {
  if (a.length === 0 || b.length === 0) return a.length === b.length ? 0 : a.length === 0 ? 1 : -1;
  for (let i = 0; i < Math.min(a.length, b.length); i++) {
    const x = a[i];
    const y = b[i];
    if (x === y) continue;
    if (typeof x === 'number' && typeof y === 'number') return sign(x - y);
    if (typeof x === 'number') return -1;
    if (typeof y === 'number') return 1;
    return x < y ? -1 : 1;
  }
  return sign(a.length - b.length);
}

/** -1, 0 or 1 as a is below, equal to or above b; nothing when either does not parse. */
export function compareVersions(a: string, b: string): -1 | 0 | 1 | undefined {
  const x = parseVersion(a);
  const y = parseVersion(b);
  if (!x || !y) return undefined;
  return sign(x.major - y.major) || sign(x.minor - y.minor) || sign(x.patch - y.patch) || comparePre(x.pre, y.pre);
}

/** The what's-new entries after `from` up to `to`, highest first. */
export function whatsNewSince<T extends { version: string }>(
  entries: readonly T[] | undefined,
  from: string | undefined,
  to: string,
): T[] {
  if (!entries || entries.length === 0 || from === undefined || compareVersions(to, from) !== 1) return [];
  return entries
    .filter(
      (e) =>
        compareVersions(e.version, from) === 1 &&
        compareVersions(e.version, to) !== 1 &&
        compareVersions(e.version, to) !== undefined,
    )
    .sort((a, b) => compareVersions(b.version, a.version) ?? 0);
}
