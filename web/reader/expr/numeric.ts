// Numerical methods behind det, inv, rank, eig, eigvec, Phi and Phi_inv. Each
// is written out step by step, with the language's own exp and ln, so that
// expected answers and drawn values come out identical on every device.

/** A matrix as rows of numbers. */
export type Rows = number[][];

const EPS = 2.220446049250313e-16;
const LN2_HI = 0.6931471803691238;
const LN2_LO = 1.9082149292705877e-10;

// 1/j! for j = 0..17; every j! here is exact as a double, so each entry is
// the correctly rounded reciprocal.
const INV_FACT: number[] = (() => {
  const out: number[] = [];
  let f = 1;
  for (let j = 0; j <= 17; j++) {
    if (j > 0) f *= j;
    out.push(1 / f);
  }
  return out;
})();

const f64 = new Float64Array(1);
const u32 = new Uint32Array(f64.buffer);
// Little-endian on every platform we run on: u32[1] holds sign and exponent.

/** 2^k for -1022 <= k <= 1023, built from the exponent bits. */
function pow2(k: number): number {
  u32[0] = 0;
  u32[1] = (k + 1023) << 20;
  return f64[0];
}

/** The language's own exponential, step by step, so drawn values and expected answers match on every device. */
export function ownExp(x: number): number {
  if (Number.isNaN(x)) return x;
  if (x > 709.782712893384) return Infinity;
  if (x < -745.1332191019412) return 0;
  if (x === 0) return 1;
  const k = Math.round(x * 1.4426950408889634);
  const r = x - k * LN2_HI - k * LN2_LO;
  let p = INV_FACT[17];
  for (let j = 16; j >= 0; j--) p = p * r + INV_FACT[j];
  if (k > 1023) return p * pow2(1023) * pow2(k - 1023);
  if (k < -1022) return p * pow2(-1022) * pow2(k + 1022);
  return p * pow2(k);
}

/** The language's own natural logarithm, step by step, so results match on every device. */
export function ownLn(x: number): number {
  if (Number.isNaN(x) || x < 0) return NaN;
  if (x === 0) return -Infinity;
  if (x === Infinity) return x;
  let t = 0;
  if (x < 2.2250738585072014e-308) {
    x *= 18014398509481984; // 2^54
    t = -54;
  }
  f64[0] = x;
  const hi = u32[1];
  t += ((hi >>> 20) & 0x7ff) - 1023;
  u32[1] = (hi & 0x000fffff) | 0x3ff00000;
  let m = f64[0];
  if (m > 1.4142135623730951) {
    m /= 2;
    t += 1;
  }
  const s = (m - 1) / (m + 1);
  const z = s * s;
  let P = 1 / 27;
  for (let d = 25; d >= 1; d -= 2) P = P * z + 1 / d;
  return t * LN2_HI + (t * LN2_LO + 2 * s * P);
}

/** The standard normal distribution function. */
export function normalCdf(x: number): number {
  if (Number.isNaN(x)) return NaN;
  const ax = Math.abs(x);
  if (ax > 40) return x > 0 ? 1 : 0;
  const z = ax * 0.7071067811865476;
  const t = Math.trunc(16 * ax) / 16;
  const E = ownExp((-t * t) / 2) * ownExp((-(ax - t) * (ax + t)) / 2);
  if (ax < 1.5) {
    let a = z;
    let o = z;
    const z2 = 2 * z * z;
    for (let k = 1; k < 200; k++) {
      a = (a * z2) / (2 * k + 1);
      o += a;
      if (a <= o * 1e-17) break;
    }
    const s = 1.1283791670955126 * E * o;
    return x >= 0 ? 0.5 + 0.5 * s : 0.5 - 0.5 * s;
  }
  let i = z;
  for (let k = 150; k >= 1; k--) i = z + k / 2 / i;
  const a = (E * 0.5641895835477563) / i;
  return x > 0 ? 1 - 0.5 * a : 0.5 * a;
}

