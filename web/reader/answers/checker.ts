// The answer checker contract and the flow every working checker shares:
// blank answers, reading, judging and the verdict, never throwing.
import type { Words } from '../../i18n';
import type { Value } from '../expr';
import { answerText } from './answer-words';
import { answerMessage, type AuthorError } from './author-error';
import type { AnswerPart } from './answer-part';
import { isBlank, trimmedInput, type AnswerInput } from './input';
import type { PartVerdict } from './verdict';

/** What every checker of an exercise variant is built with. */
export interface CheckerContext {
  readonly bookId: string;
  readonly exerciseId: string;
  readonly variant: number;
  /** The variant's drawn values, or none. */
  readonly scope?: ReadonlyMap<string, Value>;
  readonly logBase?: 'e' | 10;
  /** True when the reader's language writes decimals with a comma. */
  readonly decimalComma?: boolean;
  readonly words: Words;
}

/** An answer that could not be read, with its code and learner message. */
export interface Problem {
  readonly code: string;
  readonly message: string;
}

/** What reading an input gives: a value, or a problem. */
export type ReadResult<V> = { readonly value: V } | { readonly problem: Problem };

/** What judging a value gives. */
export type Judgement =
  { readonly status: 'pass' } | { readonly status: 'fail'; readonly code: string; readonly message?: string };

/** The live feedback while typing. */
export interface Preview {
  readonly tex?: string;
  readonly notes: readonly {
    readonly message: string;
    readonly span: { readonly start: number; readonly end: number };
  }[];
  readonly problem?: Problem;
  readonly value?: string;
}

/** An input a learner gives without doing anything, named for the author. */
export interface DefaultInput {
  readonly label: string;
  readonly input: AnswerInput | undefined;
}

/** Why a declared mistake that passes collides with the expected answer. */
export interface Collision {
  readonly why: string;
  readonly fix: string;
}

/** A finding about an answer that only probing can see. */
export interface ProbeProblem {
  readonly kind: string;
  readonly message: string;
}

/** What the author checks probe on a working checker. */
export interface Probes {
  readonly expected: () => PartVerdict;
  readonly expectedText: string | undefined;
  readonly mistakes: readonly {
    readonly code: string;
    readonly verdict: () => PartVerdict;
    readonly collision: () => Collision | undefined;
  }[];
  readonly defaults: readonly DefaultInput[];
  readonly problems: () => readonly ProbeProblem[];
  readonly expectedInput: AnswerInput | undefined;
  readonly numeral: boolean;
}

/** The checker of one answer part; a broken one has an `authorError` and no probes. */
export interface Checker {
  readonly spec: AnswerPart;
  readonly id: string;
  readonly answerType: string;
  readonly authorError?: AuthorError;
  readonly layout?: unknown;
  readonly probes?: Probes;
  /** The whole flow from input to verdict; never throws. */
  check(input: AnswerInput | undefined): PartVerdict;
  /** The live feedback on a text being typed, or nothing. */
  preview(text: string): Preview | undefined;
}

/** A checker of a working answer part, with what it computed from the author's text. */
export interface WorkingChecker<V> extends Checker {
  readonly words: Words;
  readonly expectedValue: V;
  readonly mistakeValues: readonly { readonly code: string; readonly value: V }[];
  readonly probes: Probes;
  /** Judges an already-read value; never throws. */
  checkValue(value: V): PartVerdict;
  /** The code of the first declared mistake whose value passes `same`. */
  firstMistake(same: (value: V) => boolean): string | undefined;
  expectedText(): string | undefined;
  expectedInput(): AnswerInput | undefined;
}

/** The rules of one answer type; the common flow does the rest. */
export interface CheckerRules<V> {
  readonly expectedValue: V;
  readonly mistakeValues: readonly { readonly code: string; readonly value: V }[];
  readonly layout?: unknown;
  read(input: AnswerInput): ReadResult<V>;
  judge(value: V): Judgement;
  observe(value: V): unknown;
  expectedJson(): unknown;
  blankMessage?(): string;
  preview?(text: string): Preview | undefined;
  expectedText?(): string | undefined;
  expectedInput?(): AnswerInput | undefined;
  probeProblems?(): readonly ProbeProblem[];
  numeralOnly?(): boolean;
  collisionReason?(value: V): Collision | undefined;
  defaults?(): readonly DefaultInput[];
}

