// Answer checking: the checker of each answer part, and whole exercise variants.
import type { Words } from '../../i18n';
import type { Value } from '../expr';
import type { ContentNode } from '../package/content';
import {
  authorChecksOfCheckWith,
  authorChecksOfExerciseWith,
  type AuthorCheckOptions,
  type AuthorFinding,
} from './author-checks';
import { expectedDisplayWith, type ExpectedDisplay } from './expected-display';
import type { Checker, CheckerContext } from './checker';
import { prepareVariantWith, type PreparedVariant, type VariantOptions } from './exercise';
import { makeCheckerWith, type CheckerTable } from './make-checker';
import { choiceChecker } from './choice';
import { directionChecker } from './direction';
import { expressionChecker } from './expression';
import { fractionChecker } from './fraction';
import { matrixChecker } from './matrix';
import { mapColouringChecker } from './map-colouring';
import { numberChecker } from './number';
import { orderChecker } from './order';
import { positionChecker } from './position';
import { tableChecker } from './table';
import { textChecker } from './text';
import { vectorChecker } from './vector';

export * from './answer-part';
export * from './answer-words';
export * from './author-error';
export * from './checker';
export * from './codes';
export {
  answerNodes,
  checkSubmission,
  hintsOf,
  inlineExpressions,
  isDeclarative,
  proseOf,
  solutionOf,
} from './exercise';
/** The shapes a page passes to and gets from preparing and checking an exercise variant. */
export type { PreparedVariant, Submission, VariantOptions } from './exercise';
export * from './input';
export { probeChecker } from './author-checks';
/** The author checks' options and the findings they give, with their kinds and places. */
export type { AuthorCheckOptions, AuthorFinding, FindingKind, ProbePlace } from './author-checks';
/** An expected answer as the learner is shown it, as text and TeX. */
export type { ExpectedDisplay } from './expected-display';
export * from './code-run';
export * from './python-error';
export * from './placeholders';
/** The layout of a part answered on a figure (line, tape, grid or map). */
export type { FigureLayout } from './answer-view';
/** A position answer's value. */
export type { PositionValue } from './position';
/** An order answer's layout, its items, and the value it sends. */
export type { OrderLayout, OrderLayoutItem, OrderValue } from './order';
/** A table answer's cells, their marks and values, and its layout. */
export type { CellMark, CellValue, TableLayout, TableLayoutCell } from './table';
export { CELL_PREVIEW_SEPARATOR } from './table';
export { expressionErrorWording, isFiniteValue } from './learner-read';
export * from './verdict';
/** The number checker, which also shows what a typed calculation comes to. */
export type { Calculated, NumberChecker } from './number';

/** The checker of each answer type this reader checks. */
export const CHECKERS: CheckerTable = Object.freeze({
  number: numberChecker,
  expression: expressionChecker,
  vector: vectorChecker,
  point: vectorChecker,
  direction: directionChecker,
  matrix: matrixChecker,
  text: textChecker,
  fraction: fractionChecker,
  choice: choiceChecker,
  order: orderChecker,
  position: positionChecker,
  table: tableChecker,
  colouring: mapColouringChecker,
});

/** The checker for one answer node, or a broken checker with the author's error; never throws. */
export function makeChecker(node: ContentNode, context: CheckerContext): Checker {
  return makeCheckerWith(CHECKERS, node, context);
}

/** One variant of an exercise prepared for checking; throws a RangeError for a variant it does not have. */
export function prepareVariant(exercise: ContentNode, options: VariantOptions): PreparedVariant {
  return prepareVariantWith(makeChecker, exercise, options);
}

/** The expected answer of an answer or check node for the learner, as text and TeX, or nothing. */
export function expectedDisplay(
  node: ContentNode,
  scope?: ReadonlyMap<string, Value>,
  words?: Words,
): ExpectedDisplay | undefined {
  return expectedDisplayWith(makeChecker, node, scope, words);
}

/** The author findings of an exercise over all its variants; none for a code exercise. */
export function authorChecksOfExercise(exercise: ContentNode, options: AuthorCheckOptions): AuthorFinding[] {
  return authorChecksOfExerciseWith(prepareVariant, exercise, options);
}

/** The author findings of one self-check. */
export function authorChecksOfCheck(check: ContentNode, options: AuthorCheckOptions): AuthorFinding[] {
  return authorChecksOfCheckWith(makeChecker, check, options);
}
