// An explore's prediction prepared for checking: its own answer part, checked
// once at commit against the explore at its starting values, with the expected
// answer shown afterwards.
import { DEFAULT_WORDS, type Words } from '../../i18n';
import { evaluateText, makeEnv, type Value } from '../expr';
import { reducedFraction, type Fraction } from '../math/fractions';
import { answerPartOf } from '../answers/answer-part';
import { AuthorError } from '../answers/author-error';
import { brokenChecker, type Checker, type Preview } from '../answers/checker';
import { expectedDisplay, makeChecker } from '../answers/index';
import type { ExpectedDisplay } from '../answers/expected-display';
import type { AnswerInput } from '../answers/input';
import type { NumberChecker } from '../answers/number';
import type { PartVerdict } from '../answers/verdict';
import { isNode, type ContentNode } from '../package/content';
import { exploreScope, predictionLabel, reasonOf } from './explore-scope';

/** The expected answer as the learner sees it after committing. */
export type { ExpectedDisplay };

/** What a prediction is prepared with. */
export interface PredictionOptions {
  readonly bookId: string;
  readonly logBase?: 'e' | 10;
  readonly decimalComma?: boolean;
  readonly words?: Words;
}

/** A prediction's preview: for a typed calculation, also its value and whether that value is exact. */
export interface PredictionPreview extends Preview {
  readonly exact?: boolean;
}

/** A prediction ready to check. */
export interface PreparedPrediction {
  readonly exploreId: string;
  readonly answerType: string;
  readonly view?: unknown;
  readonly choices: readonly { readonly id: string; readonly label: string }[];
  readonly part: Checker;
  readonly scope?: ReadonlyMap<string, Value>;
  readonly start?: { readonly x: number; readonly y: number };
  readonly expected?: ExpectedDisplay;
  readonly authorError?: AuthorError;
  check(input: AnswerInput | undefined): PartVerdict;
  preview(text: string): PredictionPreview | undefined;
}

const isRecord = (x: unknown): x is Record<string, unknown> => typeof x === 'object' && x !== null && !Array.isArray(x);
const text = (x: unknown): string | undefined => (typeof x === 'string' ? x : undefined);

/** The answer node the checker is built from: id "predict", no mistakes, the explore's view for a position. */
function answerNode(explore: ContentNode, predict: ContentNode): ContentNode {
  const options: Record<string, string> = {};
  for (const name of ['input', 'case', 'normalize']) {
    const value = text(predict[name]);
    if (value !== undefined) options[name] = value;
  }
  const node: ContentNode = {
    type: 'fenn:answer',
    id: 'predict',
    answerType: text(predict.answerType) ?? '',
    expect: text(predict.expect) ?? '',
    mistakes: [],
    allow: [],
    options,
  };
  const tolerance = text(predict.tolerance);
  if (tolerance !== undefined) node.tolerance = tolerance;
  if (node.answerType === 'position' && explore.view !== undefined) node.view = explore.view;
  if (Array.isArray(predict.choices)) node.choices = predict.choices;
  if (predict.position) node.position = predict.position;
  return node;
}

const viewKind = (view: unknown): string | undefined => (isRecord(view) ? text(view.kind) : undefined);

/** Where the marker of a position prediction starts: the origin unless the book says otherwise. */
function markerStart(
  predict: ContentNode,
  view: unknown,
  scope: ReadonlyMap<string, Value>,
  label: string,
  logBase?: 'e' | 10,
): { x: number; y: number } {
  const start = text(predict.start)?.trim();
  if (!start) return { x: 0, y: 0 };
  let value: Value;
  try {
    value = evaluateText(makeEnv({ vars: new Map(scope), logBase: logBase ?? 'e' }), start);
  } catch (e) {
    throw new AuthorError(`${label}, predict start: ${reasonOf(e)}`);
  }
  const kind = viewKind(view);
  if ((kind === 'line' || kind === 'tape') && value.kind === 'number' && Number.isFinite(value.value)) {
    return { x: value.value, y: 0 };
  }
  if (value.kind === 'vector' && value.items.length === 2 && value.items.every(Number.isFinite)) {
    return { x: value.items[0], y: value.items[1] };
  }
  throw new AuthorError(
    `${label}, predict start: must be a point with two coordinates. Fix: write e.g. ":start: (1, 1)"`,
  );
}

/** The expected number of a prediction in its scope, when it is one. */
function expectedNumber(expect: string, scope: ReadonlyMap<string, Value>, logBase?: 'e' | 10): number | undefined {
  try {
    const value = evaluateText(makeEnv({ vars: new Map(scope), logBase: logBase ?? 'e' }), expect);
    return value.kind === 'number' || value.kind === 'quantity' ? value.value : undefined;
  } catch {
    return undefined;
  }
}

