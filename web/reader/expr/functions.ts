// The built-in functions of the expression language (the special forms if,
// randvec, iterates and the aggregates live in the evaluator).

import {
  agree,
  divisionByZero,
  finite,
  finiteQuantity,
  isNumeric,
  notFinite,
  siOf,
  toKelvin,
  type Verb,
} from './arith';
import { ExprError, ExprUndefined, lm, type Span } from './errors';
import { determinant, eigenvalues, eigenvector, inverse, normalCdf, normalQuantile, rankOf } from './numeric';
import { DrawRangeError, type Rng } from './rng';
import { Unit } from './units';
import {
  bool,
  kindWord,
  makeList,
  num,
  str,
  valueWords,
  vec,
  type ListItem,
  type NumberValue,
  type QuantityValue,
  type Value,
} from './values';

/** The evaluation's step count, shared with the evaluator. */
export interface DrawBudget {
  addSteps(n: number, message: string, fix: string): void;
}

interface FnEnv {
  readonly rng?: Rng;
  readonly logBase: 'e' | 10;
}

const RAD = Unit.of('rad')!;
const SAFE = Number.MAX_SAFE_INTEGER;

function typeError(message: string, fix?: string, span?: Span): ExprError {
  return new ExprError('type', message, { fix, span });
}
function noValue(reason: string, key?: string, params?: Record<string, string | number>): ExprUndefined {
  return new ExprUndefined(reason, key ? lm(key, params) : undefined);
}

// ---- argument readers ----------------------------------------------------------

function numberLike(name: string, v: Value): NumberValue | QuantityValue {
  if (isNumeric(v)) return v;
  const fix =
    (name === 'abs' || name === 'sqrt') && v.kind === 'vector' ? 'use norm(v) for the length of a vector' : undefined;
  throw typeError(`${name} needs a number, found ${kindWord(v)}`, fix);
}

function plain(name: string, v: Value): number {
  const x = numberLike(name, v);
  if (x.kind === 'quantity')
    throw new ExprError('wrong-units', `${name} needs a plain number, but ${valueWords(x)} has units`);
  return x.value;
}

function angle(name: string, v: Value): number {
  const x = numberLike(name, v);
  if (x.kind === 'number') return x.value;
  if (x.unit.isPlainAngle) return x.unit.toSI(x.value);
  throw new ExprError(
    'wrong-units',
    `${name} needs an angle or a plain number, but ${valueWords(x)} is in ${x.unit.toString() || 'no units'}`,
  );
}

function vector(name: string, v: Value): number[] {
  if (v.kind === 'vector') return v.items;
  const fix = name === 'norm' && isNumeric(v) ? 'for the size of a number use abs(x)' : undefined;
  throw typeError(`${name} needs a vector, found ${kindWord(v)}`, fix);
}

function matrix(name: string, v: Value): number[][] {
  if (v.kind === 'matrix') return v.rows;
  throw typeError(`${name} needs a matrix, found ${kindWord(v)}`, 'write a matrix as [[1, 2], [3, 4]]');
}

function square(name: string, v: Value): number[][] {
  const rows = matrix(name, v);
  if (rows.length !== rows[0].length)
    throw typeError(`${name} needs a square matrix, found ${rows.length}×${rows[0].length}`);
  return rows;
}

function smallSquare(name: string, v: Value): number[][] {
  const rows = square(name, v);
  if (rows.length > 3) {
    throw typeError(
      `${name} works on matrices up to 3×3, found ${rows.length}×${rows.length}`,
      'build larger examples from chosen eigenvalues, as in P * D * inv(P)',
    );
  }
  return rows;
}

function twoVectors(name: string, a: Value, b: Value): [number[], number[]] {
  if (a.kind === 'vector' && b.kind === 'vector' && a.items.length === b.items.length) return [a.items, b.items];
  throw typeError(`${name} needs two vectors of the same length, found ${valueWords(a)} and ${valueWords(b)}`);
}

function text(name: string, v: Value): string {
  if (v.kind === 'string') return v.value;
  throw typeError(`${name} needs text, found ${kindWord(v)}`, 'write text in double quotes, as in "HELLO"');
}

/** Keeps the unit of a number-like value while changing its number. */
function keepUnits(v: NumberValue | QuantityValue, f: (x: number) => number): Value {
  const x = f(v.value);
  return v.kind === 'number' ? finite(x) : finiteQuantity(x, v.unit);
}

/** Rounds to the nearest whole number, halves away from zero. */
export function roundHalfAway(x: number): number {
  return Math.sign(x) * Math.floor(Math.abs(x) + 0.5);
}

/**
 * x rounded to n decimal places, halves away from zero, judged on the exact
 * binary value of x: 2.675 is stored just below 2.675, so it rounds to 2.67
 * even though the double product 2.675 × 100 comes out as exactly 267.5.
 */
export function roundToPlaces(x: number, n: number): number {
  const f = 10 ** n;
  if (!Number.isFinite(x) || x === 0 || Number.isInteger(x)) return x;
  const bits = new DataView(new ArrayBuffer(8));
  bits.setFloat64(0, Math.abs(x));
  const raw = bits.getBigUint64(0);
  const biased = Number((raw >> 52n) & 0x7ffn);
  const fraction = raw & ((1n << 52n) - 1n);
  const mantissa = biased === 0 ? fraction : fraction | (1n << 52n);
  const shift = 1075 - (biased === 0 ? 1 : biased);
  // |x| = mantissa / 2^shift with shift > 0, since x is not a whole number.
  const scaled = mantissa * 10n ** BigInt(n);
  const unit = 1n << BigInt(shift);
  let q = scaled / unit;
  if (2n * (scaled % unit) >= unit) q++;
  return (Math.sign(x) * Number(q)) / f;
}

function whole(x: number): boolean {
  return Number.isInteger(x);
}