const A = [
  -39.69683028665376, 220.9460984245205, -275.9285104469687, 138.357751867269, -30.66479806614716, 2.506628277459239,
];
const B = [-54.47609879822406, 161.5858368580409, -155.6989798598866, 66.80131188771972, -13.28068155288572];
const C = [
  -0.007784894002430293, -0.3223964580411365, -2.400758277161838, -2.549732539343734, 4.374664141464968,
  2.938163982698783,
];
const D = [0.007784695709041462, 0.3224671290700398, 2.445134137142996, 3.754408661907416];

/** The inverse of normalCdf; not-a-number outside 0 < p < 1. */
export function normalQuantile(p: number): number {
  if (!(p > 0 && p < 1)) return NaN;
  if (p > 0.5) return -normalQuantile(1 - p);
  let x: number;
  if (p < 0.02425) {
    const q = Math.sqrt(-2 * ownLn(p));
    x =
      (((((C[0] * q + C[1]) * q + C[2]) * q + C[3]) * q + C[4]) * q + C[5]) /
      ((((D[0] * q + D[1]) * q + D[2]) * q + D[3]) * q + 1);
  } else {
    const q = p - 0.5;
    const r = q * q;
    x =
      ((((((A[0] * r + A[1]) * r + A[2]) * r + A[3]) * r + A[4]) * r + A[5]) * q) /
      (((((B[0] * r + B[1]) * r + B[2]) * r + B[3]) * r + B[4]) * r + 1);
  }
  for (let step = 0; step < 2; step++) {
    const e = (normalCdf(x) - p) * 2.5066282746310002 * ownExp((x * x) / 2);
    if (!Number.isFinite(e)) break;
    x = x - e / (1 + (x * e) / 2);
  }
  return x;
}

function copy(rows: Rows): Rows {
  return rows.map((r) => r.slice());
}

/** The determinant of a square matrix: written out up to 3 by 3, by fraction-free elimination beyond. */
export function determinant(rows: Rows): number {
  const n = rows.length;
  if (n === 1) return rows[0][0];
  if (n === 2) return rows[0][0] * rows[1][1] - rows[0][1] * rows[1][0];
  if (n === 3) {
    const [[a, b, c], [d, e, f], [g, h, i]] = rows;
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  }
  const m = copy(rows);
  let sign = 1;
  let prev = 1;
  for (let k = 0; k < n - 1; k++) {
    if (m[k][k] === 0) {
      let r = k + 1;
      while (r < n && m[r][k] === 0) r++;
      if (r === n) return 0;
      [m[k], m[r]] = [m[r], m[k]];
      sign = -sign;
    }
    const pivot = m[k][k];
    for (let i = k + 1; i < n; i++) {
      for (let j = k + 1; j < n; j++) m[i][j] = (m[i][j] * pivot - m[i][k] * m[k][j]) / prev;
    }
    prev = pivot;
  }
  return sign * m[n - 1][n - 1];
}

/** The inverse, or null when the matrix is singular. */
export function inverse(rows: Rows): Rows | null {
  const n = rows.length;
  if (n === 1) return rows[0][0] === 0 ? null : [[1 / rows[0][0]]];
  if (n === 2) {
    const [[a, b], [c, d]] = rows;
    const det = a * d - b * c;
    if (det === 0) return null;
    return [
      [d / det, -b / det],
      [-c / det, a / det],
    ];
  }
  const m = rows.map((r, i) => [...r, ...r.map((_, j) => (i === j ? 1 : 0))]);
  for (let col = 0; col < n; col++) {
    let best = col;
    for (let r = col + 1; r < n; r++) if (Math.abs(m[r][col]) > Math.abs(m[best][col])) best = r;
    if (m[best][col] === 0) return null;
    [m[col], m[best]] = [m[best], m[col]];
    const pivot = m[col][col];
    const prow = m[col];
    for (let j = 0; j < 2 * n; j++) prow[j] /= pivot;
    for (let r = 0; r < n; r++) {
      if (r === col) continue;
      const f = m[r][col];
      if (f === 0) continue;
      const row = m[r];
      for (let j = 0; j < 2 * n; j++) row[j] -= f * prow[j];
    }
  }
  return m.map((r) => r.slice(n));
}

