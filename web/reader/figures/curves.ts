// Curves from functions that may fail anywhere: y = f(x) sampled adaptively into runs that never
// join across a gap, axis ranges from values, the roots of f, the curve F(x, y) = 0 traced by
// marching squares, and the window an equation's curve lies in. Every evaluation is guarded:
// a throw, no value or a non-finite number is "no value" and is never drawn.
import { niceStep, round, decimals, ticks, type Bounds, type Point } from './numbers';

/** A function of one variable that may throw or give nothing. */
export type CurveFn = (x: number) => number | undefined | null;
/** A function of two variables that may throw or give nothing. */
export type FieldFn = (x: number, y: number) => number | undefined | null;

/** A sampled curve: runs of points with increasing x; between runs the curve has no value or jumps. */
export type Runs = Point[][];

/** An axis range: its ends and its step. */
export interface AxisRange {
  readonly lo: number;
  readonly hi: number;
  readonly step: number;
}

/** How a curve is sampled. */
export interface SampleOptions {
  readonly intervals?: number;
  readonly maxDepth?: number;
  readonly tolerance?: number;
  readonly maxEvaluations?: number;
  /** The y range in view; refinement stops where the curve lies wholly above or below it. */
  readonly visible?: { readonly lo: number; readonly hi: number };
  readonly ySpan?: number;
}

/** The value of f at x, or undefined when it throws, gives nothing or is not finite. */
export function valueAt(f: CurveFn, x: number): number | undefined {
  try {
    const y = f(x);
    return typeof y === 'number' && Number.isFinite(y) ? y : undefined;
  } catch {
    return undefined;
  }
}

function fieldAt(F: FieldFn, x: number, y: number): number | undefined {
  try {
    const v = F(x, y);
    return typeof v === 'number' && Number.isFinite(v) ? v : undefined;
  } catch {
    return undefined;
  }
}

/** y = f(x) over [lo, hi] as runs, refined where the curve bends and split where it has no value or jumps. */
export function sample(f: CurveFn, lo: number, hi: number, options: SampleOptions = {}): Runs {
  if (!(lo < hi) || !Number.isFinite(lo) || !Number.isFinite(hi)) {
    throw new RangeError(`cannot sample over ${lo}..${hi}: need lo < hi`);
  }
  const intervals = options.intervals ?? 96;
  const maxDepth = options.maxDepth ?? 7;
  const maxEvaluations = options.maxEvaluations ?? 3000;
  const visible = options.visible;
  let evaluations = 0;
  const at = (x: number) => {
    evaluations++;
    return valueAt(f, x);
  };
  const xs = Array.from({ length: intervals + 1 }, (_, i) => (i === intervals ? hi : lo + ((hi - lo) * i) / intervals));
  const ys = xs.map(at);
  const budget = evaluations + maxEvaluations;
  const finite = ys.filter((y): y is number => y !== undefined);
  let span = options.ySpan !== undefined && options.ySpan > 0 && Number.isFinite(options.ySpan) ? options.ySpan : 0;
  if (!span) {
    const spread = finite.length ? Math.max(...finite) - Math.min(...finite) : 0;
    span = spread > 0 && Number.isFinite(spread) ? spread : finite.length ? Math.max(1, Math.abs(finite[0])) : 1;
  }
  const t = (options.tolerance ?? 0.002) * span;
  const jump = 0.25 * span;
  const above = (y: number) => visible !== undefined && y > visible.hi;
  const below = (y: number) => visible !== undefined && y < visible.lo;
  const sameSideOff = (a: number, b: number) => (above(a) && above(b)) || (below(a) && below(b));

  const runs: Runs = [];
  let run: Point[] = [];
  const end = () => {
    if (run.length) runs.push(run);
    run = [];
  };
  if (ys[0] !== undefined) run.push({ x: xs[0], y: ys[0] });

  const refine = (x0: number, y0: number | undefined, x1: number, y1: number | undefined, depth: number): void => {
    if (depth >= maxDepth || evaluations >= budget) {
      if (y1 === undefined) {
        end();
        return;
      }
      if (y0 === undefined || (Math.abs(y1 - y0) > jump && !sameSideOff(y0, y1))) end();
      run.push({ x: x1, y: y1 });
      return;
    }
    const xm = (x0 + x1) / 2;
    const ym = at(xm);
    if (y0 !== undefined && ym !== undefined && y1 !== undefined) {
      if ((above(y0) && above(ym) && above(y1)) || (below(y0) && below(ym) && below(y1))) {
        run.push({ x: x1, y: y1 });
        return;
      }
      if (Math.abs(ym - (y0 + y1) / 2) <= t && Math.abs(y1 - y0) <= jump) {
        run.push({ x: x1, y: y1 });
        return;
      }
    }
    if (y0 === undefined && ym === undefined && y1 === undefined && depth >= 2) {
      end();
      return;
    }
    refine(x0, y0, xm, ym, depth + 1);
    refine(xm, ym, x1, y1, depth + 1);
  };
  for (let i = 0; i < intervals; i++) refine(xs[i], ys[i], xs[i + 1], ys[i + 1], 0);
  end();
  return runs;
}

