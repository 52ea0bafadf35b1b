// The position answer: a marker placed on a figure (or its coordinates
// typed), right when it lies within a radius of the expected position.
import { evaluateText, makeEnv } from '../expr';
import { OptionProblem } from '../math/option-problem';
import { readTolerance, type Tolerance } from '../math/tolerance';
import { isAnswerView } from '../package/content';
import { buildLinesFigure, positionSize, type AnswerView } from '../views';
import { answerText } from './answer-words';
import { answerError } from './author-error';
import type { AnswerPart } from './answer-part';
import {
  workingChecker,
  type CheckerContext,
  type Judgement,
  type Preview,
  type Problem,
  type ReadResult,
  type WorkingChecker,
} from './checker';
import type { AnswerInput } from './input';
import { isFiniteValue, learnerPreview, learnerScope, readLearner } from './learner-read';
import { readCommas } from './number';
import { readVectorInput, vectorPreview } from './vector-read';
import { wrongKind } from './wrong-kind';

/** A position on a figure; y is 0 on a one-dimensional view. */
export interface PositionValue {
  readonly x: number;
  readonly y: number;
}

/** The smallest radius a position is accepted within. */
const RADIUS_FLOOR = 1e-9;
/** The radius, as a share of the view's width, when the author gives no tolerance. */
const DEFAULT_SHARE = 0.02;

/** A plane or plot view's x range, as the content tree holds it. */
function xRange(view: unknown): { lo: number; hi: number } | undefined {
  const v = view as { kind?: string; x?: { lo?: { value?: unknown }; hi?: { value?: unknown }; range?: unknown } };
  const range = (v.kind === 'plot' ? v.x?.range : v.x) as { lo?: { value?: unknown }; hi?: { value?: unknown } };
  const lo = range?.lo?.value;
  const hi = range?.hi?.value;
  return typeof lo === 'number' && typeof hi === 'number' ? { lo, hi } : undefined;
}

/** The dimensions and width of a part's view, and a view's own radius; throws an author error. */
function viewSize(part: AnswerPart, context: CheckerContext): { dims: 1 | 2; width: number; radius?: number } {
  const view = part.view as { kind?: string } | undefined;
  if (view === undefined || view === null) {
    throw answerError(part, 'view', 'a position answer needs a view', 'add e.g. ":view: plane(-5..5, -5..5)"');
  }
  let size: { dims: 1 | 2; width: number; radius?: number };
  if (isAnswerView(view)) {
    const built = buildLinesFigure(view as AnswerView, context.scope, { logBase: context.logBase });
    const measured = built.figure ? positionSize(built.figure) : undefined;
    if (!measured) {
      const problem = built.problems[0];
      throw answerError(
        part,
        'view',
        problem?.message ?? `${view.kind}(...) takes no position`,
        problem?.fix ?? 'use a line, tape or grid',
      );
    }
    size = measured;
  } else {
    const range = xRange(view);
    size = { dims: 2, width: range ? range.hi - range.lo : NaN };
  }
  if (!(size.width > 0)) {
    throw answerError(part, 'view', `the view's width is ${size.width}`, 'write the smaller x bound first');
  }
  return size;
}