/** The rank of a matrix, by elimination with a tolerance for round-off. */
export function rankOf(rows: Rows): number {
  const m = copy(rows);
  const nr = m.length;
  const nc = nr ? m[0].length : 0;
  let largest = 0;
  for (const r of m) for (const v of r) largest = Math.max(largest, Math.abs(v));
  if (largest === 0) return 0;
  const tol = 1e-10 * largest * Math.max(nr, nc);
  let rank = 0;
  for (let col = 0; col < nc && rank < nr; col++) {
    let best = rank;
    for (let r = rank + 1; r < nr; r++) if (Math.abs(m[r][col]) > Math.abs(m[best][col])) best = r;
    if (Math.abs(m[best][col]) <= tol) continue;
    [m[rank], m[best]] = [m[best], m[rank]];
    const pivot = m[rank][col];
    for (let r = rank + 1; r < nr; r++) {
      const f = m[r][col] / pivot;
      if (f === 0) continue;
      for (let j = col; j < nc; j++) m[r][j] -= f * m[rank][j];
    }
    rank++;
  }
  return rank;
}

function largestEntry(rows: Rows): number {
  let s = 0;
  for (const r of rows) for (const v of r) s = Math.max(s, Math.abs(v));
  return s;
}

function isTriangular(rows: Rows): boolean {
  const n = rows.length;
  let lower = true;
  let upper = true;
  for (let i = 0; i < n; i++) {
    for (let j = 0; j < n; j++) {
      if (i > j && rows[i][j] !== 0) lower = false;
      if (i < j && rows[i][j] !== 0) upper = false;
    }
  }
  return lower || upper;
}

function descending(xs: number[]): number[] {
  return xs.sort((a, b) => b - a);
}

/** Newton polishing and whole-number snapping of a root of x^3 + b x^2 + c x + d. */
function polish(x: number, b: number, c: number, d: number): number {
  const f = (v: number) => ((v + b) * v + c) * v + d;
  for (let step = 0; step < 2; step++) {
    const fx = f(x);
    const dx = (3 * x + 2 * b) * x + c;
    const nx = x - fx / dx;
    if (!Number.isFinite(nx) || !(Math.abs(f(nx)) < Math.abs(fx))) break;
    x = nx;
  }
  const k = Math.round(x);
  if (Math.abs(x - k) <= 1e-9 * Math.max(1, Math.abs(x)) && f(k) === 0) x = k;
  return x;
}