/** The axis range of some values: outliers left out, zero brought in, rounded outwards to a nice step. */
export function axisRange(values: readonly number[], target = 5): AxisRange {
  const v = values.filter((x) => Number.isFinite(x)).sort((a, b) => a - b);
  if (v.length === 0) return { lo: 0, hi: 1, step: 0.2 };
  let lo = v[0];
  let hi = v[v.length - 1];
  if (v.length >= 20) {
    const q = (p: number) => v[Math.round(p * (v.length - 1))];
    const qlo = q(0.02);
    const qhi = q(0.98);
    if (hi - lo > 4 * (qhi - qlo)) {
      lo = qlo;
      hi = qhi;
    }
  }
  if (lo > 0 && lo < 0.6 * hi) lo = 0;
  if (hi < 0 && hi > 0.6 * lo) hi = 0;
  if (hi - lo <= 1e-9 * Math.max(Math.abs(lo), Math.abs(hi), 1e-300)) {
    const widen = hi === 0 ? 1 : 0.1 * Math.abs(hi);
    lo -= widen;
    hi += widen;
  }
  const step = niceStep(hi - lo, target);
  const d = decimals(step);
  return {
    lo: round(Math.floor(round(lo / step, 9)) * step, d),
    hi: round(Math.ceil(round(hi / step, 9)) * step, d),
    step,
  };
}

/** The axis range of every value of the functions over [lo, hi] on a coarse sampling. */
export function rangeOfFunctions(fs: readonly CurveFn[], lo: number, hi: number): AxisRange {
  const values: number[] = [];
  for (const f of fs)
    for (const run of sample(f, lo, hi, { intervals: 64, maxDepth: 0 })) for (const p of run) values.push(p.y);
  return axisRange(values);
}

/** A sample for a plot: the range's height as the y span, refinement only in view, lone points outside dropped. */
export function sampleForPlot(
  f: CurveFn,
  lo: number,
  hi: number,
  y: { readonly lo: number; readonly hi: number },
): Runs {
  return sample(f, lo, hi, { ySpan: y.hi - y.lo, visible: y }).filter(
    (run) => run.length > 1 || (run[0].y >= y.lo && run[0].y <= y.hi),
  );
}

/** The nice step of a range with its tick values. */
export function ticksWithStep(
  lo: number,
  hi: number,
  target = 6,
): { readonly step: number; readonly values: number[] } {
  const step = niceStep(hi - lo, target);
  return { step, values: ticks(lo, hi, step) };
}

/** The power of ten an axis is labelled in: for magnitudes from 1e5 up or under 1e−2, else 0. */
export function axisExponent(lo: number, hi: number): number {
  const m = Math.max(Math.abs(lo), Math.abs(hi));
  if (!(m > 0)) return 0;
  const e = Math.floor(Math.log10(m) + 1e-9);
  return e >= 5 || e <= -3 ? e : 0;
}

/** The roots of f over [lo, hi], sorted: sign changes bisected, touching zeros narrowed down. */
export function roots(f: CurveFn, lo: number, hi: number, n = 400): number[] {
  const xs = Array.from({ length: n + 1 }, (_, i) => (i === n ? hi : lo + ((hi - lo) * i) / n));
  const ys = xs.map((x) => valueAt(f, x));
  const c = Math.max(1, ...ys.filter((y): y is number => y !== undefined).map(Math.abs));
  const spacing = (hi - lo) / n;
  const found: number[] = [];
  const record = (r: number) => {
    if (found.length === 0 || r > found[found.length - 1] + spacing / 2) found.push(r);
  };
  for (let i = 0; i <= n; i++) {
    const y = ys[i];
    if (y === undefined) continue;
    if (y === 0) {
      record(xs[i]);
      continue;
    }
    const yn = ys[i + 1];
    if (yn !== undefined && yn !== 0 && Math.sign(yn) !== Math.sign(y)) {
      let a = xs[i];
      let b = xs[i + 1];
      let fa = y;
      let exact: number | undefined;
      for (let k = 0; k < 50; k++) {
        const m = (a + b) / 2;
        const fm = valueAt(f, m);
        if (fm === undefined) break;
        if (fm === 0) {
          exact = m;
          break;
        }
        if (Math.sign(fm) === Math.sign(fa)) {
          a = m;
          fa = fm;
        } else b = m;
      }
      const r = exact ?? (a + b) / 2;
      const fr = valueAt(f, r);
      if (fr !== undefined && Math.abs(fr) <= Math.max(Math.abs(y), Math.abs(yn))) record(r);
      continue;
    }
    const yp = ys[i - 1];
    if (
      yp !== undefined &&
      yn !== undefined &&
      Math.sign(yp) === Math.sign(y) &&
      Math.sign(yn) === Math.sign(y) &&
      Math.abs(y) <= Math.abs(yp) &&
      Math.abs(y) <= Math.abs(yn)
    ) {
      let a = xs[i - 1];
      let b = xs[i + 1];
      for (let k = 0; k < 80; k++) {
        const m1 = a + (b - a) / 3;
        const m2 = b - (b - a) / 3;
        const f1 = valueAt(f, m1);
        const f2 = valueAt(f, m2);
        if (f1 === undefined || f2 === undefined) break;
        if (Math.abs(f1) < Math.abs(f2)) b = m2;
        else a = m1;
      }
      const r = (a + b) / 2;
      const fr = valueAt(f, r);
      if (fr !== undefined && Math.abs(fr) <= 1e-10 * c) record(r);
    }
  }
  return found;
}

