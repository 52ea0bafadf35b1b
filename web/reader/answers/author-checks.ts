// The author checks of answers: every variant's checkers probed with the
// expected answer, its displayed text, each declared mistake and the inputs a
// learner gives for free, and what is wrong listed as findings.
import { DEFAULT_WORDS } from '../../i18n';
import type { Value } from '../expr';
import { valueText } from '../math/display';
import type { ContentNode } from '../package/content';
import type { Checker } from './checker';
import { isInputProblem } from './codes';
import { isDeclarative, type MakeChecker, type PreparedVariant, type VariantOptions } from './exercise';
import type { PartVerdict } from './verdict';

/** What the author checks can find wrong with an answer. */
export type FindingKind =
  | 'vars'
  | 'where'
  | 'author-error'
  | 'sampling-failed'
  | 'tiny-expect'
  | 'expect-fails'
  | 'expect-text-fails'
  | 'display-rounding'
  | 'mistake-collides'
  | 'mistake-shadowed'
  | 'mistake-not-caught'
  | 'blank-passes';

/** One thing wrong with a book's answers, for its author. */
export interface AuthorFinding {
  readonly exercise: string;
  /** The variant it was found in; absent when it holds for every variant. */
  readonly variant?: number;
  readonly part?: string;
  readonly kind: FindingKind;
  readonly severity: 'error' | 'warning';
  readonly message: string;
}

/** What the checks of a whole exercise need beside it. */
export interface AuthorCheckOptions {
  readonly bookId: string;
  readonly logBase?: 'e' | 10;
}

/** Prepares one variant of an exercise for checking. */
export type PrepareVariant = (exercise: ContentNode, options: VariantOptions) => PreparedVariant;

/** Where a checker is probed: its label in messages, and the finding's exercise and variant. */
export interface ProbePlace {
  readonly label: string;
  readonly exercise: string;
  readonly variant: number;
  /** True when the exercise draws values, so a where condition can exclude a bad variant. */
  readonly drawsValues: boolean;
}

/** The fix of an expected value that a numeral-only answer cannot take as typed; {text} is the value shown. */
export const NUMERAL_FIX =
  'this answer takes only a plain numeral (:input: numeral, here or from book.yml answers:), but {x} shows its value as "{text}", which a learner cannot type there; give the answer ":input: expression", or set :units: or change the question so that the value shows in plain digits';

const statusText = (v: PartVerdict): string => `${v.status}${v.code !== undefined ? ` (${v.code})` : ''}`;

/** The findings of one checker in one place. */
export function probeChecker(checker: Checker, place: ProbePlace): AuthorFinding[] {
  const { label: L, exercise, variant } = place;
  const part = checker.id;
  const findings: AuthorFinding[] = [];
  const add = (kind: FindingKind, message: string, forVariant = true): void => {
    findings.push({
      exercise,
      ...(forVariant ? { variant } : {}),
      part,
      kind,
      severity: kind === 'display-rounding' ? 'warning' : 'error',
      message,
    });
  };
  const answer = `answer "${part}" in ${L}`;

  if (checker.authorError) {
    const error = checker.authorError;
    const kind = error.code === 'sampling-failed' ? 'sampling-failed' : 'author-error';
    if (error.variantDependent) add(kind, `${L}: ${error.message}`);
    else add(kind, error.message, false);
    return findings;
  }
  const probes = checker.probes;
  if (!probes) return findings;

  for (const problem of probes.problems()) add(problem.kind as FindingKind, `${L}: ${problem.message}`);

  const expected = probes.expected();
  if (expected.status !== 'pass') {
    add(
      'expect-fails',
      `${answer}: expect does not pass its own check: ${statusText(expected)}${expected.message !== undefined ? `: ${expected.message}` : ''}`,
    );
  }

  const input = probes.expectedText ?? probes.expectedInput;
  if (input !== undefined) {
    const text = probes.expectedText ?? JSON.stringify(probes.expectedInput);
    const verdict = checker.check(input);
    if (verdict.status === 'grader-error') {
      add('author-error', verdict.message ?? `answer "${part}": grader-error`);
    } else if (verdict.status !== 'pass' && isInputProblem(verdict.code)) {
      const fix = probes.numeral ? `. Fix: ${NUMERAL_FIX.replace('{text}', text)}` : '';
      add(
        'expect-text-fails',
        `${answer}: the expected value as displayed, "${text}", cannot be read as an answer (${verdict.code}: ${verdict.message ?? ''})${fix}`,
      );
    } else if (verdict.status !== 'pass') {
      add(
        'display-rounding',
        `${answer}: the expected value as {x} displays it, "${text}", is outside the tolerance (${statusText(verdict)}), so a learner who copies a displayed value fails. Fix: widen the tolerance, or do not display the rounded value`,
      );
    }
  }

  probes.mistakes.forEach((mistake, i) => {
    const verdict = mistake.verdict();
    if (verdict.status === 'pass') {
      const collision = mistake.collision();
      const why = collision?.why ?? 'equals expect within tolerance';
      const fix = place.drawsValues
        ? `add a where condition that excludes such variants${collision ? `, or ${collision.fix}` : ''}`
        : (collision?.fix ?? 'remove the mistake, or correct it or :expect:');
      add(
        'mistake-collides',
        `${answer}: mistake "${mistake.code}" ${why}, so the two cannot be told apart. Fix: ${fix}`,
      );
    } else if (verdict.status === 'grader-error') {
      add('author-error', verdict.message ?? `answer "${part}": mistake "${mistake.code}": grader-error`);
    } else if (verdict.code !== mistake.code) {
      const earlier = probes.mistakes.slice(0, i).some((m) => m.code === verdict.code);
      if (earlier) {
        add(
          'mistake-shadowed',
          `${answer}: mistake "${mistake.code}" is caught as "${verdict.code}", which is declared earlier and has the same value here. Fix: add a where condition that excludes such variants`,
        );
      } else {
        add(
          'mistake-not-caught',
          `${answer}: mistake "${mistake.code}" is not caught with its own code: ${statusText(verdict)}${verdict.message !== undefined ? `: ${verdict.message}` : ''}`,
        );
      }
    }
  });

  for (const free of probes.defaults) {
    if (checker.check(free.input).status === 'pass') {
      add(
        'blank-passes',
        `${answer}: ${free.label} passes. Fix: change expect, or the view's default, so that no answer is given for free`,
      );
    }
  }
  return findings;
}

