// A whole exercise variant: its values drawn, one checker per answer part,
// and a submission checked into the exercise verdict.
import { DEFAULT_WORDS, type Words } from '../../i18n';
import { ExprError } from '../expr';
import { drawVariant, parseVars, VariantError } from '../math/variants';
import type { ContentNode } from '../package/content';
import { AuthorError, lineOf } from './author-error';
import { answerPartOf } from './answer-part';
import { brokenChecker, type Checker, type CheckerContext } from './checker';
import type { AnswerInput } from './input';
import type { ExerciseVerdict, PartStatus, PartVerdict } from './verdict';
import type { Value } from '../expr';

/** Builds the checker of one answer node in a variant's context. */
export type MakeChecker = (node: ContentNode, context: CheckerContext) => Checker;

/** What preparing a variant needs beside the exercise. */
export interface VariantOptions {
  readonly bookId: string;
  readonly variant: number;
  /** The clock, read before and after a check for its duration. */
  readonly now?: () => number;
  readonly logBase?: 'e' | 10;
  readonly decimalComma?: boolean;
  readonly words?: Words;
}

/** One exercise variant ready to check submissions. */
export interface PreparedVariant {
  readonly exercise: ContentNode;
  readonly bookId: string;
  readonly variant: number;
  readonly now?: () => number;
  readonly drawn?: ReadonlyMap<string, Value>;
  readonly drawError?: AuthorError;
  readonly parts: readonly Checker[];
}

/** A learner's inputs by answer part id. */
export type Submission = Readonly<Record<string, AnswerInput | undefined>>;

const ofType = (node: ContentNode, type: string): ContentNode[] =>
  (Array.isArray(node.children) ? node.children : []).filter(
    (c) => typeof c === 'object' && c !== null && c.type === type,
  );

/** The answer nodes of an exercise, in order. */
export function answerNodes(exercise: ContentNode): ContentNode[] {
  return ofType(exercise, 'fenn:answer');
}

/** Whether an exercise is checked here: no grader, at least one answer part. */
export function isDeclarative(exercise: ContentNode): boolean {
  return exercise.grader === undefined && answerNodes(exercise).length > 0;
}

const NOT_PROSE = new Set(['fenn:answer', 'fenn:hint', 'fenn:solution', 'fenn:wrong', 'fenn:starter']);

/** The children of an exercise that are its question text. */
export function proseOf(exercise: ContentNode): ContentNode[] {
  return (Array.isArray(exercise.children) ? exercise.children : []).filter((c) => !NOT_PROSE.has(c.type));
}

/** The hints of an exercise, in order. */
export function hintsOf(exercise: ContentNode): ContentNode[] {
  return ofType(exercise, 'fenn:hint');
}

/** The solution of an exercise: its first solution node. */
export function solutionOf(exercise: ContentNode): ContentNode | undefined {
  return ofType(exercise, 'fenn:solution')[0];
}

/** The expressions shown inline in a list of nodes, in document order, without repeats. */
export function inlineExpressions(nodes: readonly ContentNode[]): string[] {
  const seen = new Set<string>();
  const visit = (list: readonly unknown[]): void => {
    for (const node of list) {
      if (typeof node !== 'object' || node === null) continue;
      const n = node as ContentNode;
      if (n.type === 'fenn:x' && typeof n.expr === 'string') seen.add(n.expr);
      if (Array.isArray(n.children)) visit(n.children);
    }
  };
  visit(nodes);
  return [...seen];
}

const idOf = (exercise: ContentNode): string => (typeof exercise.id === 'string' ? exercise.id : '');

/** The exercise's name for an author message: `exercise "id" (line n)`. */
function exerciseName(exercise: ContentNode): string {
  const line = lineOf(exercise.position);
  return `exercise "${idOf(exercise)}"${line === undefined ? '' : ` (line ${line})`}`;
}

