// The choice of checker by answer type. Building never throws: an author's
// mistake in one part gives that part a broken checker, and the rest of the
// card works.
import { isAnswerType, isAnswerView, type ContentNode } from '../package/content';
import { answerError, toAuthorError } from './author-error';
import { answerPartOf, type AnswerPart } from './answer-part';
import { withAnswerView } from './answer-view';
import { brokenChecker, type Checker, type CheckerContext } from './checker';

/** Builds the checker of another node with the same table (a table answer builds its cells so). */
export type NodeChecker = (node: ContentNode, context: CheckerContext) => Checker;

/** Builds the working checker of one answer type; throws on an author's mistake. */
export type CheckerFactory = (part: AnswerPart, context: CheckerContext, make: NodeChecker) => Checker;

/** The checker factories by answer type; a type missing here is not known to this engine. */
export type CheckerTable = Readonly<Record<string, CheckerFactory>>;

/** The checker of a part whose type has no checker here. */
function unknownType(part: AnswerPart): never {
  throw answerError(
    part,
    'type',
    `answer type "${part.answerType}" is not known to this engine`,
    'use number, expression, vector, point, choice, position, matrix, direction, text, order, table or fraction',
  );
}

/** The factory for a part: a map colouring only for a vector on a map view. */
function factoryFor(part: AnswerPart, table: CheckerTable): CheckerFactory {
  if ((part.answerType === 'vector' || part.answerType === 'point') && part.options.colouring !== undefined) {
    const onMap =
      part.answerType === 'vector' && isAnswerView(part.view) && (part.view as { kind: string }).kind === 'map';
    if (!onMap) {
      throw answerError(
        part,
        'colouring',
        'applies only to a vector answer on a map view',
        'give the answer :view: map(...), or remove ":colouring:"',
      );
    }
    if (Object.hasOwn(table, 'colouring')) return table.colouring;
  }
  // The table also holds the map colouring factory, which is no answer type of its own.
  return isAnswerType(part.answerType) && Object.hasOwn(table, part.answerType) ? table[part.answerType] : unknownType;
}

/** The checker of one answer node, or a broken checker carrying the author's error; never throws. */
export function makeCheckerWith(table: CheckerTable, node: ContentNode, context: CheckerContext): Checker {
  const part = answerPartOf(node);
  try {
    const checker = factoryFor(part, table)(part, context, (cell, cellContext) =>
      makeCheckerWith(table, cell, cellContext),
    );
    return withAnswerView(part, context, checker);
  } catch (e) {
    return brokenChecker(part, toAuthorError(part, e));
  }
}
