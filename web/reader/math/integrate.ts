// Numeric integration for shaded areas: adaptive Simpson's rule over panels,
// with a budget of evaluations.

/** Evaluations an integral spends at most before it stops refining. */
export const INTEGRATE_BUDGET = 60000;

/** Options of integrate. */
export interface IntegrateOptions {
  readonly panels?: number;
  readonly maxDepth?: number;
  readonly maxEvaluations?: number;
  readonly tolerance?: number;
}

/** A function of one number that may throw or give nothing where it has no value. */
export type RealFunction = (x: number) => number | undefined | null;

/** The integral of f from a to b, or undefined when f fails anywhere it is evaluated. */
export function integrate(f: RealFunction, a: number, b: number, options: IntegrateOptions = {}): number | undefined {
  if (!Number.isFinite(a) || !Number.isFinite(b)) return undefined;
  if (a === b) return 0;
  if (b < a) {
    const r = integrate(f, b, a, options);
    return r === undefined ? undefined : -r || 0;
  }
  const panels = Math.max(1, Math.floor(options.panels ?? 64));
  const maxDepth = Math.max(0, Math.floor(options.maxDepth ?? 18));
  const maxEvaluations = options.maxEvaluations ?? INTEGRATE_BUDGET;
  const tolerance = options.tolerance ?? 1e-10;
  let evaluations = 0;
  let failed = false;
  const at = (x: number): number => {
    evaluations++;
    try {
      const y = f(x);
      if (typeof y === 'number' && Number.isFinite(y)) return y;
    } catch {
      // A throw is a point without a value, as is a missing or infinite one.
    }
    failed = true;
    return 0;
  };
  const edges = Array.from({ length: panels + 1 }, (_, k) => (k === panels ? b : a + ((b - a) * k) / panels));
  const fe = edges.map(at);
  const fm = edges.slice(0, -1).map((x, k) => at((x + edges[k + 1]) / 2));
  if (failed) return undefined;
  const simpson = (h: number, fa: number, fmid: number, fb: number): number => (h / 6) * (fa + 4 * fmid + fb);
  let scale = 0;
  for (let k = 0; k < panels; k++)
    scale += simpson(edges[k + 1] - edges[k], Math.abs(fe[k]), Math.abs(fm[k]), Math.abs(fe[k + 1]));
  const panelTarget = (Math.max(scale, Number.MIN_VALUE) * tolerance) / panels;
  const refine = (
    lo: number,
    hi: number,
    flo: number,
    fmid: number,
    fhi: number,
    whole: number,
    target: number,
    depth: number,
  ): number => {
    const mid = (lo + hi) / 2;
    const fl = at((lo + mid) / 2);
    const fr = at((mid + hi) / 2);
    const left = simpson(mid - lo, flo, fl, fmid);
    const right = simpson(hi - mid, fmid, fr, fhi);
    const d = left + right - whole;
    if (depth >= maxDepth || evaluations >= maxEvaluations || Math.abs(d) <= 15 * target) return left + right + d / 15;
    return (
      refine(lo, mid, flo, fl, fmid, left, target / 2, depth + 1) +
      refine(mid, hi, fmid, fr, fhi, right, target / 2, depth + 1)
    );
  };
  let total = 0;
  for (let k = 0; k < panels; k++) {
    const lo = edges[k];
    const hi = edges[k + 1];
    total += refine(lo, hi, fe[k], fm[k], fe[k + 1], simpson(hi - lo, fe[k], fm[k], fe[k + 1]), panelTarget, 0);
    if (failed) return undefined;
  }
  return total || 0;
}
