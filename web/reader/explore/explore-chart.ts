// The histogram or bar chart of an explore, read once: the chart model in the scope at the
// starting values, a y axis fitted over the parameters' extremes (so a moving slider never makes
// it jump), and a draggable marker for each slider the chart marks.
import type { Words } from '../../i18n/words';
import { quantityOf, type Value } from '../expr';
import { num } from '../expr/values';
import { buildChart, type ChartAxis, type ChartModel, type ChartProblem, type ChartView } from '../figures/chart-model';
import type { ChartMarkerSpec } from '../figures/chart';
import { exploreEnvironment, parameterExtremes, type ExploreModel } from '../figures/explore-env';

/** What an explore's chart is drawn with. */
export interface ExploreChart {
  readonly model: ChartModel;
  readonly axis: ChartAxis;
  readonly markers: readonly ChartMarkerSpec[];
  /** The chart's accessible name: "Histogram of …" or "Bar chart of …". */
  readonly label: string;
  /** A dragged marker's number as the value of its parameter (in the parameter's unit). */
  paramValue(id: string, x: number): Value;
}

/** A parameter as the chart's markers need it. */
export interface ChartParam {
  readonly name: string;
  readonly control: string;
  readonly defaultValue: Value;
  readonly unitText?: string;
  readonly label?: string;
  readonly min?: number;
  readonly max?: number;
  readonly step?: number;
}

const numberOf = (v: Value): number | undefined => (v.kind === 'number' || v.kind === 'quantity' ? v.value : undefined);

/** The chart of an explore's chart view, or the problem that keeps it from being drawn. */
export function exploreChart(
  view: ChartView,
  ctx: {
    readonly explore: ExploreModel;
    readonly params: readonly ChartParam[];
    readonly show: readonly string[];
    readonly starts: ReadonlyMap<string, Value>;
    readonly logBase: 'e' | 10;
    readonly words: Words;
  },
): { readonly ok: true; readonly chart: ExploreChart } | { readonly ok: false; readonly problem: ChartProblem } {
  const { explore, params, words, logBase } = ctx;
  const env = exploreEnvironment(explore, logBase, ctx.starts);
  const built = buildChart(view, { env, show: ctx.show, params, words });
  if (!built.ok) return built;
  const model = built.model;
  const markers: ChartMarkerSpec[] = [];
  for (const name of model.markerParams) {
    const p = params.find((q) => q.name === name);
    if (!p || p.min === undefined || p.max === undefined) continue;
    const start = numberOf(p.defaultValue) ?? p.min;
    markers.push({
      id: name,
      label: p.label ?? name,
      min: p.min,
      max: p.max,
      step: p.step ?? (p.max - p.min) / 100,
      origin: p.min,
      defaultValue: start,
    });
  }
  const label = words.t(view.kind === 'histogram' ? 'explore.chartHistogram' : 'explore.chartBars', {
    name: model.name,
  });
  return {
    ok: true,
    chart: {
      model,
      axis: model.axisFor(parameterExtremes(explore, logBase)),
      markers,
      label,
      paramValue(id, x) {
        const unit = params.find((q) => q.name === id)?.unitText;
        return unit ? quantityOf(x, unit) : num(x);
      },
    },
  };
}
