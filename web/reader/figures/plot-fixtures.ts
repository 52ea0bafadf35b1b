// Parameters for the tests of plots and their show items.
import type { PlotParam } from './plot-model';

/** A slider parameter from `lo` to `hi` starting at `value`, with any other fields given. */
export const slider = (
  name: string,
  value: number,
  lo: number,
  hi: number,
  extra: Partial<PlotParam> = {},
): PlotParam => ({
  name,
  value: { kind: 'number', value },
  control: 'slider',
  range: { lo: { value: lo }, hi: { value: hi } },
  ...extra,
});
