// Mistake codes: the four built-in lists, the reserved set, the rule an
// author's own code follows, and the wrong-value wording of a failed part
// that carries no message of its own.
import { ID_RULE, INPUT_CODES, RUNTIME_CODES, TYPE_CODES, VALUE_CODES, type AnswerType } from '../package/content';

/** Codes of an answer that could not be read as an answer. */
export const VALIDATION_CODES = INPUT_CODES;
/** Codes of an answer that was read and is wrong in a diagnosed way. */
export const BUILTIN_MISTAKE_CODES = VALUE_CODES;
/** Codes of a part where the book, not the learner, is at fault. */
export const AUTHOR_SIDE_CODES = RUNTIME_CODES;
/** Codes of an answer read whose form or arrangement is wrong. */
export const STRUCTURE_CODES = TYPE_CODES;

/** Every built-in code, the four lists in order; an author may declare none of them. */
export const RESERVED_CODES: readonly string[] = Object.freeze([
  ...VALIDATION_CODES,
  ...BUILTIN_MISTAKE_CODES,
  ...AUTHOR_SIDE_CODES,
  ...STRUCTURE_CODES,
]);

const RESERVED = new Set(RESERVED_CODES);

/** The identifier rule of a mistake code: lower-case letters and digits in groups joined by single hyphens. */
export const CODE_RULE = ID_RULE;

/** Validation codes that mark a submission which could not be read: such an attempt is not recorded. */
export const INPUT_PROBLEM_CODES: readonly string[] = Object.freeze([
  'syntax',
  'unknown-variable',
  'missing-units',
  'wrong-units',
]);

const INPUT_PROBLEMS = new Set(INPUT_PROBLEM_CODES);

/** Whether a code is one of the built-in codes. */
export function isReservedCode(code: string): boolean {
  return RESERVED.has(code);
}

/** Whether a code may be an author's own mistake code: it follows the identifier rule and is not built in. */
export function isAuthorCode(code: string): boolean {
  return CODE_RULE.test(code) && !RESERVED.has(code);
}

/** Whether a code marks an input problem rather than a mistake. */
export function isInputProblem(code: string | undefined): boolean {
  return code !== undefined && INPUT_PROBLEMS.has(code);
}

/** The wrong-value message key of each answer type, for a failed part without a message. */
export const WRONG_VALUE_KEYS: Readonly<Record<AnswerType, string>> = Object.freeze({
  number: 'answer.wrongValue.number',
  expression: 'answer.wrongValue.expression',
  vector: 'answer.wrongValue.vector',
  point: 'answer.wrongValue.point',
  choice: 'answer.wrongValue.choice',
  order: 'answer.order.wrongValue',
  position: 'answer.wrongValue.position',
  table: 'answer.wrongValue.number',
  matrix: 'answer.matrix.wrongValue',
  direction: 'answer.direction.wrongValue',
  text: 'answer.text.wrongValue',
  fraction: 'answer.fraction.wrongValue',
});

/** What decides the message of a failed part: its type, whether a choice takes several options, the exercise's hints. */
export interface FailWording {
  readonly answerType: string | undefined;
  readonly multiple?: boolean;
  readonly code?: string;
  readonly hintCodes?: ReadonlySet<string>;
}

/**
 * The message key of a failed part that has no message of its own: the hint
 * pointer when the exercise has a hint for the part's code, else the wrong-value
 * text of its answer type; a code exercise (no answer type) says its code ran.
 */
export function failMessageKey(part: FailWording): string {
  if (part.code !== undefined && part.hintCodes?.has(part.code)) return 'verdict.seeHint';
  if (part.answerType === undefined) return 'verdict.codeMiss';
  if (part.answerType === 'choice' && part.multiple) return 'answer.wrongValue.multiple';
  return Object.hasOwn(WRONG_VALUE_KEYS, part.answerType)
    ? WRONG_VALUE_KEYS[part.answerType as AnswerType]
    : 'answer.wrongValue.number';
}