const message = (e: unknown): string => (e instanceof Error ? e.message : String(e));

/** The grader-error verdict of a failure while checking. */
function crashed(spec: AnswerPart, error: unknown): PartVerdict {
  return {
    part: spec.id,
    status: 'grader-error',
    code: 'grader-crashed',
    message: answerMessage(spec, 'check', `internal error while checking: ${message(error)}`),
  };
}

/** The verdict of a judged value. */
function judged(id: string, judgement: Judgement, observed: unknown, expected: unknown): PartVerdict {
  if (judgement.status === 'pass') return { part: id, status: 'pass', observed, expected };
  const out: { -readonly [K in keyof PartVerdict]: PartVerdict[K] } = {
    part: id,
    status: 'fail',
    code: judgement.code,
    observed,
    expected,
  };
  if (judgement.message !== undefined) out.message = judgement.message;
  return out;
}

/** A working checker over an answer type's rules. */
export function workingChecker<V>(
  spec: AnswerPart,
  context: CheckerContext,
  rules: CheckerRules<V>,
): WorkingChecker<V> {
  const { words } = context;
  const id = spec.id;
  const blankMessage = (): string => rules.blankMessage?.() ?? answerText(words, { key: 'answer.blank' });
  const expectedText = (): string | undefined => rules.expectedText?.();
  const expectedInput = (): AnswerInput | undefined => rules.expectedInput?.();

  const checkValue = (value: V): PartVerdict => {
    try {
      return judged(id, rules.judge(value), rules.observe(value), rules.expectedJson());
    } catch (e) {
      return crashed(spec, e);
    }
  };

  const check = (input: AnswerInput | undefined): PartVerdict => {
    try {
      const expected = rules.expectedJson();
      if (isBlank(input)) {
        const out: { -readonly [K in keyof PartVerdict]: PartVerdict[K] } = {
          part: id,
          status: 'fail',
          code: 'syntax',
          message: blankMessage(),
          expected,
        };
        if (input !== undefined && input !== null) out.observed = trimmedInput(input);
        return out;
      }
      const read = rules.read(input as AnswerInput);
      if ('problem' in read) {
        return {
          part: id,
          status: 'fail',
          code: read.problem.code,
          observed: trimmedInput(input),
          expected,
          message: read.problem.message,
        };
      }
      return judged(id, rules.judge(read.value), rules.observe(read.value), expected);
    } catch (e) {
      return crashed(spec, e);
    }
  };

  const firstMistake = (same: (value: V) => boolean): string | undefined =>
    rules.mistakeValues.find((m) => same(m.value))?.code;

  const probes: Probes = {
    expected: () => checkValue(rules.expectedValue),
    expectedText: expectedText(),
    mistakes: rules.mistakeValues.map((m) => ({
      code: m.code,
      verdict: () => checkValue(m.value),
      collision: () => rules.collisionReason?.(m.value),
    })),
    defaults: rules.defaults?.() ?? [
      { label: 'a blank submission', input: undefined },
      { label: 'an empty text', input: '' },
    ],
    problems: () => rules.probeProblems?.() ?? [],
    expectedInput: expectedInput(),
    numeral: rules.numeralOnly?.() ?? false,
  };

  const checker: WorkingChecker<V> = {
    spec,
    id,
    answerType: spec.answerType,
    words,
    expectedValue: rules.expectedValue,
    mistakeValues: rules.mistakeValues,
    probes,
    check,
    checkValue,
    firstMistake,
    expectedText,
    expectedInput,
    preview: (text) => {
      try {
        return rules.preview?.(text);
      } catch {
        return undefined;
      }
    },
  };
  if (rules.layout !== undefined) (checker as { layout?: unknown }).layout = rules.layout;
  return Object.freeze(checker);
}

/** The checker of a part the author got wrong: every check is grader-error with the author's message. */
export function brokenChecker(spec: AnswerPart, authorError: AuthorError): Checker {
  return Object.freeze({
    spec,
    id: spec.id,
    answerType: spec.answerType,
    authorError,
    check: (): PartVerdict => {
      const out: { -readonly [K in keyof PartVerdict]: PartVerdict[K] } = {
        part: spec.id,
        status: 'grader-error',
        message: authorError.message,
      };
      if (authorError.code !== undefined) out.code = authorError.code;
      return out;
    },
    preview: () => undefined,
  });
}