// ---- seeded draws ---------------------------------------------------------------

function draw<T>(f: () => T): T {
  try {
    return f();
  } catch (e) {
    if (e instanceof DrawRangeError) throw typeError(e.message);
    throw e;
  }
}

const DRAW_FIX = 'draws are plain numbers; give the unit in the view or the readout';

function drawPlain(name: string, what: string, v: Value): number {
  if (v.kind !== 'number') throw typeError(`${name}: ${what} must be a plain number, found ${valueWords(v)}`, DRAW_FIX);
  return v.value;
}

function drawCount(name: string, v: Value): number {
  const n = drawPlain(name, 'the count', v);
  if (!whole(n) || n < 1 || n > 10000) {
    throw typeError(
      `${name}: the count must be a whole number from 1 to 10000, found ${valueWords(v)}`,
      `write e.g. ${name}(30, …); a slider for n should step by whole numbers from 1`,
    );
  }
  return n;
}

function drawItems(name: string, v: Value): Value[] {
  if (v.kind === 'list') return v.items;
  if (v.kind === 'vector') return v.items.map(num);
  throw typeError(
    `${name} draws from a list or a vector, found ${kindWord(v)}`,
    `write e.g. ${name}(data("file.csv", "x"), 10) or ${name}(list(1, 2, 3), 10)`,
  );
}

function budget(b: DrawBudget | undefined, n: number): void {
  b?.addSteps(
    n,
    'the draws and sums run over more than 1000000 values in all',
    'draw fewer values, or repeat fewer times',
  );
}

function seededList(name: string, args: Value[], rng: Rng, b: DrawBudget | undefined): Value {
  const out: number[] = [];
  switch (name) {
    case 'randints': {
      const n = drawCount(name, args[0]);
      const lo = drawPlain(name, 'the lower end', args[1]);
      const hi = drawPlain(name, 'the upper end', args[2]);
      if (!whole(lo) || !whole(hi) || lo > hi) {
        throw typeError(
          `${name}: the ends must be whole numbers with lo <= hi, found ${lo} and ${hi}`,
          'write e.g. randints(n, 1, 6) for n dice',
        );
      }
      budget(b, n);
      for (let i = 0; i < n; i++) out.push(draw(() => rng.randint(lo, hi)));
      break;
    }
    case 'uniforms': {
      const n = drawCount(name, args[0]);
      const lo = drawPlain(name, 'the lower end', args[1]);
      const hi = drawPlain(name, 'the upper end', args[2]);
      if (!(hi > lo))
        throw typeError(
          `${name}: the upper end must be above the lower end, found ${lo} and ${hi}`,
          'write e.g. uniforms(n, 0, 1)',
        );
      budget(b, n);
      for (let i = 0; i < n; i++) out.push(rng.uniform(lo, hi));
      break;
    }
    case 'normals': {
      const n = drawCount(name, args[0]);
      const mean = drawPlain(name, 'the mean', args[1]);
      const sd = drawPlain(name, 'the standard deviation', args[2]);
      if (!(sd >= 0))
        throw typeError(
          `${name}: the standard deviation must be 0 or more, found ${sd}`,
          'write e.g. normals(n, 0, 1)',
        );
      budget(b, n);
      for (let i = 0; i < n; i++) {
        let u = rng.uniform(0, 1);
        while (u === 0) u = rng.uniform(0, 1);
        out.push(mean + sd * normalQuantile(u));
      }
      break;
    }
    case 'binomials': {
      const n = drawCount(name, args[0]);
      const trials = drawPlain(name, 'the number of trials', args[1]);
      const p = drawPlain(name, 'the chance of success', args[2]);
      if (!whole(trials) || trials < 0 || trials > 10000) {
        throw typeError(
          `${name}: the number of trials must be a whole number from 0 to 10000, found ${trials}`,
          'write e.g. binomials(n, 10, 0.5)',
        );
      }
      if (!(p >= 0 && p <= 1))
        throw typeError(
          `${name}: the chance of success must be from 0 to 1, found ${p}`,
          'write e.g. binomials(n, 10, 0.5)',
        );
      if (n * trials > 1000000)
        throw typeError(
          `${name} draws ${n} × ${trials} trials; at most 1000000 in one call`,
          'use fewer draws or fewer trials',
        );
      budget(b, n);
      for (let i = 0; i < n; i++) {
        let hits = 0;
        for (let t = 0; t < trials; t++) if (rng.uniform(0, 1) < p) hits++;
        out.push(hits);
      }
      break;
    }
    case 'choices':
    case 'sample': {
      const items = drawItems(name, args[0]);
      const n = drawCount(name, args[1]);
      if (name === 'choices') {
        budget(b, n);
        const picked: Value[] = [];
        for (let i = 0; i < n; i++) picked.push(items[draw(() => rng.below(items.length))]);
        return makeList(picked);
      }
      if (n > items.length) {
        throw noValue(
          `sample draws without replacement, so it cannot take ${n} items from ${items.length}`,
          'input.reason.sampleTooMany',
          { n, length: items.length },
        );
      }
      budget(b, n);
      const pool = items.slice();
      for (let k = 0; k < n; k++) {
        const j = k + draw(() => rng.below(pool.length - k));
        [pool[k], pool[j]] = [pool[j], pool[k]];
      }
      return makeList(pool.slice(0, n));
    }
  }
  return makeList(out.map(num));
}

// ---- statistics -----------------------------------------------------------------

function statValues(name: string, v: Value): number[] {
  if (v.kind === 'vector') return v.items;
  if (v.kind === 'list') {
    return v.items.map((item) => {
      if (item.kind !== 'number') {
        throw typeError(
          `${name} needs plain numbers, found ${kindWord(item)}`,
          item.kind === 'string' ? 'use a column of numbers' : 'give the values without units',
        );
      }
      return item.value;
    });
  }
  throw typeError(`${name} needs a list or a vector, found ${kindWord(v)}`, `write ${name}(xs)`);
}

