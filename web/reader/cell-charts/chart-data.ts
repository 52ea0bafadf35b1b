// A chart as learner code hands it over: plain data from the run, never trusted. Everything the
// picture needs is read from it with its limits (12 series, 10,000 values a series, 80 characters a
// name); anything else is dropped, and a chart with nothing to draw is no chart.

/** A line or a set of points: x numbers and y numbers, a missing y leaving a gap. */
export interface XySeries {
  readonly kind: 'line' | 'points';
  readonly x: readonly number[];
  readonly y: readonly (number | null)[];
  readonly label?: string;
}

/** A bar series: one value per label. */
export interface BarSeries {
  readonly kind: 'bars';
  readonly labels: readonly string[];
  readonly values: readonly number[];
  readonly label?: string;
}

/** One series of a chart. */
export type ChartSeries = XySeries | BarSeries;

/** A chart ready to draw: bars never share it with lines or points. */
export interface CellChart {
  readonly title?: string;
  readonly x?: string;
  readonly y?: string;
  readonly series: readonly ChartSeries[];
}

/** The most series a chart draws. */
export const MAX_SERIES = 12;
/** The most values a series draws. */
export const MAX_VALUES = 10000;
/** The longest name a chart shows. */
export const MAX_NAME = 80;

const isRecord = (x: unknown): x is Record<string, unknown> => typeof x === 'object' && x !== null && !Array.isArray(x);

/** A text without control characters, noncharacters or unpaired surrogates. */
export function cleanText(text: string): string {
  let out = '';
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c >= 0xd800 && c <= 0xdbff) {
      const next = text.charCodeAt(i + 1);
      if (next >= 0xdc00 && next <= 0xdfff) {
        out += text[i] + text[i + 1];
        i++;
      }
      continue;
    }
    if (c >= 0xdc00 && c <= 0xdfff) continue;
    if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c === 0xfffe || c === 0xffff) continue;
    out += text[i];
  }
  return out;
}

const name = (x: unknown): string | undefined =>
  typeof x === 'string' ? cleanText(x).slice(0, MAX_NAME) || undefined : undefined;

const numberOr = (x: unknown): number | null => (typeof x === 'number' && Number.isFinite(x) ? x : null);

function seriesOf(raw: unknown): ChartSeries | undefined {
  if (!isRecord(raw)) return undefined;
  const label = name(raw.label);
  const labelled = label !== undefined ? { label } : {};
  if (raw.kind === 'bars') {
    if (!Array.isArray(raw.labels) || !Array.isArray(raw.values)) return undefined;
    const n = Math.min(raw.labels.length, raw.values.length, MAX_VALUES);
    const labels: string[] = [];
    const values: number[] = [];
    for (let i = 0; i < n; i++) {
      labels.push(typeof raw.labels[i] === 'string' ? cleanText(raw.labels[i] as string).slice(0, MAX_NAME) : '');
      values.push(numberOr(raw.values[i]) ?? 0);
    }
    return { kind: 'bars', labels, values, ...labelled };
  }
  if (raw.kind === 'line' || raw.kind === 'points') {
    if (!Array.isArray(raw.x) || !Array.isArray(raw.y)) return undefined;
    const n = Math.min(raw.x.length, raw.y.length, MAX_VALUES);
    const x: number[] = [];
    const y: (number | null)[] = [];
    for (let i = 0; i < n; i++) {
      // A point without a finite x is a gap like a missing y: it has nowhere to be drawn.
      const xi = numberOr(raw.x[i]);
      x.push(xi ?? NaN);
      y.push(xi === null ? null : numberOr(raw.y[i]));
    }
    return { kind: raw.kind, x, y, ...labelled };
  }
  return undefined;
}

/** The chart in some run data, or nothing when it has no series to draw. */
export function readCellChart(raw: unknown): CellChart | undefined {
  if (!isRecord(raw) || !Array.isArray(raw.series)) return undefined;
  const series: ChartSeries[] = [];
  for (const s of raw.series.slice(0, MAX_SERIES)) {
    const read = seriesOf(s);
    if (!read) continue;
    // The first series decides: bars, or lines and points.
    if (series.length > 0 && (series[0].kind === 'bars') !== (read.kind === 'bars')) continue;
    series.push(read);
  }
  if (series.length === 0) return undefined;
  const title = name(raw.title);
  const x = name(raw.x);
  const y = name(raw.y);
  return {
    ...(title !== undefined ? { title } : {}),
    ...(x !== undefined ? { x } : {}),
    ...(y !== undefined ? { y } : {}),
    series,
  };
}