/** The position checker of one part; throws an author error for a mistake in the part. */
export function positionChecker(part: AnswerPart, context: CheckerContext): WorkingChecker<PositionValue> {
  const { words } = context;
  const say = (key: string, params?: Record<string, number>) => answerText(words, { key, params });
  const { dims, width, radius: ownRadius } = viewSize(part, context);
  if (part.units !== undefined) {
    throw answerError(part, 'units', 'does not apply to position answers', 'remove ":units:"');
  }
  const env = makeEnv({ vars: context.scope ?? new Map(), logBase: context.logBase });

  const authorPosition = (text: string, option: string): PositionValue => {
    const value = evaluateText(env, text);
    if (dims === 1) {
      if (value.kind === 'number' && Number.isFinite(value.value)) return { x: value.value, y: 0 };
      const wrong = wrongKind('number', part.answerType, value, text);
      throw answerError(
        part,
        option,
        `${wrong.message} (a position on a number line or tape is one number)`,
        wrong.fix,
      );
    }
    if (value.kind === 'vector' && value.items.length === 2 && isFiniteValue(value)) {
      return { x: value.items[0], y: value.items[1] };
    }
    if (value.kind === 'vector' && value.items.length !== 2) {
      throw answerError(
        part,
        option,
        `has ${value.items.length} components, but this answer has 2`,
        'give expect and every mistake the same number of components',
      );
    }
    const wrong = wrongKind('vector', part.answerType, value, text);
    throw answerError(part, option, wrong.message, wrong.fix);
  };
  const expected = authorPosition(part.expect, 'expect');
  const mistakeValues = part.mistakes.map((m) => ({
    code: m.code,
    value: authorPosition(m.value, `mistakes: ${m.code}`),
  }));

  let tolerance: Tolerance | undefined;
  if (part.tolerance !== undefined && part.tolerance.trim() !== '') {
    try {
      tolerance = readTolerance(part.tolerance, { bareAllowed: true });
    } catch (e) {
      if (e instanceof OptionProblem) throw answerError(part, 'tolerance', e.message, e.fix);
      throw e;
    }
  }
  const radius = Math.max(
    RADIUS_FLOOR,
    tolerance === undefined
      ? (ownRadius ?? DEFAULT_SHARE * width)
      : tolerance.kind === 'relative'
        ? tolerance.fraction * width
        : tolerance.amount,
  );

  const scope = learnerScope({ allow: part.allow, logBase: context.logBase, words });
  const problem = (code: string, message: string): { problem: Problem } => ({ problem: { code, message } });
  const needNumber = () => problem('syntax', say('answer.needNumber'));

  const read = (input: AnswerInput): ReadResult<PositionValue> => {
    if (dims === 2) {
      const pair = readVectorInput(input, 2, scope);
      return 'problem' in pair ? pair : { value: { x: pair.value[0], y: pair.value[1] } };
    }
    if (typeof input === 'object' && input !== null && 'x' in input && 'y' in input) {
      const { x } = input as { x: unknown };
      return typeof x === 'number' && Number.isFinite(x) ? { value: { x, y: 0 } } : needNumber();
    }
    if (typeof input !== 'string') return needNumber();
    const commas = readCommas(input.trim(), context.decimalComma ?? false, words);
    if ('problem' in commas) return commas;
    const learner = readLearner(commas.text, scope);
    if ('problem' in learner) return learner;
    const v = learner.value.value;
    return v.kind === 'number' ? { value: { x: v.value, y: 0 } } : needNumber();
  };

  const within = (p: PositionValue, q: PositionValue): boolean => Math.hypot(p.x - q.x, p.y - q.y) <= radius;
  let checker: WorkingChecker<PositionValue> | undefined;
  const judge = (p: PositionValue): Judgement => {
    if (within(p, expected)) return { status: 'pass' };
    const declared = checker?.firstMistake((m) => within(p, m));
    if (declared !== undefined) return { status: 'fail', code: declared };
    return { status: 'fail', code: 'wrong-value', message: say('answer.wrongValue.position') };
  };
  const json = (p: PositionValue) => ({ x: p.x, y: p.y });

  checker = workingChecker<PositionValue>(part, context, {
    expectedValue: expected,
    mistakeValues,
    read,
    judge,
    observe: json,
    expectedJson: () => json(expected),
    expectedInput: () => json(expected),
    blankMessage: () => say('answer.blankPosition'),
    preview: (text): Preview | undefined => {
      if (dims === 2) return vectorPreview(text, 2, scope);
      const commas = readCommas(text.trim(), context.decimalComma ?? false, words);
      if ('problem' in commas) return { notes: [], problem: commas.problem };
      return learnerPreview(commas.text, scope);
    },
    defaults: () => [
      { label: 'a blank submission', input: undefined },
      { label: 'the marker left at the origin', input: { x: 0, y: 0 } },
    ],
  });
  return checker;
}