function sampleSd(xs: number[]): number {
  if (xs.length < 2)
    throw noValue('the standard deviation of fewer than two values has no value', 'input.reason.sdTwo');
  const mean = xs.reduce((s, x) => s + x, 0) / xs.length;
  const ss = xs.reduce((s, x) => s + (x - mean) * (x - mean), 0);
  return Math.sqrt(ss / (xs.length - 1));
}

function quantile(xsValue: Value, pValue: Value): number {
  const xs = statValues('quantile', xsValue);
  if (pValue.kind !== 'number')
    throw typeError(`quantile: p must be a plain number, found ${valueWords(pValue)}`, DRAW_FIX);
  const p = pValue.value;
  if (!(p >= 0 && p <= 1))
    throw typeError(`quantile: p must be from 0 to 1, found ${p}`, 'write e.g. quantile(xs, 0.025)');
  if (xs.length === 0) throw noValue('the quantile of no values has no value', 'input.reason.quantileEmpty');
  const sorted = xs.slice().sort((a, b) => a - b);
  const h = (sorted.length - 1) * p;
  const lo = Math.floor(h);
  const hi = Math.min(lo + 1, sorted.length - 1);
  return sorted[lo] + (h - lo) * (sorted[hi] - sorted[lo]);
}

// ---- number theory --------------------------------------------------------------

function floored(name: string, av: Value, bv: Value): Value {
  const a = numberLike(name, av);
  const b = numberLike(name, bv);
  let x = a.value;
  let y = b.value;
  let unit: Unit | null = null;
  if (a.kind === 'quantity' || b.kind === 'quantity') {
    if (a.kind !== 'quantity' || b.kind !== 'quantity' || !a.unit.sameDimension(b.unit)) {
      throw new ExprError(
        'wrong-units',
        `${name} needs two plain numbers or two values of the same kind of unit, found ${valueWords(a)} and ${valueWords(b)}`,
        {
          fix: `give both the same kind of unit, as in ${name}(370 deg, 360 deg), or neither`,
        },
      );
    }
    if (a.unit.offset !== 0 || b.unit.offset !== 0) {
      throw new ExprError('wrong-units', `${name} of temperatures on an offset scale (°C, °F) is not defined`, {
        fix: 'use kelvin',
      });
    }
    y = a.unit.fromSI(b.unit.toSI(b.value));
    unit = a.unit;
  }
  if (y === 0 || !Number.isFinite(x) || !Number.isFinite(y)) throw divisionByZero();
  let r = x % y;
  if (r !== 0 && Math.sign(r) !== Math.sign(y)) r += y;
  let q = Math.round((x - r) / y);
  if (q === 0) q = 0;
  if (r === 0) r = 0;
  if (name === 'div') return finite(q);
  return unit ? finiteQuantity(r, unit) : finite(r);
}

function gcd2(a: number, b: number): number {
  a = Math.abs(a);
  b = Math.abs(b);
  while (b) [a, b] = [b, a % b];
  return a;
}

function powMod(base: bigint, exp: bigint, mod: bigint): bigint {
  let result = 1n;
  base %= mod;
  while (exp > 0n) {
    if (exp & 1n) result = (result * base) % mod;
    base = (base * base) % mod;
    exp >>= 1n;
  }
  return result;
}

const SMALL_PRIMES = [2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37];

/** Whether a whole number is prime, decided exactly below 2^53. */
export function isPrime(n: number): boolean {
  if (!whole(n) || n < 2) return false;
  if (n > SAFE) throw noValue('isprime is decided only for whole numbers below 2^53', 'input.reason.isprimeRange');
  if (n === 2 || n === 3) return true;
  if (n % 2 === 0) return false;
  if (SMALL_PRIMES.includes(n)) return true;
  if (SMALL_PRIMES.some((p) => n % p === 0)) return false;
  const N = BigInt(n);
  let d = N - 1n;
  let s = 0;
  while ((d & 1n) === 0n) {
    d >>= 1n;
    s++;
  }
  for (const a of SMALL_PRIMES) {
    let x = powMod(BigInt(a), d, N);
    if (x === 1n || x === N - 1n) continue;
    let composite = true;
    for (let r = 1; r < s; r++) {
      x = (x * x) % N;
      if (x === N - 1n) {
        composite = false;
        break;
      }
    }
    if (composite) return false;
  }
  return true;
}

function factorial(n: number): number {
  if (whole(n) && n > 170) {
    throw noValue(`${n}! is too large to compute (above 170!)`, 'input.reason.factorialLarge', { n });
  }
  if (!whole(n) || n < 0)
    throw noValue('factorial is defined for whole numbers 0, 1, 2, …', 'input.reason.factorialWhole');
  let r = 1n;
  for (let i = 2n; i <= BigInt(n); i++) r *= i;
  return Number(r);
}

const TWO_1024 = 1n << 1024n;

function binomial(n: number, k: number): number {
  const fail = () =>
    noValue('binomial(n, k) needs a whole number k (and a result that fits)', 'input.reason.binomialWhole');
  if (!Number.isFinite(n) || Math.abs(n) > SAFE || !Number.isSafeInteger(k)) throw fail();
  if (k < 0) return 0;
  if (!whole(n) || n < 0) {
    if (k > 10000) throw fail();
    let r = 1;
    for (let i = 0; i < k; i++) r *= (n - i) / (i + 1);
    if (!Number.isFinite(r)) throw fail();
    return r;
  }
  if (k > n) return 0;
  const kk = Math.min(k, n - k);
  let r = 1n;
  const N = BigInt(n);
  for (let i = 0n; i < BigInt(kk); i++) {
    r = (r * (N - i)) / (i + 1n);
    if (r >= TWO_1024) throw fail();
  }
  return Number(r);
}