/** The real eigenvalues of a matrix up to 3x3, largest first, or null when some are complex. */
export function eigenvalues(rows: Rows): number[] | null {
  const n = rows.length;
  if (n === 1) return [rows[0][0]];
  if (isTriangular(rows)) return descending(rows.map((r, i) => r[i]));
  if (n === 2) {
    const [[a, b], [c, d]] = rows;
    const s = a - d;
    const delta = s * s + 4 * b * c;
    const tol = 64 * EPS * (s * s + 4 * Math.abs(b * c));
    if (delta < -tol) return null;
    const u = delta <= tol ? 0 : Math.sqrt(delta);
    const t = a + d;
    const l1 = t >= 0 ? (t + u) / 2 : (t - u) / 2;
    const l2 = l1 === 0 ? (t >= 0 ? (t - u) / 2 : (t + u) / 2) : (a * d - b * c) / l1;
    return descending([l1, l2]);
  }
  if (n !== 3) return null;
  const m = rows;
  const trace = m[0][0] + m[1][1] + m[2][2];
  const b = -trace;
  const c =
    m[0][0] * m[1][1] -
    m[0][1] * m[1][0] +
    (m[0][0] * m[2][2] - m[0][2] * m[2][0]) +
    (m[1][1] * m[2][2] - m[1][2] * m[2][1]);
  const det = determinant(m);
  const d = -det;
  let roots: number[];
  const symmetric = m[0][1] === m[1][0] && m[0][2] === m[2][0] && m[1][2] === m[2][1];
  if (symmetric) {
    const p = trace / 3;
    const q =
      (m[0][0] - p) ** 2 + (m[1][1] - p) ** 2 + (m[2][2] - p) ** 2 + 2 * (m[0][1] ** 2 + m[0][2] ** 2 + m[1][2] ** 2);
    const l = Math.sqrt(q / 6);
    if (l === 0) return [p, p, p];
    const B3 = m.map((r, i) => r.map((v, j) => (v - (i === j ? p : 0)) / l));
    const r = Math.min(1, Math.max(-1, determinant(B3) / 2));
    const phi = Math.acos(r) / 3;
    const l1 = p + 2 * l * Math.cos(phi);
    const l3 = p + 2 * l * Math.cos(phi + (2 * Math.PI) / 3);
    const l2 = 3 * p - l1 - l3;
    roots = [l1, l2, l3];
  } else {
    const S = Math.max(largestEntry(m), 1e-300);
    const p = c - (b * b) / 3;
    const q = (2 * b * b * b) / 27 - (b * c) / 3 + d;
    const shift = -b / 3;
    if (Math.abs(p) <= 64 * EPS * S * S) {
      if (Math.abs(q) <= 64 * EPS * S * S * S) roots = [shift, shift, shift];
      else return null;
    } else {
      const D3 = (q * q) / 4 + (p * p * p) / 27;
      const tol = 64 * EPS * Math.max((q * q) / 4, Math.abs((p * p * p) / 27));
      if (D3 > tol) return null;
      if (Math.abs(D3) <= tol) {
        const single = (3 * q) / p;
        const double = (-3 * q) / (2 * p);
        roots = [single + shift, double + shift, double + shift];
      } else {
        const u = 2 * Math.sqrt(-p / 3);
        const r = Math.min(1, Math.max(-1, (3 * q) / (p * u)));
        const f = Math.acos(r) / 3;
        roots = [0, 1, 2].map((k) => u * Math.cos(f - (2 * Math.PI * k) / 3) + shift);
      }
    }
  }
  return descending(roots.map((x) => polish(x, b, c, d)));
}

/** The unit eigenvector of the k-th eigenvalue (1-based, largest first), or null when it is not unique. */
export function eigenvector(rows: Rows, k: number): number[] | null {
  const values = eigenvalues(rows);
  if (!values) return null;
  const n = rows.length;
  const lambda = values[k - 1];
  const a = Math.max(largestEntry(rows), Math.abs(lambda), 1e-300);
  for (let i = 0; i < values.length; i++) {
    if (i !== k - 1 && Math.abs(values[i] - lambda) <= 1e-9 * a) return null;
  }
  if (n === 1) return [1];
  const B = rows.map((r, i) => r.map((v, j) => (i === j ? v - lambda : v)));
  let candidates: number[][];
  if (n === 2) {
    candidates = [
      [B[0][1], -B[0][0]],
      [B[1][1], -B[1][0]],
    ];
  } else {
    const cross = (u: number[], v: number[]) => [
      u[1] * v[2] - u[2] * v[1],
      u[2] * v[0] - u[0] * v[2],
      u[0] * v[1] - u[1] * v[0],
    ];
    candidates = [cross(B[0], B[1]), cross(B[0], B[2]), cross(B[1], B[2])];
  }
  const length = (v: number[]) => Math.sqrt(v.reduce((s, x) => s + x * x, 0));
  let best = candidates[0];
  let bestLen = length(best);
  for (const cnd of candidates.slice(1)) {
    const len = length(cnd);
    if (len > bestLen) {
      best = cnd;
      bestLen = len;
    }
  }
  if (!(bestLen > 1e-12 * a ** (n - 1))) return null;
  let v = best.map((x) => x / bestLen);
  const big = Math.max(...v.map(Math.abs));
  const first = v.find((x) => Math.abs(x) > 1e-9 * big);
  if (first !== undefined && first < 0) v = v.map((x) => -x);
  return v.map((x) => (x === 0 ? 0 : x));
}
