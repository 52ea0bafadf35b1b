// Which scratch rows are on the plot: the Plot button's toggle (the lowest free series, at most six
// curves), rows leaving the plot when they are gone or can no longer be read, and the plot list as
// line numbers so that it outlives the page's row keys, saved with the rows' texts.
import type { WorkingPlot, WorkingPlotRow } from '../../records/types';
import type { Row } from './rows';
import { ROW_PLOT, type RowPlotMemory } from './row-plot';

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

/** The plot list: each plotted row by its place among the rows (from 0) with its series, in row order. */
export type PlotList = readonly WorkingPlotRow[];

/** The plotted rows written by their place among the rows. */
export function plotListOf(plotted: Plotted, rows: readonly Row[]): PlotList {
  return rows.flatMap((row, line) => {
    const series = plotted.get(row.key);
    return series === undefined ? [] : [{ line, series }];
  });
}

/** The plot list read back onto rows: places beyond the rows, repeats and series out of range are dropped. */
export function plottedOf(list: PlotList | undefined, rows: readonly Row[]): Map<number, number> {
  const out = new Map<number, number>();
  const used = new Set<number>();
  for (const { line, series } of list ?? []) {
    const row = rows[line];
    const fits = Number.isInteger(series) && series >= 0 && series < ROW_PLOT.maxCurves;
    if (!row || !fits || used.has(series) || out.has(row.key) || out.size >= ROW_PLOT.maxCurves) continue;
    used.add(series);
    out.set(row.key, series);
  }
  return out;
}

/** What is saved of the plot with the rows: nothing when no row is drawn. */
export function savedPlot(list: PlotList | undefined, memory: RowPlotMemory | undefined): WorkingPlot | undefined {
  if (!list?.length || !memory) return undefined;
  const { lo, hi, x, ranged, sliders } = memory;
  return { rows: list.map((r) => ({ ...r })), lo, hi, x, ranged, sliders: { ...sliders } };
}

/** Puts a saved plot's range, marker and sliders into the memory the plot panel keeps. */
export function restorePlotMemory(memory: RowPlotMemory, saved: WorkingPlot | undefined): void {
  if (!saved) return;
  Object.assign(memory, {
    lo: saved.lo,
    hi: saved.hi,
    x: saved.x,
    ranged: saved.ranged,
    sliders: { ...saved.sliders },
  });
}