// ---- graphs ---------------------------------------------------------------------

const EDGE_FIX =
  'write the edges as a matrix with one row per edge, (from, to) or (from, to, weight), nodes numbered from 1: [[1, 2, 3], [2, 3, 1]]';

/** The most different nodes a graph may join: the functions below work on the nodes present. */
export const MAX_GRAPH_NODES = 5000;

interface Graph {
  /** The largest node number used: the nodes are 1..n. */
  n: number;
  /** The node numbers that appear in an edge row, however large n is. */
  present: Set<number>;
  edges: Array<{ from: number; to: number; w: number; on: boolean }>;
}

function readGraph(name: string, edgesValue: Value, onValue?: Value): Graph {
  let rows: number[][];
  if (edgesValue.kind === 'matrix') rows = edgesValue.rows;
  else if (edgesValue.kind === 'vector') rows = [edgesValue.items];
  else throw typeError(`${name} needs an edge matrix first, found ${kindWord(edgesValue)}`, EDGE_FIX);
  const width = rows[0].length;
  if (width !== 2 && width !== 3)
    throw typeError(`${name}: each edge row needs 2 or 3 numbers (from, to [, weight]), found ${width}`, EDGE_FIX);
  let on: number[] | null = null;
  if (onValue !== undefined) {
    if (onValue.kind === 'vector') on = onValue.items;
    else if (onValue.kind === 'number' && rows.length === 1) on = [onValue.value];
    else {
      throw typeError(
        `${name}: the edges' on/off values must be a vector, found ${kindWord(onValue)}`,
        'give one number per edge, 1 for present and 0 for absent: (1, 0, 1)',
      );
    }
    if (on.length !== rows.length)
      throw typeError(
        `${name}: ${rows.length} edges but ${on.length} on/off values`,
        'give one on/off value per edge row',
      );
  }
  let n = 0;
  const present = new Set<number>();
  const edges = rows.map((r, i) => {
    for (const node of [r[0], r[1]]) {
      if (!whole(node) || node < 1)
        throw typeError(`${name}: edge ${i + 1} joins node ${node}, but nodes are whole numbers from 1`, EDGE_FIX);
      n = Math.max(n, node);
      present.add(node);
    }
    if (present.size > MAX_GRAPH_NODES) {
      throw typeError(
        `${name}: the edges join more than ${MAX_GRAPH_NODES} different nodes`,
        `use at most ${MAX_GRAPH_NODES} nodes`,
      );
    }
    const w = width === 3 ? r[2] : 1;
    if (!Number.isFinite(w) || w < 0)
      throw typeError(
        `${name}: edge ${i + 1} has the weight ${w}; weights must be 0 or more`,
        'give every edge a cost of 0 or more',
      );
    return { from: r[0], to: r[1], w, on: on ? on[i] > 0 : true };
  });
  return { n, present, edges };
}

function connected(g: Graph): boolean {
  if (g.n <= 1) return true;
  // A number from 1 to n on no edge row is a node of its own, apart from the others.
  if (g.present.size < g.n) return false;
  const parent = new Map<number, number>();
  const find = (x: number): number => {
    let p = parent.get(x) ?? x;
    while (p !== x) {
      x = p;
      p = parent.get(x) ?? x;
    }
    return x;
  };
  for (const e of g.edges) {
    if (!e.on) continue;
    const a = find(e.from);
    const b = find(e.to);
    if (a !== b) {
      if (a > b) parent.set(a, b);
      else parent.set(b, a);
    }
  }
  let roots = 0;
  for (const node of g.present) if (find(node) === node) roots++;
  return roots === 1;
}

function routeNode(name: string, g: Graph, v: Value, which: 'start' | 'end'): number {
  if (v.kind !== 'number' || !whole(v.value) || v.value < 1 || v.value > g.n) {
    throw typeError(
      `${name}: the ${which} must be a node number from 1 to ${g.n}, found ${valueWords(v)}`,
      'number the nodes as the edge matrix does',
    );
  }
  return v.value;
}

function cheapest(name: string, args: Value[]): { cost: number; route: number[] } {
  const g = readGraph(name, args[0], args[3]);
  const start = routeNode(name, g, args[1], 'start');
  const end = routeNode(name, g, args[2], 'end');
  // The present edges touching each node, in edge-row order.
  const touching = new Map<number, number[]>();
  g.edges.forEach((e, idx) => {
    if (!e.on) return;
    for (const node of e.from === e.to ? [e.from] : [e.from, e.to]) {
      const list = touching.get(node);
      if (list) list.push(idx);
      else touching.set(node, [idx]);
    }
  });
  const dist = new Map<number, number>([[start, 0]]);
  const via = new Map<number, number>();
  const open = new Set<number>([start]); // reached, not yet done
  while (open.size > 0) {
    let u = -1;
    for (const i of open) {
      const d = dist.get(i)!;
      const best = u === -1 ? Infinity : dist.get(u)!;
      if (u === -1 || d < best || (d === best && i < u)) u = i;
    }
    if (u === end) break;
    open.delete(u);
    for (const idx of touching.get(u) ?? []) {
      const e = g.edges[idx];
      const other = e.from === u ? e.to : e.from;
      const d = dist.get(u)! + e.w;
      if (d < (dist.get(other) ?? Infinity)) {
        dist.set(other, d);
        via.set(other, idx);
        open.add(other);
      }
    }
  }
  const cost = dist.get(end);
  if (cost === undefined) {
    throw noValue(`no route joins node ${start} to node ${end}`, 'input.reason.noRoute', { from: start, to: end });
  }
  const route = new Array<number>(g.edges.length).fill(0);
  let at = end;
  while (at !== start) {
    const idx = via.get(at)!;
    const e = g.edges[idx];
    route[idx] = 1;
    at = e.from === at ? e.to : e.from;
  }
  return { cost, route };
}

