// An answer given on a figure: the view's figure built in the variant's
// scope and attached to the working checker as its layout, and the checks
// that a shaded grid or a coloured map fits its expected entries.
import { isAnswerView } from '../package/content';
import { buildLinesFigure, type AnswerView, type LinesFigure } from '../views';
import { answerError } from './author-error';
import type { AnswerPart } from './answer-part';
import type { Checker, CheckerContext } from './checker';

/** The layout of an answer given on a figure. */
export interface FigureLayout {
  readonly kind: 'figure';
  readonly figure: LinesFigure;
}

/** The figure of a part's answer view in the variant's scope; throws an author error when it cannot be drawn. */
export function answerFigure(part: AnswerPart, context: CheckerContext): LinesFigure {
  const view = part.view as AnswerView;
  const built = buildLinesFigure(view, context.scope, { logBase: context.logBase });
  if (built.figure) return built.figure;
  const problem = built.problems[0];
  throw answerError(part, 'view', problem?.message ?? `${view.kind}(...) cannot be drawn`, problem?.fix);
}

/** Refuses an expected vector that does not give one fitting entry per cell of a grid or region of a map. */
function checkEntries(part: AnswerPart, figure: LinesFigure, expected: unknown): void {
  if (figure.kind !== 'grid' && figure.kind !== 'map') return;
  const entries = Array.isArray(expected) ? (expected as unknown[]) : undefined;
  const grid = figure.kind === 'grid';
  const wanted = grid ? figure.rows * figure.cols : figure.regions.length;
  if (!entries || entries.length !== wanted) {
    const description = grid
      ? `${wanted} cells (${figure.rows} rows of ${figure.cols})`
      : `${wanted} regions (${figure.regions.join(', ')})`;
    const count = entries && entries.length > 0 ? String(entries.length) : 'no';
    throw answerError(
      part,
      'expect',
      `has ${count} entries, but the ${figure.kind} has ${description}`,
      grid ? 'give expect one entry per cell, row by row' : 'give expect one entry per region, in letter order',
    );
  }
  const top = grid ? 1 : figure.colours;
  if (!entries.every((x) => typeof x === 'number' && Number.isInteger(x) && x >= 0 && x <= top)) {
    throw answerError(
      part,
      'expect',
      grid ? 'must hold 0 (blank) or 1 (shaded) for each cell' : `must hold colour numbers from 0 to ${top}`,
      'correct expect',
    );
  }
}

/**
 * The checker with its answer view attached as a figure layout; a broken
 * checker or a part without an answer view is returned as it is. Throws an
 * author error when the figure cannot be drawn or does not fit expect.
 */
export function withAnswerView(part: AnswerPart, context: CheckerContext, checker: Checker): Checker {
  if (checker.authorError || !isAnswerView(part.view)) return checker;
  const figure = answerFigure(part, context);
  if (part.answerType === 'vector') {
    checkEntries(part, figure, checker.probes?.expected().expected);
  }
  const layout: FigureLayout = { kind: 'figure', figure };
  return Object.freeze({ ...checker, layout });
}
