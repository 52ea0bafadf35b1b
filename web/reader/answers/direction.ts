// The direction answer: any vector along the expected one, within an angle,
// optionally only in the same orientation.
import { evaluateText, makeEnv, vec } from '../expr';
import { valueText } from '../math/display';
import { OptionProblem } from '../math/option-problem';
import { readTolerance } from '../math/tolerance';
import { answerText } from './answer-words';
import { answerError } from './author-error';
import type { AnswerPart } from './answer-part';
import { workingChecker, type CheckerContext, type Judgement, type WorkingChecker } from './checker';
import { learnerScope } from './learner-read';
import { authorVectors, readVectorInput, vectorPreview, type Components } from './vector-read';

/** The largest angle when the author gives none, in radians. */
const DEFAULT_ANGLE = 0.001;
/** Slack for rounding in the angle comparison. */
const ANGLE_SLACK = 1e-12;

const dot = (a: Components, b: Components): number => a.reduce((s, x, i) => s + x * b[i], 0);
const length = (a: Components): number => Math.sqrt(dot(a, a));

/** The angle between a and b in radians, oriented or not; π when either has no length. */
export function angleBetween(a: Components, b: Components, oriented: boolean): number {
  const la = length(a);
  const lb = length(b);
  if (!(la > 0) || !(lb > 0) || !Number.isFinite(la) || !Number.isFinite(lb)) return Math.PI;
  const ua = a.map((x) => x / la);
  const ub = b.map((x) => x / lb);
  const s = dot(ua, ub);
  const p = length(ua.map((x, i) => x - s * ub[i]));
  return Math.atan2(p, oriented ? s : Math.abs(s));
}

/** Reads the largest allowed angle from the tolerance option, in radians; throws an author error. */
function largestAngle(part: AnswerPart): number {
  const text = part.tolerance?.trim() ?? '';
  if (text === '') return DEFAULT_ANGLE;
  let angle: number;
  if (text.endsWith('%')) {
    try {
      const tolerance = readTolerance(text);
      angle = tolerance.kind === 'relative' ? tolerance.fraction : tolerance.amount;
    } catch (e) {
      if (e instanceof OptionProblem) throw answerError(part, 'tolerance', e.message, e.fix);
      throw e;
    }
  } else {
    let value;
    try {
      value = evaluateText(makeEnv(), text);
    } catch {
      throw answerError(
        part,
        'tolerance',
        `cannot read tolerance "${text}"`,
        'write an angle such as "1 deg", a percentage such as "0.5%", or a plain number of radians such as "0.01"',
      );
    }
    if (value.kind === 'number') angle = value.value;
    else if (value.kind === 'quantity' && value.unit.isPlainAngle) angle = value.unit.toSI(value.value);
    else {
      throw answerError(
        part,
        'tolerance',
        `tolerance "${text}" is not an angle, a percentage or a number`,
        'write an angle such as "1 deg", or a percentage such as "0.5%"',
      );
    }
  }
  if (!Number.isFinite(angle) || angle < 0 || angle >= Math.PI / 2) {
    throw answerError(
      part,
      'tolerance',
      `tolerance "${text}" must be an angle from 0 up to (not including) 90°`,
      'write e.g. "1 deg" or "0.5%"',
    );
  }
  return angle;
}

/** An angle in degrees as the precision message shows it: one significant figure below 1°, else two. */
function degreesText(radians: number): string {
  const degrees = (radians * 180) / Math.PI;
  return `${Number(degrees.toPrecision(degrees < 1 ? 1 : 2))}°`;
}

