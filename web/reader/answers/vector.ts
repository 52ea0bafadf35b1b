// The vector and point answers: several plain numbers compared component by
// component within the tolerance, with the sign and the order of components
// told apart.
import { parseExpression, vec, type Node } from '../expr';
import { numberText, valueText } from '../math/display';
import { OptionProblem } from '../math/option-problem';
import { allowedError, readTolerance, zeroTrap, type Tolerance } from '../math/tolerance';
import { answerText } from './answer-words';
import { answerError } from './author-error';
import type { AnswerPart } from './answer-part';
import {
  workingChecker,
  type CheckerContext,
  type DefaultInput,
  type Judgement,
  type Problem,
  type WorkingChecker,
} from './checker';
import type { AnswerInput } from './input';
import { learnerScope } from './learner-read';
import { isValueText } from './value-text';
import {
  authorVectors,
  isRearrangement,
  readVectorInput,
  tidyVectorText,
  vectorPreview,
  type Components,
} from './vector-read';

/** The tolerance of an answer of plain numbers; throws an author error for an unreadable one. */
export function plainTolerance(part: AnswerPart): Tolerance {
  try {
    return readTolerance(part.tolerance, { bareAllowed: true });
  } catch (e) {
    if (e instanceof OptionProblem) throw answerError(part, 'tolerance', e.message, e.fix);
    throw e;
  }
}

/** The fix of a tiny expected component or entry. */
export const TINY_FIX =
  'if it should be 0, round it (e.g. round(..., 9)) or exclude the variant with where; if it is a small quantity, set an absolute tolerance';

/** The checker of a vector or point answer for one part in one variant; throws an author error for a mistake in the part. */
export function vectorChecker(part: AnswerPart, context: CheckerContext): WorkingChecker<Components> {
  const { words } = context;
  const say = (key: string) => answerText(words, { key });
  const point = part.answerType === 'point';
  if (part.units !== undefined) {
    throw answerError(
      part,
      'units',
      `does not apply to ${part.answerType} answers: their components are plain numbers (SPEC 7.1)`,
      'remove ":units:"',
    );
  }
  const tolerance = plainTolerance(part);
  const { expected, mistakes } = authorVectors(part, context.scope, context.logBase);
  const n = expected.length;
  const scope = learnerScope({ allow: part.allow, logBase: context.logBase, words });
  const valueMode = part.options.input === 'value';

  const amount = (e: number): number => allowedError(tolerance, e);
  const within = (given: Components, target: Components): boolean =>
    given.length === target.length && given.every((x, i) => Math.abs(x - target[i]) <= amount(target[i]));

  /** In value input mode, a text that reads but is not a value. */
  const notAValue = (text: string): Problem | undefined => {
    if (!valueMode) return undefined;
    let node: Node;
    try {
      node = parseExpression(text, scope.form.parseOptions());
    } catch {
      return undefined;
    }
    return isValueText(node, { vectors: true }) ? undefined : { code: 'syntax', message: say('answer.value.plain') };
  };

  const read = (input: AnswerInput) => {
    if (typeof input === 'string') {
      const problem = notAValue(tidyVectorText(input));
      if (problem) return { problem };
    } else if ('components' in input && Array.isArray(input.components)) {
      for (const text of input.components) {
        const problem = typeof text === 'string' && text.trim() !== '' ? notAValue(text.trim()) : undefined;
        if (problem) return { problem };
      }
    }
    return readVectorInput(input, n, scope);
  };

  const expectIsZero = expected.every((e) => Math.abs(e) <= amount(e));
  let checker: WorkingChecker<Components> | undefined;
  const judge = (given: Components): Judgement => {
    if (within(given, expected)) return { status: 'pass' };
    const declared = checker?.firstMistake((m) => within(given, m));
    if (declared !== undefined) return { status: 'fail', code: declared };
    if (!point && !expectIsZero && given.every((x, i) => Math.abs(x + expected[i]) <= amount(expected[i])))
      return { status: 'fail', code: 'sign', message: say('answer.sign.vector') };
    if (isRearrangement(given, expected, (x, e) => Math.abs(x - e) <= amount(e)))
      return { status: 'fail', code: 'swapped-components', message: say('answer.swappedComponents') };
    return {
      status: 'fail',
      code: 'wrong-value',
      message: say(point ? 'answer.wrongValue.point' : 'answer.wrongValue.vector'),
    };
  };

  const expectedText = (): string => valueText(vec([...expected]));
  const defaults: DefaultInput[] = [
    { label: 'a blank submission', input: undefined },
    { label: 'an empty text', input: '' },
    { label: 'blank components', input: { components: expected.map(() => '') } },
  ];

  checker = workingChecker<Components>(part, context, {
    expectedValue: expected,
    mistakeValues: mistakes,
    read,
    judge,
    observe: (given) => [...given],
    expectedJson: () => [...expected],
    expectedText,
    expectedInput: () => ({ components: expected.map(String) }),
    defaults: () => defaults,
    probeProblems: () => {
      const i = expected.findIndex((e) => zeroTrap(tolerance, e));
      if (i < 0) return [];
      return [
        {
          kind: 'tiny-expect',
          message: `expect: component ${i + 1} is ${numberText(expected[i])}, which is below the tolerance floor 1e-9 but not 0, so the relative tolerance cannot tell it from 0. Fix: ${TINY_FIX}`,
        },
      ];
    },
    preview: (text) => vectorPreview(text, n, scope),
  });
  return checker;
}