/** On a number line with fraction ticks, a value on a tick that is not whole reads as a fraction. */
function lineFraction(v: number, fractions: number, mixed: boolean): ExpectedDisplay | undefined {
  const c = Math.round(v * fractions);
  if (Math.abs(v * fractions - c) > 1e-6 || c % fractions === 0) return undefined;
  const f = reducedFraction(c, fractions) as Fraction;
  const sign = f.num < 0 ? '-' : '';
  const num = Math.abs(f.num);
  if (mixed && num > f.den) {
    const whole = Math.floor(num / f.den);
    const rest = num % f.den;
    return { text: `${sign}${whole} ${rest}/${f.den}`, tex: `${sign}${whole}\\tfrac{${rest}}{${f.den}}` };
  }
  return { text: `${sign}${num}/${f.den}`, tex: `${sign}\\frac{${num}}{${f.den}}` };
}

function fractionsOf(view: unknown, scope: ReadonlyMap<string, Value>, logBase?: 'e' | 10): number | undefined {
  if (!isRecord(view) || view.kind !== 'line' || view.fractions === undefined) return undefined;
  const n =
    typeof view.fractions === 'number' ? view.fractions : expectedNumber(String(view.fractions), scope, logBase);
  return n !== undefined && Number.isInteger(n) && n >= 2 ? n : undefined;
}

/**
 * Prepares an explore's prediction for checking. An explore that cannot be
 * evaluated at its starting values still prepares: its part is broken, so every
 * check is a grader-error and a commit is stored without `correct`.
 */
export function preparePrediction(explore: ContentNode, options: PredictionOptions): PreparedPrediction {
  const label = predictionLabel(explore);
  const predict = explore.predict;
  if (!isNode(predict)) throw new RangeError(`${label} has no predict`);
  const words = options.words ?? DEFAULT_WORDS;
  const exploreId = text(explore.id) ?? '';
  const node = answerNode(explore, predict);
  const spec = answerPartOf(node);
  const choices = spec.choices.map((c) => ({ id: c.id, label: c.label }));
  const view = spec.answerType === 'position' ? explore.view : undefined;
  const shape = { exploreId, answerType: spec.answerType, choices, ...(view !== undefined ? { view } : {}) };

  const prepared = (part: Checker, more: Partial<PreparedPrediction> = {}): PreparedPrediction =>
    Object.freeze({
      ...shape,
      part,
      ...more,
      check: (input: AnswerInput | undefined) => part.check(input),
      preview: (typed: string) => {
        const preview = part.preview(typed);
        const calculated = (part as Partial<NumberChecker>).calculated?.(typed);
        return preview && !preview.problem && calculated
          ? { ...preview, value: calculated.text, exact: calculated.exact }
          : preview;
      },
    });

  let scope: ReadonlyMap<string, Value>;
  let start: { x: number; y: number } | undefined;
  try {
    scope = exploreScope(explore, options.logBase);
    if (spec.answerType === 'position') start = markerStart(predict, view, scope, label, options.logBase);
  } catch (e) {
    const error = e instanceof AuthorError ? e : new AuthorError(`${label}: ${reasonOf(e)}`);
    return prepared(brokenChecker(spec, error), { authorError: error });
  }

  let part = makeChecker(node, {
    bookId: options.bookId,
    exerciseId: exploreId,
    variant: 0,
    scope,
    ...(options.logBase !== undefined ? { logBase: options.logBase } : {}),
    ...(options.decimalComma !== undefined ? { decimalComma: options.decimalComma } : {}),
    words,
  });
  if (part.authorError) {
    const error = new AuthorError(`${label}: ${part.authorError.message}`, {
      ...(part.authorError.code !== undefined ? { code: part.authorError.code } : {}),
    });
    part = brokenChecker(spec, error);
    return prepared(part, { scope, ...(start ? { start } : {}), authorError: error });
  }

  // The shown answer is the one every answer shows (a number's simple fraction included), but a
  // point on a number line in fractions reads as the fraction the learner placed it at.
  let expected = expectedDisplay(node, scope, words);
  const v = expectedNumber(spec.expect, scope, options.logBase);
  const ticks = spec.answerType === 'position' ? fractionsOf(view, scope, options.logBase) : undefined;
  if (expected && v !== undefined && Number.isFinite(v) && ticks !== undefined) {
    expected = lineFraction(v, ticks, words.presentation.fractionForm === 'mixed') ?? expected;
  }
  return prepared(part, {
    scope,
    ...(start ? { start } : {}),
    ...(expected ? { expected } : {}),
  });
}

/** Whether a number prediction's expected value carries a unit. */
export function carriesUnit(prepared: PreparedPrediction, predict: ContentNode, logBase?: 'e' | 10): boolean {
  if (!prepared.scope) return false;
  try {
    const value = evaluateText(
      makeEnv({ vars: new Map(prepared.scope), logBase: logBase ?? 'e' }),
      text(predict.expect) ?? '',
    );
    return value.kind === 'quantity' && value.unit.factors.length > 0;
  } catch {
    return false;
  }
}
