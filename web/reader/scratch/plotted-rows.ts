// Which scratch rows are on the plot: the Plot button's toggle (the lowest free series, at most six
// curves), rows leaving the plot when they are gone or can no longer be read, and the plot list as
// line numbers so that it outlives the page's row keys.
import type { Row } from './rows';
import { ROW_PLOT } from './row-plot';

/** Plotted rows: row key → series index. */
export type Plotted = ReadonlyMap<number, number>;

/** What pressing Plot on a row did. */
export type PlotToggle = 'added' | 'removed' | 'full';

/** Pressing Plot: a plotted row leaves; another joins in the lowest free series unless six are plotted. */
export function togglePlot(plotted: Plotted, key: number): { readonly next: Plotted; readonly outcome: PlotToggle } {
  const next = new Map(plotted);
  if (next.delete(key)) return { next, outcome: 'removed' };
  if (next.size >= ROW_PLOT.maxCurves) return { next: plotted, outcome: 'full' };
  const used = new Set(next.values());
  let series = 0;
  while (used.has(series)) series++;
  next.set(key, series);
  return { next, outcome: 'added' };
}

/** The plotted rows still on the plot after an edit: a row that is gone, or gives no plot and is not being typed in, leaves. */
export function keepPlotted(
  plotted: Plotted,
  rows: readonly Row[],
  plots: (key: number) => boolean,
  focused: number | undefined,
): { readonly next: Plotted; readonly gone: number[] } {
  const keys = new Set(rows.map((r) => r.key));
  const gone = [...plotted.keys()].filter((key) => !keys.has(key) || (!plots(key) && key !== focused));
  if (!gone.length) return { next: plotted, gone };
  const next = new Map(plotted);
  for (const key of gone) next.delete(key);
  return { next, gone };
}

/** The plot list as line indices (from 0) with their series, in row order. */
export interface PlotList {
  readonly lines: readonly number[];
  readonly series: readonly number[];
}

/** The plotted rows written by their place among the rows. */
export function plotListOf(plotted: Plotted, rows: readonly Row[]): PlotList {
  const lines: number[] = [];
  const series: number[] = [];
  rows.forEach((row, i) => {
    const s = plotted.get(row.key);
    if (s === undefined) return;
    lines.push(i);
    series.push(s);
  });
  return { lines, series };
}

/** The plot list read back onto rows: places beyond the rows, repeats and series out of range are dropped. */
export function plottedOf(list: PlotList | undefined, rows: readonly Row[]): Map<number, number> {
  const out = new Map<number, number>();
  if (!list) return out;
  const used = new Set<number>();
  list.lines.forEach((line, i) => {
    const s = list.series[i];
    const row = rows[line];
    if (!row || !Number.isInteger(s) || s < 0 || s >= ROW_PLOT.maxCurves || used.has(s) || out.has(row.key)) return;
    if (out.size >= ROW_PLOT.maxCurves) return;
    used.add(s);
    out.set(row.key, s);
  });
  return out;
}
