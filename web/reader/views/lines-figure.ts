// Building the figure of an answer view in a scope, and what a position on
// it measures.
import { makeEnv, type Value } from '../expr';
import { ViewProblem, type LinesFigure, type ViewParam, type ViewProblemRecord } from './figure-model';
import { gridFigure, type GridView } from './grid-view';
import { lineFigure, type LineView } from './line-view';
import { mapFigure, type MapView } from './map-view';
import { tapeFigure, type TapeView } from './tape-view';

/** An answer view as the content tree describes it. */
export type AnswerView = LineView | TapeView | GridView | MapView;

/** A built figure, or the first problem and no figure. */
export type BuiltFigure =
  | { readonly figure: LinesFigure; readonly problems: readonly [] }
  | { readonly figure?: undefined; readonly problems: readonly [ViewProblemRecord] };

/** What the builder takes beside the view and the scope. */
export interface FigureOptions {
  /** The show items (explores); an answer's view is built without any. */
  readonly show?: readonly string[];
  /** The explore's parameters, for markers, tape segments and toggled vectors. */
  readonly params?: readonly ViewParam[];
  readonly logBase?: 'e' | 10;
}

/**
 * The figure of an answer view with the values of `scope`. View problems
 * come back as the first problem; any other error passes through.
 */
export function buildLinesFigure(
  view: AnswerView,
  scope: ReadonlyMap<string, Value> | undefined,
  options: FigureOptions = {},
): BuiltFigure {
  const env = makeEnv({ vars: scope ?? new Map(), logBase: options.logBase });
  const show = options.show ?? [];
  try {
    switch (view.kind) {
      case 'line':
        return { figure: lineFigure(view, env, show, options.params), problems: [] };
      case 'tape':
        return { figure: tapeFigure(view, env, show, options.params), problems: [] };
      case 'grid':
        return { figure: gridFigure(view, env, show, options.params), problems: [] };
      case 'map':
        return { figure: mapFigure(view, env, show, options.params), problems: [] };
      default:
        throw new ViewProblem(
          'view',
          `${(view as { kind: string }).kind}(...) cannot be drawn`,
          'use line, tape, grid or map',
        );
    }
  } catch (e) {
    if (e instanceof ViewProblem) return { problems: [e.record()] };
    throw e;
  }
}

/** The first problem of a view in a scope, for author messages, or nothing. */
export function firstViewProblem(
  view: AnswerView,
  scope: ReadonlyMap<string, Value> | undefined,
  options: FigureOptions = {},
): ViewProblemRecord | undefined {
  return buildLinesFigure(view, scope, options).problems[0];
}

/** What a position on a figure measures: its dimensions, its width and, for a grid, its own radius. */
export interface PositionSize {
  readonly dims: 1 | 2;
  readonly width: number;
  readonly radius?: number;
}

/** The position size of a figure; a map takes no position. */
export function positionSize(figure: LinesFigure): PositionSize | undefined {
  switch (figure.kind) {
    case 'line':
      return { dims: 1, width: figure.axes[0].hi - figure.axes[0].lo };
    case 'tape':
      return { dims: 1, width: figure.hi - figure.lo };
    case 'grid':
      return { dims: 2, width: figure.cols, radius: 0.5 };
    default:
      return undefined;
  }
}
