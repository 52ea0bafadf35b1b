// The error of an exercise the author wrote wrongly, found while its checker
// was built; the part then answers every submission with grader-error.
import { ExprError, ExprUndefined } from '../expr';
import { OptionProblem } from '../math/option-problem';
import type { Position } from '../package/content';

/** Where in the book a problem lies: the answer's id and source position. */
export interface AuthorPlace {
  readonly id: string;
  readonly position?: Position;
}

/** What an author did wrong in an answer part or an exercise, worded for the author. */
export class AuthorError extends Error {
  readonly code?: string;
  /** True when only this variant's drawn values are at fault, so another variant may be fine. */
  readonly variantDependent: boolean;

  constructor(message: string, options: { code?: string; variantDependent?: boolean } = {}) {
    super(message);
    this.name = 'AuthorError';
    if (options.code !== undefined) this.code = options.code;
    this.variantDependent = options.variantDependent ?? false;
  }
}

/** The source line of a node, when the compiler recorded it. */
export function lineOf(position: Position | undefined): number | undefined {
  const line = position?.start?.line;
  return typeof line === 'number' && Number.isFinite(line) ? line : undefined;
}

/** The author message of one answer option: `answer "id" (line n), option: message. Fix: fix`. */
export function answerMessage(place: AuthorPlace, option: string, message: string, fix?: string): string {
  const line = lineOf(place.position);
  const where = line === undefined ? `answer "${place.id}"` : `answer "${place.id}" (line ${line})`;
  return `${where}, ${option}: ${message}${fix ? `. Fix: ${fix}` : ''}`;
}

/** An author error about one answer option. */
export function answerError(
  place: AuthorPlace,
  option: string,
  message: string,
  fix?: string,
  options: { code?: string; variantDependent?: boolean } = {},
): AuthorError {
  return new AuthorError(answerMessage(place, option, message, fix), options);
}

/**
 * Any error thrown while a checker was built, as an author error: option and
 * expression problems keep their words and fix, a value missing in this
 * variant says so, and anything else is an internal failure.
 */
export function toAuthorError(place: AuthorPlace, error: unknown, option = 'expect'): AuthorError {
  if (error instanceof AuthorError) return error;
  if (error instanceof OptionProblem || error instanceof ExprError)
    return answerError(place, option, error.message, error.fix);
  if (error instanceof ExprUndefined) {
    return answerError(
      place,
      option,
      `has no real value in this variant (${error.reason})`,
      'add a where condition that excludes such variants',
      {
        variantDependent: true,
      },
    );
  }
  const message = error instanceof Error ? error.message : String(error);
  return answerError(place, 'answer', `internal error while preparing: ${message}`, undefined, {
    code: 'grader-crashed',
  });
}

/** Runs one step of building a checker that reads `option`; whatever it throws is worded for that option. */
export function forOption<T>(place: AuthorPlace, option: string, step: () => T): T {
  try {
    return step();
  } catch (e) {
    throw toAuthorError(place, e, option);
  }
}