/** An equation's curve traced: its pieces, whether each closes, the rightmost piece last. */
export interface Traced {
  readonly pieces: Point[][];
  readonly closed: boolean[];
}

/** The curve F(x, y) = 0 inside the bounds by marching squares, poles left out. */
export function traceEquation(F: FieldFn, b: Bounds, n = 160): Traced {
  const w = b.xmax - b.xmin;
  const h = b.ymax - b.ymin;
  if (![b.xmin, b.xmax, b.ymin, b.ymax].every(Number.isFinite) || !(w > 0) || !(h > 0))
    return { pieces: [], closed: [] };
  const nx = Math.max(2, w >= h ? n : Math.round((n * w) / h));
  const ny = Math.max(2, h > w ? n : Math.round((n * h) / w));
  const X = (i: number) => b.xmin + (w * i) / nx;
  const Y = (j: number) => b.ymin + (h * j) / ny;
  const v: (number | undefined)[][] = [];
  for (let j = 0; j <= ny; j++) {
    v.push([]);
    for (let i = 0; i <= nx; i++) v[j].push(fieldAt(F, X(i), Y(j)));
  }
  // Crossings by edge key: "h i j" (from node (i, j) to (i+1, j)) or "v i j" (to (i, j+1)).
  const crossing = new Map<string, Point | null>();
  const edge = (kind: 'h' | 'v', i: number, j: number): Point | null => {
    const key = `${kind} ${i} ${j}`;
    const known = crossing.get(key);
    if (known !== undefined) return known;
    const a = v[j][i];
    const c = kind === 'h' ? v[j][i + 1] : v[j + 1][i];
    let p: Point | null = null;
    if (a !== undefined && c !== undefined && a >= 0 !== c >= 0) {
      const t = a / (a - c);
      p = kind === 'h' ? { x: X(i) + t * (X(i + 1) - X(i)), y: Y(j) } : { x: X(i), y: Y(j) + t * (Y(j + 1) - Y(j)) };
      const fp = fieldAt(F, p.x, p.y);
      if (fp === undefined || Math.abs(fp) > Math.max(Math.abs(a), Math.abs(c))) p = null;
    }
    crossing.set(key, p);
    return p;
  };
  const links = new Map<string, Set<string>>();
  const join = (k1: string, k2: string) => {
    if (!crossing.get(k1) || !crossing.get(k2)) return;
    if (!links.has(k1)) links.set(k1, new Set());
    if (!links.has(k2)) links.set(k2, new Set());
    links.get(k1)!.add(k2);
    links.get(k2)!.add(k1);
  };
  for (let j = 0; j < ny; j++)
    for (let i = 0; i < nx; i++) {
      const bl = v[j][i];
      const br = v[j][i + 1];
      const tr = v[j + 1][i + 1];
      const tl = v[j + 1][i];
      if (bl === undefined || br === undefined || tr === undefined || tl === undefined) continue;
      const code = (bl >= 0 ? 1 : 0) | (br >= 0 ? 2 : 0) | (tr >= 0 ? 4 : 0) | (tl >= 0 ? 8 : 0);
      if (code === 0 || code === 15) continue;
      const E = { bottom: `h ${i} ${j}`, top: `h ${i} ${j + 1}`, left: `v ${i} ${j}`, right: `v ${i + 1} ${j}` };
      edge('h', i, j);
      edge('h', i, j + 1);
      edge('v', i, j);
      edge('v', i + 1, j);
      const pairs: Record<number, [keyof typeof E, keyof typeof E][]> = {
        1: [['left', 'bottom']],
        14: [['left', 'bottom']],
        2: [['bottom', 'right']],
        13: [['bottom', 'right']],
        3: [['left', 'right']],
        12: [['left', 'right']],
        4: [['right', 'top']],
        11: [['right', 'top']],
        6: [['bottom', 'top']],
        9: [['bottom', 'top']],
        7: [['left', 'top']],
        8: [['left', 'top']],
      };
      if (code === 5 || code === 10) {
        const centre = fieldAt(F, (X(i) + X(i + 1)) / 2, (Y(j) + Y(j + 1)) / 2) ?? (bl + br + tr + tl) / 4;
        const choice: [keyof typeof E, keyof typeof E][] =
          (code === 5) === centre >= 0
            ? [
                ['bottom', 'right'],
                ['top', 'left'],
              ]
            : [
                ['left', 'bottom'],
                ['right', 'top'],
              ];
        for (const [a, c] of choice) join(E[a], E[c]);
      } else for (const [a, c] of pairs[code]) join(E[a], E[c]);
    }
  const visited = new Set<string>();
  const pieces: Point[][] = [];
  const closed: boolean[] = [];
  const walk = (start: string) => {
    const keys = [start];
    visited.add(start);
    let prev: string | undefined;
    let at = start;
    for (;;) {
      const next = [...(links.get(at) ?? [])].find((k) => k !== prev && !visited.has(k));
      if (!next) break;
      visited.add(next);
      keys.push(next);
      prev = at;
      at = next;
    }
    if (keys.length < 2) return;
    const pts = keys.map((k) => crossing.get(k)!);
    const isClosed = keys.length > 2 && links.get(at)!.has(start);
    if (isClosed) pts.push(pts[0]);
    pieces.push(pts);
    closed.push(isClosed);
  };
  for (const [k, set] of links) if (set.size === 1 && !visited.has(k)) walk(k);
  for (const k of links.keys()) if (!visited.has(k)) walk(k);
  if (pieces.length > 1 || pieces.length === 1) {
    let best = 0;
    const maxX = (p: Point[]) => Math.max(...p.map((q) => q.x));
    pieces.forEach((p, i) => {
      if (maxX(p) > maxX(pieces[best])) best = i;
    });
    let piece = pieces[best];
    const isClosed = closed[best];
    if (isClosed) {
      const ring = piece.slice(0, -1);
      let r = 0;
      ring.forEach((p, i) => {
        if (p.x > ring[r].x) r = i;
      });
      piece = [...ring.slice(r), ...ring.slice(0, r), ring[r]];
    } else if (piece[0].x > piece[piece.length - 1].x) piece = piece.slice().reverse();
    pieces.splice(best, 1);
    closed.splice(best, 1);
    pieces.push(piece);
    closed.push(isClosed);
  }
  return { pieces, closed };
}