/** The drawn values, or the author error of values that cannot be drawn. */
function draw(
  exercise: ContentNode,
  options: VariantOptions,
): { drawn?: ReadonlyMap<string, Value>; drawError?: AuthorError } {
  if (typeof exercise.vars !== 'string' || exercise.vars.trim() === '') return {};
  try {
    const where = typeof exercise.where === 'string' ? exercise.where : undefined;
    const parsed = parseVars(exercise.vars, { logBase: options.logBase, where });
    return {
      drawn: drawVariant(parsed, { bookId: options.bookId, exerciseId: idOf(exercise), variant: options.variant }).vars,
    };
  } catch (e) {
    if (e instanceof VariantError) {
      return {
        drawError: new AuthorError(`${exerciseName(exercise)}: ${e.message}. Fix: ${e.fix}`, {
          code: 'where',
          variantDependent: true,
        }),
      };
    }
    if (e instanceof ExprError) {
      return {
        drawError: new AuthorError(`${exerciseName(exercise)}: ${e.message}${e.fix ? `. Fix: ${e.fix}` : ''}`, {
          code: 'vars',
        }),
      };
    }
    throw e;
  }
}

/**
 * Prepares one variant of an exercise: its values drawn and a checker for
 * each answer part. Throws a RangeError only for a variant the exercise does
 * not have; values that cannot be drawn break every part instead.
 */
export function prepareVariantWith(make: MakeChecker, exercise: ContentNode, options: VariantOptions): PreparedVariant {
  const variants =
    typeof exercise.variants === 'number' && Number.isSafeInteger(exercise.variants) && exercise.variants > 0
      ? exercise.variants
      : 1;
  const { variant } = options;
  if (!Number.isSafeInteger(variant) || variant < 0 || variant >= variants) {
    throw new RangeError(`exercise "${idOf(exercise)}" has variants 0..${variants - 1}, not ${variant}`);
  }
  const { drawn, drawError } = draw(exercise, options);
  const nodes = answerNodes(exercise);
  let parts: Checker[];
  if (drawError) {
    const partError = new AuthorError(drawError.message, { variantDependent: drawError.variantDependent });
    parts = nodes.map((node) => brokenChecker(answerPartOf(node), partError));
  } else {
    const context: CheckerContext = {
      bookId: options.bookId,
      exerciseId: idOf(exercise),
      variant,
      ...(drawn ? { scope: drawn } : {}),
      ...(options.logBase !== undefined ? { logBase: options.logBase } : {}),
      ...(options.decimalComma !== undefined ? { decimalComma: options.decimalComma } : {}),
      words: options.words ?? DEFAULT_WORDS,
    };
    parts = nodes.map((node) => make(node, context));
  }
  const prepared: { -readonly [K in keyof PreparedVariant]: PreparedVariant[K] } = {
    exercise,
    bookId: options.bookId,
    variant,
    parts,
  };
  if (options.now) prepared.now = options.now;
  if (drawn) prepared.drawn = drawn;
  if (drawError) prepared.drawError = drawError;
  return Object.freeze(prepared);
}

/** The status of a whole exercise: grader-error if any part has it, else the first part not passed, else pass. */
function exerciseStatus(parts: readonly PartVerdict[]): PartStatus {
  if (parts.some((p) => p.status === 'grader-error')) return 'grader-error';
  return parts.find((p) => p.status !== 'pass')?.status ?? 'pass';
}

/** Checks a learner's submission against a prepared variant; a part with no input is checked as blank. */
export function checkSubmission(prepared: PreparedVariant, submission: Submission): ExerciseVerdict {
  const started = prepared.now?.();
  const { exercise } = prepared;
  let parts: PartVerdict[];
  if (prepared.parts.length === 0) {
    const message =
      exercise.grader === undefined
        ? `${exerciseName(exercise)} has no answer parts`
        : `${exerciseName(exercise)} is a code exercise: it is graded by its grader (SPEC 7.5), not by the answer checker`;
    parts = [{ part: 'code', status: 'grader-error', message }];
  } else {
    parts = prepared.parts.map((checker) =>
      checker.check(Object.hasOwn(submission, checker.id) ? submission[checker.id] : undefined),
    );
  }
  const ended = prepared.now?.();
  const durationMs = started === undefined || ended === undefined ? 0 : Math.max(0, ended - started);
  const concepts = Array.isArray(exercise.concepts)
    ? exercise.concepts.filter((c): c is string => typeof c === 'string')
    : [];
  return {
    book: prepared.bookId,
    exercise: idOf(exercise),
    variant: prepared.variant,
    status: exerciseStatus(parts),
    parts,
    concepts,
    durationMs,
  };
}
