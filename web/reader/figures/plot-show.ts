// The show items of an explore's plot joined to its plot model: the items read once against the
// scope at the defaults, their part in the fitted y range, their curves beside the main ones,
// the rest of what they draw, and the markers they put on slider parameters.
import type { PlotModelBase, PlotShowFit, ParamValues, PlotItems } from './plot-model';
import { parseShowItem, type ShowItem, type ShowParam } from './show-parse';
import { assemblePlotScene, buildPlotPieces, pieceYValues, type PlotItemProblem, type PlotPiece } from './show-plot';

/** The show items' part in a plot model, with the problems of items left out. */
export interface PlotShow extends PlotShowFit {
  readonly items: NonNullable<PlotShowFit['items']>;
  readonly curves: NonNullable<PlotShowFit['curves']>;
  readonly markerParams: readonly string[];
  /** Items that cannot be read, or not built at the defaults. */
  readonly problems: readonly PlotItemProblem[];
}

/** The hook a plot model takes for these show texts; `params` are the explore's parameters. */
export function plotShowHook(
  texts: readonly string[],
  params: readonly ShowParam[],
): (base: PlotModelBase) => PlotShow {
  return (base) => {
    const problems: PlotItemProblem[] = [];
    const defaults: ParamValues = new Map();
    const start = base.curveFunctionAt(defaults);
    const items: ShowItem[] = [];
    if (start) {
      texts.forEach((text, index) => {
        const got = parseShowItem(text, index, {
          view: 'plot',
          env: start.env,
          params,
          x: { name: base.xAxis.name, value: base.xValue(base.xAxis.lo) },
        });
        if (got.ok) items.push(got.item);
        else problems.push({ index, text, problem: got.problem });
      });
    }
    const yName = base.yAxis.name;
    let cache: { values: ParamValues; pieces: PlotPiece[] } | undefined;
    const piecesAt = (values: ParamValues) => {
      if (cache?.values === values) return { pieces: cache.pieces, cf: base.curveFunctionAt(values) };
      const cf = base.curveFunctionAt(values);
      const pieces = cf ? buildPlotPieces(items, { cf, words: base.words, yName }).pieces : [];
      cache = { values, pieces };
      return { pieces, cf };
    };
    if (start) problems.push(...buildPlotPieces(items, { cf: start, words: base.words, yName }).problems);
    const markerParams = [...new Set(items.filter((i) => i.kind === 'marker' && i.param).map((i) => i.param!))];
    return {
      curveSlots: items.filter((i) => i.kind === 'line').length,
      markerParams,
      problems,
      yValues(values) {
        return pieceYValues(piecesAt(values).pieces, base.xAxis.lo, base.xAxis.hi).sampled;
      },
      yKept(values) {
        return pieceYValues(piecesAt(values).pieces, base.xAxis.lo, base.xAxis.hi).kept;
      },
      curves(values, yAxis) {
        const { pieces, cf } = piecesAt(values);
        if (!cf) return { curves: [], sentences: [] };
        const scene = assemblePlotScene(
          pieces.filter((p) => p.kind === 'curve'),
          { cf, words: base.words, yName },
          yAxis,
        );
        return { curves: scene.curves, sentences: scene.sentences };
      },
      items(values, yAxis): PlotItems {
        const { pieces, cf } = piecesAt(values);
        if (!cf) return { items: [], legend: [], description: '', spoken: [], markers: [] };
        const scene = assemblePlotScene(
          pieces.filter((p) => p.kind !== 'curve'),
          { cf, words: base.words, yName },
          yAxis,
        );
        const markers = pieces.flatMap((p) => {
          if (p.kind !== 'marker') return [];
          const v = values.get(p.param) ?? cf.env.vars.get(p.param);
          const x = v ? cf.xNum(v) : undefined;
          if (x === undefined) return [];
          const y = p.fn(x);
          return [{ id: p.param, x, ...(typeof y === 'number' ? { y } : {}), curve: p.on }];
        });
        return {
          items: scene.items,
          legend: scene.legend,
          description: scene.sentences.join(' '),
          spoken: scene.spoken,
          markers,
        };
      },
    };
  };
}