/** The findings with each combination of part, kind and message once, the first one kept. */
function distinct(findings: readonly AuthorFinding[]): AuthorFinding[] {
  const seen = new Set<string>();
  return findings.filter((f) => {
    const key = JSON.stringify([f.part ?? null, f.kind, f.message]);
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}

/** `exercise "id", variant v (a = 1, b = 2)`: the place of a variant in messages. */
function variantLabel(id: string, variant: number, drawn: ReadonlyMap<string, Value> | undefined): string {
  const values = [...(drawn ?? new Map<string, Value>())].map(([name, value]) => `${name} = ${valueText(value)}`);
  return `exercise "${id}", variant ${variant}${values.length > 0 ? ` (${values.join(', ')})` : ''}`;
}

const idOf = (node: ContentNode): string => (typeof node.id === 'string' ? node.id : '');

/** The findings of an exercise over all its variants; none for an exercise graded by code. */
export function authorChecksOfExerciseWith(
  prepare: PrepareVariant,
  exercise: ContentNode,
  options: AuthorCheckOptions,
): AuthorFinding[] {
  if (!isDeclarative(exercise)) return [];
  const id = idOf(exercise);
  const variants =
    typeof exercise.variants === 'number' && Number.isSafeInteger(exercise.variants) && exercise.variants > 0
      ? exercise.variants
      : 1;
  const findings: AuthorFinding[] = [];
  for (let variant = 0; variant < variants; variant++) {
    const prepared = prepare(exercise, {
      bookId: options.bookId,
      variant,
      ...(options.logBase !== undefined ? { logBase: options.logBase } : {}),
    });
    if (prepared.drawError) {
      const where = prepared.drawError.code === 'where';
      findings.push({
        exercise: id,
        ...(where ? { variant } : {}),
        kind: where ? 'where' : 'vars',
        severity: 'error',
        message: prepared.drawError.message,
      });
      continue;
    }
    const place: ProbePlace = {
      label: variantLabel(id, variant, prepared.drawn),
      exercise: id,
      variant,
      drawsValues: (prepared.drawn?.size ?? 0) > 0,
    };
    for (const checker of prepared.parts) findings.push(...probeChecker(checker, place));
  }
  return distinct(findings);
}

/** The findings of one self-check, built as variant 0 of its own id. */
export function authorChecksOfCheckWith(
  make: MakeChecker,
  check: ContentNode,
  options: AuthorCheckOptions,
): AuthorFinding[] {
  const id = idOf(check);
  const checker = make(check, {
    bookId: options.bookId,
    exerciseId: id,
    variant: 0,
    ...(options.logBase !== undefined ? { logBase: options.logBase } : {}),
    words: DEFAULT_WORDS,
  });
  return distinct(probeChecker(checker, { label: `check "${id}"`, exercise: id, variant: 0, drawsValues: false }));
}