/** The window an equation's curve lies in, found by tracing growing squares; undefined when none holds a curve. */
export function equationWindow(F: FieldFn): { bounds: Bounds; bounded: boolean; scale: number } | undefined {
  const extent = (t: Traced): Bounds | undefined => {
    const pts = t.pieces.flat();
    if (!pts.length) return undefined;
    const xs = pts.map((p) => p.x);
    const ys = pts.map((p) => p.y);
    return { xmin: Math.min(...xs), xmax: Math.max(...xs), ymin: Math.min(...ys), ymax: Math.max(...ys) };
  };
  for (const t of [10, 1, 100, 1000]) {
    const square = { xmin: -t, xmax: t, ymin: -t, ymax: t };
    const box = extent(traceEquation(F, square, 80));
    if (!box) continue;
    const cell = (2 * t) / 80;
    const bounded = box.xmin > -t + cell && box.xmax < t - cell && box.ymin > -t + cell && box.ymax < t - cell;
    if (!bounded) return { bounds: box, bounded, scale: t };
    let current = box;
    for (let pass = 0; pass < 4; pass++) {
      const side = Math.max(current.xmax - current.xmin, current.ymax - current.ymin);
      const grow = Math.max(side / 2, cell);
      const wider = {
        xmin: current.xmin - grow,
        xmax: current.xmax + grow,
        ymin: current.ymin - grow,
        ymax: current.ymax + grow,
      };
      const found = extent(traceEquation(F, wider, 80));
      if (!found) break;
      const newCell = Math.max(wider.xmax - wider.xmin, wider.ymax - wider.ymin) / 80;
      current = found;
      if (pass >= 1 && Math.max(found.xmax - found.xmin, found.ymax - found.ymin) >= 16 * newCell) break;
    }
    return { bounds: current, bounded, scale: t };
  }
  return undefined;
}