/** The checker of a direction answer for one part in one variant; throws an author error for a mistake in the part. */
export function directionChecker(part: AnswerPart, context: CheckerContext): WorkingChecker<Components> {
  const { words } = context;
  const say = (key: string, params?: Record<string, string>) => answerText(words, { key, params });
  if (part.units !== undefined) {
    throw answerError(
      part,
      'units',
      'does not apply to direction answers: components are plain numbers',
      'remove ":units:"',
    );
  }
  const signText = part.options.sign;
  if (signText !== undefined && signText.trim() !== 'positive' && signText.trim() !== 'any') {
    throw answerError(
      part,
      'sign',
      `"${signText}" is not any or positive`,
      'write ":sign: positive", or leave it out to accept either orientation',
    );
  }
  const positive = signText?.trim() === 'positive';
  const { expected, mistakes } = authorVectors(part, context.scope, context.logBase);
  const zeroCheck = (value: Components, option: string) => {
    if (value.every((x) => x === 0)) {
      throw answerError(
        part,
        option,
        'is the zero vector, which has no direction',
        'give a nonzero vector along the direction, or exclude such variants with where',
        { variantDependent: true },
      );
    }
  };
  zeroCheck(expected, 'expect');
  for (const m of mistakes) zeroCheck(m.value, `mistakes: ${m.code}`);
  const maxAngle = largestAngle(part);
  const n = expected.length;
  const scope = learnerScope({ allow: part.allow, logBase: context.logBase, words });

  const along = (a: Components, b: Components, oriented: boolean, k = 1): boolean =>
    angleBetween(a, b, oriented) <= k * maxAngle + ANGLE_SLACK;

  // Swapping two differing nonzero components gives a vector that a learner may
  // have meant; it counts only when it is neither along expect nor perpendicular to it.
  const swaps: Components[] = [];
  const ee = dot(expected, expected);
  for (let i = 0; i < n; i++) {
    for (let j = i + 1; j < n; j++) {
      const a = expected[i];
      const b = expected[j];
      if (a === 0 || b === 0 || a === b) continue;
      const s = [...expected];
      s[i] = b;
      s[j] = a;
      if (!along(s, expected, positive) && Math.abs(dot(s, expected)) > 1e-12 * ee) swaps.push(s);
    }
  }

  let checker: WorkingChecker<Components> | undefined;
  const judge = (given: Components): Judgement => {
    if (given.every((x) => x === 0))
      return { status: 'fail', code: 'wrong-value', message: say('answer.direction.zero') };
    if (along(given, expected, positive)) return { status: 'pass' };
    const declared = checker?.firstMistake((m) => along(given, m, false));
    if (declared !== undefined) return { status: 'fail', code: declared };
    if (positive && along(given, expected, false))
      return { status: 'fail', code: 'sign', message: say('answer.direction.opposite') };
    if (along(given, expected, positive, 10))
      return {
        status: 'fail',
        code: 'precision',
        message: say('answer.direction.precision', { angle: degreesText(maxAngle) }),
      };
    if (swaps.some((s) => along(given, s, positive)))
      return { status: 'fail', code: 'swapped-components', message: say('answer.swappedComponents') };
    return { status: 'fail', code: 'wrong-value', message: say('answer.direction.wrongValue') };
  };

  const expectedText = (): string => valueText(vec([...expected]));
  checker = workingChecker<Components>(part, context, {
    expectedValue: expected,
    mistakeValues: mistakes,
    layout: Object.freeze({ kind: 'direction', components: n }),
    read: (input) => readVectorInput(input, n, scope),
    judge,
    observe: (given) => [...given],
    expectedJson: () => [...expected],
    expectedText,
    expectedInput: () => ({ components: expected.map(String) }),
    defaults: () => [
      { label: 'a blank submission', input: undefined },
      { label: 'an empty text', input: '' },
      { label: 'blank components', input: { components: expected.map(() => '') } },
      { label: 'the zero vector', input: { components: expected.map(() => '0') } },
    ],
    collisionReason: () => ({
      why: 'lies along expect (it is a nonzero multiple of it, within the allowed angle), and a direction answer accepts every multiple',
      fix: 'remove the mistake: a direction answer cannot tell multiples of expect apart',
    }),
    preview: (text) => vectorPreview(text, n, scope),
  });
  return checker;
}
