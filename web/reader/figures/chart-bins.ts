// Data binned for a histogram: k bins of equal width over [lo, hi], the value hi in the last bin,
// values outside the range counted apart, heights as counts, shares of all values, or densities.

/** How a histogram's heights are read. */
export type ChartScale = 'count' | 'share' | 'density';

/** One bar: where it spans and how tall it is (a bar chart's bars carry their label). */
export interface ChartBar {
  readonly lo: number;
  readonly hi: number;
  readonly height: number;
  readonly label?: string;
}

/** The most bins a histogram draws. */
export const MAX_BINS = 200;

/** Bins the values into max(1, round(bins)) bars over [lo, hi]; `outside` counts the values beyond the range. */
export function binValues(
  values: ArrayLike<number>,
  lo: number,
  hi: number,
  bins: number,
  scale: ChartScale,
): { bars: ChartBar[]; outside: number } {
  const k = Math.max(1, Math.round(bins));
  const width = (hi - lo) / k;
  const counts = new Float64Array(k);
  let outside = 0;
  const n = values.length;
  for (let i = 0; i < n; i++) {
    const v = values[i];
    // A value that is not a number lands nowhere, like one outside the range.
    if (!(v >= lo && v <= hi)) {
      outside++;
      continue;
    }
    const at = Math.floor((v - lo) / width);
    counts[at < k ? at : k - 1]++;
  }
  const per = scale === 'count' ? 1 : n > 0 ? (scale === 'share' ? 1 / n : 1 / (n * width)) : 0;
  const bars: ChartBar[] = [];
  for (let i = 0; i < k; i++) {
    bars.push({ lo: lo + i * width, hi: i === k - 1 ? hi : lo + (i + 1) * width, height: counts[i] * per });
  }
  return { bars, outside };
}