// ---- data files -----------------------------------------------------------------

type DataEntry = string | Uint8Array;
let dataFiles = new Map<string, DataEntry>();
let tableCache = new Map<string, { rows: string[][] } | { error: ExprError }>();
let columnCache = new Map<string, { value: Value } | { error: ExprError }>();

/** Gives the expressions the book's data files, dropping tables read from the previous ones. */
export function setDataFiles(files: ReadonlyMap<string, DataEntry> | Record<string, DataEntry>): void {
  dataFiles = new Map(files instanceof Map ? files : Object.entries(files));
  tableCache = new Map();
  columnCache = new Map();
}

/** The names of the data files the expressions can read, sorted. */
export function dataFileNames(): string[] {
  return [...dataFiles.keys()].sort();
}

function fileName(file: string): string {
  return file.replace(/^(\.\/|\/)?data\//, '');
}

/** CSV rows: quoted fields, "" inside quotes, LF, CR or CRLF line ends. */
export function parseCsv(textIn: string): string[][] {
  const s = textIn.charCodeAt(0) === 0xfeff ? textIn.slice(1) : textIn;
  const rows: string[][] = [];
  let row: string[] = [];
  let field = '';
  let quoted = false;
  let started = false;
  for (let i = 0; i < s.length; i++) {
    const c = s[i];
    if (quoted) {
      if (c === '"') {
        if (s[i + 1] === '"') {
          field += '"';
          i++;
        } else quoted = false;
      } else field += c;
      continue;
    }
    if (c === '"') {
      quoted = true;
      started = true;
    } else if (c === ',') {
      row.push(field);
      field = '';
      started = true;
    } else if (c === '\n' || c === '\r') {
      if (c === '\r' && s[i + 1] === '\n') i++;
      row.push(field);
      rows.push(row);
      row = [];
      field = '';
      started = false;
    } else {
      field += c;
      started = true;
    }
  }
  if (field !== '' || started) {
    row.push(field);
    rows.push(row);
  }
  return rows.filter((r) => !(r.length === 1 && r[0].trim() === ''));
}

function table(file: string): string[][] {
  let hit = tableCache.get(file);
  if (!hit) {
    try {
      const entry = dataFiles.get(file);
      if (entry === undefined) {
        const names = dataFileNames();
        throw typeError(
          `data: the book has no file data/${file}`,
          names.length
            ? `put the CSV file in the book's data/ folder, or use one of: ${names.join(', ')}`
            : "put the CSV file in the book's data/ folder (the book has no data/ files yet)",
        );
      }
      const textContent = typeof entry === 'string' ? entry : new TextDecoder('utf-8').decode(entry);
      const rows = parseCsv(textContent);
      if (rows.length === 0 || rows[0].every((h) => h.trim() === '')) {
        throw typeError(
          `data: data/${file} has no header line`,
          'start the file with a line naming the columns, e.g. x,y',
        );
      }
      hit = { rows };
    } catch (e) {
      if (!(e instanceof ExprError)) throw e;
      hit = { error: e };
    }
    tableCache.set(file, hit);
  }
  if ('error' in hit) throw hit.error;
  return hit.rows;
}

const NUMBER_CELL = /^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$/;

/** A column of a data file as a list, read once and cached. */
export function dataColumn(fileIn: string, column: string): Value {
  const file = fileName(fileIn);
  const key = `${file}\u0000${column}`;
  let hit = columnCache.get(key);
  if (!hit) {
    try {
      const rows = table(file);
      const header = rows[0].map((h) => h.trim());
      const col = header.indexOf(column);
      if (col < 0)
        throw typeError(`data: data/${file} has no column "${column}"`, `use one of its columns: ${header.join(', ')}`);
      const body = rows.slice(1);
      if (body.length === 0)
        throw typeError(`data: data/${file} has no rows under its header`, 'add the data rows under the header line');
      if (body.length > 10000) {
        throw typeError(
          `data: data/${file} has ${body.length} rows; a column in an expression holds at most 10000`,
          'use a shorter file for explores and exercises; Python cells read any size',
        );
      }
      const cells = body.map((r, i) => {
        const cell = (r[col] ?? '').trim();
        if (cell === '') {
          throw typeError(
            `data: row ${i + 2} of data/${file} has no value in column "${column}"`,
            'fill every cell of the column, or read another column',
          );
        }
        return cell;
      });
      const numeric = cells.every((c) => NUMBER_CELL.test(c) && Number.isFinite(Number(c)));
      hit = { value: makeList(cells.map((c) => (numeric ? num(Number(c)) : str(c)))) };
    } catch (e) {
      if (!(e instanceof ExprError)) throw e;
      hit = { error: e };
    }
    columnCache.set(key, hit);
  }
  if ('error' in hit) throw hit.error;
  return hit.value;
}

/** Why a data column cannot be read, or null when it can. */
export function dataColumnProblem(file: string, column: string): ExprError | null {
  try {
    dataColumn(file, column);
    return null;
  } catch (e) {
    if (e instanceof ExprError) return e;
    throw e;
  }
}

// ---- the table ------------------------------------------------------------------

function minMax(name: string, args: Value[]): Value {
  let values: Value[] = args;
  if (args.length === 1 && args[0].kind === 'vector') values = args[0].items.map(num);
  else if (args.length === 1 && args[0].kind === 'list') values = args[0].items;
  const verb: Verb = name === 'min' ? 'take the minimum of' : 'take the maximum of';
  let best = numberLike(name, values[0]);
  for (let i = 1; i < values.length; i++) {
    const next = numberLike(name, values[i]);
    const [a, b] = agree(verb, best, next);
    const better = name === 'min' ? siOf(b) < siOf(a) : siOf(b) > siOf(a);
    if (better) best = next;
  }
  return best;
}

/** What kind of built-in a function is; the language's function list is ordered by group. */
export type BuiltinGroup =
  | 'elementary'
  | 'linear algebra'
  | 'seeded'
  | 'aggregate'
  | 'number theory'
  | 'distribution'
  | 'matrix'
  | 'text'
  | 'graphs and models'
  | 'seeded list'
  | 'statistics';

/** What an implementation sees of its call besides the argument values. */
export interface Call {
  readonly name: string;
  readonly env: FnEnv;
  /** The call as written, for pointing at one argument in an error. */
  readonly node?: { readonly args: ReadonlyArray<Span> };
  readonly steps?: DrawBudget;
}

/** The value of one built-in for already evaluated arguments. */
export type Implementation = (args: Value[], call: Call) => Value;

/** One built-in function: its name, least and greatest argument count (Infinity: no limit), group. */
export interface Builtin {
  readonly name: string;
  readonly min: number;
  readonly max: number;
  readonly group: BuiltinGroup;
  /** Takes the index form term, k, over. */
  readonly indexForm?: true;
  /** Absent for the special forms, which the evaluator runs on the unevaluated arguments. */
  readonly implementation?: Implementation;
}

const fn = (name: string, min: number, max: number, group: BuiltinGroup, implementation: Implementation): Builtin => ({
  name,
  min,
  max,
  group,
  implementation,
});

const special = (name: string, min: number, max: number, group: BuiltinGroup, indexForm?: true): Builtin =>
  indexForm ? { name, min, max, group, indexForm } : { name, min, max, group };

// ln, log and log10; log follows the book's base.
const logarithm: Implementation = (args, { name, env }) => {
  const a = args[0];
  const x = plain(name, a);
  if (x <= 0)
    throw noValue('the logarithm of zero or a negative number is not a real number', 'input.reason.logNonPositive');
  const ten = name === 'log10' || (name === 'log' && env.logBase === 10);
  return finite(ten ? Math.log10(x) : Math.log(x));
};

// asin and acos, defined from -1 to 1.
const arcSineOrCosine: Implementation = (args, { name }) => {
  const a = args[0];
  const x = plain(name, a);
  if (!(x >= -1 && x <= 1))
    throw noValue(`${name} is defined only between -1 and 1`, 'input.reason.betweenMinusOneAndOne', { name });
  return finite(name === 'asin' ? Math.asin(x) : Math.acos(x));
};

// min and max, of several values or of one vector or list.
const extreme: Implementation = (args, { name }) => minMax(name, args);

// The seeded list draws.
const seededDraws: Implementation = (args, { name, env, steps }) => seededList(name, args, env.rng!, steps);

// mod and div, floored so the remainder takes the sign of the divisor.
const flooredDivision: Implementation = (args, { name }) => floored(name, args[0], args[1]);

// gcd and lcm of whole numbers.
const gcdOrLcm: Implementation = (args, { name }) => {
  const xs = args.map((v) => plain(name, v));
  if (!xs.every((x) => Number.isSafeInteger(x))) {
    throw name === 'gcd'
      ? noValue('gcd is defined for whole numbers', 'input.reason.wholeNumbers', { name })
      : noValue('lcm is defined for whole numbers (and here the result is too large)', 'input.reason.lcmWhole', {
          name,
        });
  }
  if (name === 'gcd') return num(xs.reduce((g, x) => gcd2(g, x), 0));
  let l = 1;
  for (const x of xs) {
    if (x === 0) return num(0);
    l = (l / gcd2(l, Math.abs(x))) * Math.abs(x);
    if (!Number.isSafeInteger(l))
      throw noValue('lcm is defined for whole numbers (and here the result is too large)', 'input.reason.lcmWhole', {
        name,
      });
  }
  return num(l);
};

/** The language's functions, in the language's order, with what each computes. */
export const BUILTINS: readonly Builtin[] = [
  fn('sqrt', 1, 1, 'elementary', (args, { name }) => {
    const a = args[0];
    const x = toKelvin(numberLike(name, a));
    if (x.value < 0)
      throw noValue('the square root of a negative number is not a real number', 'input.reason.sqrtNegative');
    if (x.kind === 'number') return finite(Math.sqrt(x.value));
    return finiteQuantity(Math.sqrt(x.value), x.unit.pow(0.5));
  }),
  fn('abs', 1, 1, 'elementary', (args, { name }) => keepUnits(numberLike(name, args[0]), Math.abs)),
  fn('exp', 1, 1, 'elementary', (args, { name }) => {
    const a = args[0];
    const r = Math.exp(plain(name, a));
    if (!Number.isFinite(r)) throw noValue('exp overflows');
    return num(r);
  }),
  fn('ln', 1, 1, 'elementary', logarithm),
  fn('log', 1, 1, 'elementary', logarithm),
  fn('log10', 1, 1, 'elementary', logarithm),
  fn('sin', 1, 1, 'elementary', (args, { name }) => finite(Math.sin(angle(name, args[0])))),
  fn('cos', 1, 1, 'elementary', (args, { name }) => finite(Math.cos(angle(name, args[0])))),
  fn('tan', 1, 1, 'elementary', (args, { name }) => finite(Math.tan(angle(name, args[0])))),
  fn('asin', 1, 1, 'elementary', arcSineOrCosine),
  fn('acos', 1, 1, 'elementary', arcSineOrCosine),
  fn('atan', 1, 1, 'elementary', (args, { name }) => finite(Math.atan(plain(name, args[0])))),
  fn('atan2', 2, 2, 'elementary', (args, { name }) => {
    const a = args[0];
    const [y, x] = agree('take atan2 of', numberLike(name, a), numberLike(name, args[1]));
    return finite(Math.atan2(siOf(y), siOf(x)));
  }),
  fn('min', 1, Infinity, 'elementary', extreme),
  fn('max', 1, Infinity, 'elementary', extreme),
  fn('round', 1, 2, 'elementary', (args, { name }) => {
    const a = args[0];
    const x = numberLike(name, a);
    if (args.length === 1) return keepUnits(x, roundHalfAway);
    const n = plain(name, args[1]);
    if (!whole(n) || n < 0 || n > 15) throw typeError('round(x, n): n must be a whole number from 0 to 15');
    return keepUnits(x, (v) => roundToPlaces(v, n));
  }),
  fn('floor', 1, 1, 'elementary', (args, { name }) => keepUnits(numberLike(name, args[0]), Math.floor)),
  fn('ceil', 1, 1, 'elementary', (args, { name }) => keepUnits(numberLike(name, args[0]), Math.ceil)),
  fn('norm', 1, 1, 'linear algebra', (args, { name }) =>
    finite(Math.sqrt(vector(name, args[0]).reduce((s, x) => s + x * x, 0))),
  ),
  fn('dot', 2, 2, 'linear algebra', (args, { name }) => {
    const a = args[0];
    const [u, v] = twoVectors(name, a, args[1]);
    return finite(u.reduce((s, x, i) => s + x * v[i], 0));
  }),
  fn('cross', 2, 2, 'linear algebra', (args, { name }) => {
    const a = args[0];
    const u = vector(name, a);
    const v = vector(name, args[1]);
    if (u.length === 2 && v.length === 2) return finite(u[0] * v[1] - u[1] * v[0]);
    if (u.length === 3 && v.length === 3) {
      return vec(
        [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]].map((x) => finite(x).value),
      );
    }
    throw typeError(`cross needs two 2D or two 3D vectors, found lengths ${u.length} and ${v.length}`);
  }),
  fn('det', 1, 1, 'linear algebra', (args, { name }) => finite(determinant(square(name, args[0])))),
  fn('transpose', 1, 1, 'linear algebra', (args, { name }) => {
    const a = args[0];
    const m = matrix(name, a);
    return { kind: 'matrix', rows: m[0].map((_, j) => m.map((r) => r[j])) };
  }),
  fn('inv', 1, 1, 'linear algebra', (args, { name }) => {
    const a = args[0];
    const r = inverse(square(name, a));
    if (!r)
      throw noValue(
        'the matrix is singular (its determinant is 0), so it has no inverse',
        'input.reason.singularInverse',
      );
    for (const row of r) for (const x of row) if (!Number.isFinite(x)) throw notFinite();
    return { kind: 'matrix', rows: r };
  }),
  fn('angle', 2, 2, 'linear algebra', (args, { name }) => {
    const a = args[0];
    const [u, v] = twoVectors(name, a, args[1]);
    const d = u.reduce((s, x, i) => s + x * v[i], 0);
    const nu = Math.sqrt(u.reduce((s, x) => s + x * x, 0));
    const nv = Math.sqrt(v.reduce((s, x) => s + x * x, 0));
    if (nu === 0 || nv === 0) throw noValue('the angle with a zero vector is undefined', 'input.reason.angleZero');
    let r: number;
    if (u.length === 2) r = Math.atan2(Math.abs(u[0] * v[1] - u[1] * v[0]), d);
    else if (u.length === 3) {
      const c = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]];
      r = Math.atan2(Math.hypot(c[0], c[1], c[2]), d);
    } else r = Math.acos(Math.min(1, Math.max(-1, d / (nu * nv))));
    return finiteQuantity(r, RAD);
  }),
  fn('vector', 1, Infinity, 'linear algebra', (args, { node }) => {
    return vec(
      args.map((v, i) => {
        if (v.kind === 'number') return v.value;
        const span = node?.args[i] ? { start: node.args[i].start, end: node.args[i].end } : undefined;
        throw typeError(
          `vector components must be plain numbers; component ${i + 1} is ${kindWord(v)}`,
          undefined,
          span,
        );
      }),
    );
  }),
  fn('randint', 2, 2, 'seeded', (args, { name, env }) => {
    const a = args[0];
    const lo = plain(name, a);
    const hi = plain(name, args[1]);
    return num(draw(() => env.rng!.randint(lo, hi)));
  }),
  fn('randreal', 3, 3, 'seeded', (args, { name, env }) => {
    const a = args[0];
    const lo = plain(name, a);
    const hi = plain(name, args[1]);
    const step = plain(name, args[2]);
    return num(draw(() => env.rng!.randreal(lo, hi, step)));
  }),
  special('randvec', 2, 2, 'seeded'),
  fn('choose', 1, Infinity, 'seeded', (args, { env }) => draw(() => env.rng!.choose(args))),
  fn('shuffle', 1, Infinity, 'seeded', (args, { name, env }) => {
    const a = args[0];
    if (args.length === 1 && a.kind === 'list') return { kind: 'list', items: draw(() => env.rng!.shuffle(a.items)) };
    const items = args.length === 1 && a.kind === 'vector' ? a.items : args.map((v) => plain(name, v));
    return vec(draw(() => env.rng!.shuffle(items)));
  }),
  special('sum', 1, 3, 'aggregate', true),
  special('mean', 1, 3, 'aggregate', true),
  special('count', 1, 3, 'aggregate', true),
  special('if', 3, 3, 'aggregate'),
  fn('mod', 2, 2, 'number theory', flooredDivision),
  fn('div', 2, 2, 'number theory', flooredDivision),
  fn('gcd', 2, Infinity, 'number theory', gcdOrLcm),
  fn('lcm', 2, Infinity, 'number theory', gcdOrLcm),
  fn('isprime', 1, 1, 'number theory', (args, { name }) => bool(isPrime(plain(name, args[0])))),
  fn('factorial', 1, 1, 'number theory', (args, { name }) => finite(factorial(plain(name, args[0])))),
  fn('binomial', 2, 2, 'number theory', (args, { name }) =>
    finite(binomial(plain(name, args[0]), plain(name, args[1]))),
  ),
  fn('Phi', 1, 1, 'distribution', (args, { name }) => num(normalCdf(plain(name, args[0])))),
  fn('Phi_inv', 1, 1, 'distribution', (args, { name }) => {
    const a = args[0];
    const p = plain(name, a);
    if (!(p > 0 && p < 1)) throw noValue('Phi_inv(p) is defined only for 0 < p < 1', 'input.reason.phiInvRange');
    return finite(normalQuantile(p));
  }),
  fn('rank', 1, 1, 'matrix', (args, { name }) => num(rankOf(matrix(name, args[0])))),
  fn('eig', 1, 1, 'matrix', (args, { name }) => {
    const a = args[0];
    const r = eigenvalues(smallSquare(name, a));
    if (!r) throw noValue('the matrix has complex eigenvalues', 'input.reason.complexEigen');
    return vec(r.map((x) => finite(x).value));
  }),
  fn('eigvec', 2, 2, 'matrix', (args, { name }) => {
    const a = args[0];
    const m = smallSquare(name, a);
    const k = plain(name, args[1]);
    if (!whole(k) || k < 1 || k > m.length) {
      throw typeError(
        `eigvec(M, k): k must be a whole number from 1 to ${m.length}, found ${k}`,
        'k counts the eigenvalues as eig(M) lists them, largest first',
      );
    }
    const v = eigenvector(m, k);
    if (!v)
      throw noValue(
        'the eigenvalue is complex or repeated, so its eigenvector is not unique',
        'input.reason.eigvecUnique',
      );
    return vec(v);
  }),
  fn('list', 1, Infinity, 'text', (args) => makeList(args)),
  fn('ord', 1, 1, 'text', (args, { name }) => {
    const a = args[0];
    const s = text(name, a);
    const cps = Array.from(s);
    if (cps.length !== 1)
      throw typeError(`ord needs a single character, found "${s}"`, 'write e.g. ord("A") or ord(s[1])');
    return num(cps[0].codePointAt(0)!);
  }),
  fn('chr', 1, 1, 'text', (args, { name }) => {
    const a = args[0];
    const n = plain(name, a);
    if (!whole(n) || n < 0 || n > 1114111 || (n >= 55296 && n <= 57343)) {
      throw noValue(`chr(${valueWords(num(n))}) is not a character`, 'input.reason.chr', { n: valueWords(num(n)) });
    }
    return str(String.fromCodePoint(n));
  }),
  fn('upper', 1, 1, 'text', (args, { name }) => str(text(name, args[0]).toUpperCase())),
  fn('lower', 1, 1, 'text', (args, { name }) => str(text(name, args[0]).toLowerCase())),
  fn('shift', 2, 2, 'text', (args, { name }) => {
    const a = args[0];
    const s = text(name, a);
    const k = plain(name, args[1]);
    if (!whole(k)) throw noValue('shift(s, k) needs a whole number k', 'input.reason.shiftWhole');
    const m = ((k % 26) + 26) % 26;
    return str(
      s.replace(/[A-Za-z]/g, (c) => {
        const base = c <= 'Z' ? 65 : 97;
        return String.fromCharCode(((c.charCodeAt(0) - base + m) % 26) + base);
      }),
    );
  }),
  fn('connected', 1, 2, 'graphs and models', (args, { name }) => bool(connected(readGraph(name, args[0], args[1])))),
  fn('shortest', 3, 4, 'graphs and models', (args, { name }) => finite(cheapest(name, args).cost)),
  fn('shortestroute', 3, 4, 'graphs and models', (args, { name }) => vec(cheapest(name, args).route)),
  special('iterates', 1, 1, 'graphs and models'),
  fn('randints', 3, 3, 'seeded list', seededDraws),
  fn('uniforms', 3, 3, 'seeded list', seededDraws),
  fn('normals', 3, 3, 'seeded list', seededDraws),
  fn('binomials', 3, 3, 'seeded list', seededDraws),
  fn('choices', 2, 2, 'seeded list', seededDraws),
  fn('sample', 2, 2, 'seeded list', seededDraws),
  fn('sd', 1, 1, 'statistics', (args, { name }) => finite(sampleSd(statValues(name, args[0])))),
  fn('quantile', 2, 2, 'statistics', (args) => finite(quantile(args[0], args[1]))),
  fn('cumsum', 1, 1, 'statistics', (args, { name }) => {
    const a = args[0];
    const xs = statValues(name, a);
    let s = 0;
    return makeList(xs.map((x) => finite((s += x))));
  }),
  fn('data', 2, 2, 'statistics', (args, { name }) => {
    const a = args[0];
    if (a.kind !== 'string' || args[1].kind !== 'string') {
      throw typeError(
        `data takes a file name and a column name as texts, found ${kindWord(a)} and ${kindWord(args[1])}`,
        'write e.g. data("spring.csv", "x")',
      );
    }
    return dataColumn(a.value, args[1].value);
  }),
  special('seq', 3, 3, 'statistics', true),
  special('share', 3, 3, 'statistics', true),
];

const IMPLEMENTATIONS = new Map(
  BUILTINS.flatMap((b) => (b.implementation ? [[b.name, b.implementation] as const] : [])),
);

/** The value of an ordinary call. */
export function applyFunction(name: string, args: Value[], env: FnEnv, node?: Call['node'], steps?: DrawBudget): Value {
  const implementation = IMPLEMENTATIONS.get(name);
  if (!implementation) {
    throw new ExprError('unknown-function', `unknown function "${name}"`, {
      learner: lm('input.unknownFunctionName', { name }),
    });
  }
  return implementation(args, { name, env, node, steps });
}

/** One item of a list value, re-exported for the callers of the list built-ins. */
export type { ListItem };
