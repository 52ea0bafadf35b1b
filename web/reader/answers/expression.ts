// The expression answer: a formula in the answer's free letters, compared with
// the author's at seeded sample points of its domain, optionally only up to a
// constant, in a required form, or using required functions or letters.
import type { Words } from '../../i18n';
import {
  ExprError,
  analyse,
  expressionText,
  isFunctionName,
  makeEnv,
  mat,
  num,
  quantity,
  tryEvaluate,
  vec,
  type Env,
  type EvalResult,
  type Node,
  type Value,
} from '../expr';
import { parseDomain, wholeNumberLetters, type Domain } from '../math/domain';
import {
  MIN_VALID,
  compareAtPoints,
  parseAgainst,
  pointEvaluator,
  samplePoints,
  type Comparison,
  type Point,
} from '../math/equivalence';
import { answerText } from './answer-words';
import { answerError, forOption } from './author-error';
import type { AnswerPart } from './answer-part';
import {
  workingChecker,
  type CheckerContext,
  type Judgement,
  type Problem,
  type ReadResult,
  type WorkingChecker,
} from './checker';
import type { AnswerInput } from './input';
import { isFiniteValue, learnerPreview, learnerScope, parseLearner } from './learner-read';
import { structureOf, structureText, termCount } from './structure';

/** A formula evaluated at every sample point, with what its written form says. */
export interface SampledFormula {
  /** One outcome per sample point. */
  readonly results: readonly EvalResult[];
  /** One outcome per shadow point, under "up-to: constant in h". */
  readonly results2?: readonly EvalResult[];
  /** The outcomes as they are compared: the differences between point and shadow under "constant in h". */
  readonly compared: readonly EvalResult[];
  /** The canonical text of the formula. */
  readonly text: string;
  /** The functions it calls. */
  readonly uses: ReadonlySet<string>;
  /** The names it uses. */
  readonly names: ReadonlySet<string>;
  /** The text of its canonical structure. */
  readonly structure: string;
  /** True when the formula is a lone number. */
  readonly bare: boolean;
  /** The number of terms of its top-level sum. */
  readonly terms: number;
}

/** The forms an author may ask the formula to be written in. */
type Form = 'same-structure' | 'no-evaluation' | 'split';
const FORMS: readonly string[] = ['same-structure', 'no-evaluation', 'split'];

/** Up to which difference a formula still counts as the same. */
type UpTo =
  { readonly kind: 'none' } | { readonly kind: 'constant' } | { readonly kind: 'constant-in'; readonly letter: string };

const UP_TO = /^constant(?:\s+in\s+(\S+))?$/;
const RANGE_BOUND = /bound of the range must be a whole number/;
/** The required functions that have a message of their own. */
const AGGREGATE_FORMS: Readonly<Record<string, string>> = Object.freeze({
  sum: 'answer.wrongForm.sum',
  mean: 'answer.wrongForm.mean',
  count: 'answer.wrongForm.count',
});

const isSet = (text: string | undefined): boolean => text !== undefined && text.trim() !== '';

/** A value with every number negated; kinds without a sign stay as they are. */
function negatedValue(value: Value): Value {
  switch (value.kind) {
    case 'number':
      return num(-value.value);
    case 'quantity':
      return quantity(-value.value, value.unit);
    case 'vector':
      return vec(value.items.map((x) => -x));
    case 'matrix':
      return mat(value.rows.map((row) => row.map((x) => -x)));
    default:
      return value;
  }
}

/** The differences between each point and its shadow, for "up-to: constant in h". */
function differences(results: readonly EvalResult[], shadows: readonly EvalResult[]): EvalResult[] {
  return results.map((r, i) => {
    const s = shadows[i];
    if (r.status === 'error') return r;
    if (s.status === 'error') return s;
    if (r.status !== 'value') return r;
    if (s.status !== 'value') return s;
    if (r.value.kind === 'number' && s.value.kind === 'number')
      return { status: 'value', value: num(r.value.value - s.value.value) };
    return r;
  });
}

/** The other side shifted by the difference at the first point where both are plain numbers. */
function shifted(left: readonly EvalResult[], other: readonly EvalResult[]): readonly EvalResult[] {
  const i = left.findIndex((l, k) => {
    const o = other[k];
    return l.status === 'value' && l.value.kind === 'number' && o.status === 'value' && o.value.kind === 'number';
  });
  if (i < 0) return other;
  const shift =
    (left[i] as { value: { value: number } }).value.value - (other[i] as { value: { value: number } }).value.value;
  if (shift === 0) return other;
  return other.map((o) =>
    o.status === 'value' && o.value.kind === 'number' ? { status: 'value', value: num(o.value.value + shift) } : o,
  );
}

/** The learner's words for the kind of a value, as the shape message names it. */
function shapeWord(value: Value, words: Words): string {
  const say = (key: string, params?: Record<string, number>) => answerText(words, { key, params });
  switch (value.kind) {
    case 'number':
    case 'quantity':
      return say('answer.shape.number');
    case 'vector':
      return say('answer.shape.vector', { n: value.items.length });
    case 'matrix':
      return say('answer.shape.matrix', { rows: value.rows.length, cols: value.rows[0]?.length ?? 0 });
    case 'boolean':
      return say('answer.shape.boolean');
    case 'string':
      return say('answer.shape.text');
    case 'list':
      return say('answer.shape.list');
  }
}

/** The problem of an error met while evaluating the learner's formula at a sample point. */
function samplePointProblem(error: ExprError, text: string, words: Words): Problem {
  const say = (key: string, params?: Record<string, string>) => answerText(words, { key, params });
  const span = error.span;
  const part = span ? text.slice(span.start, span.end).trim() : '';
  const whole = !span || part === '' || part === text.trim();
  if (error.code === 'wrong-units')
    return {
      code: 'wrong-units',
      message: whole ? say('answer.expressionUnits') : say('answer.expressionUnitsIn', { part }),
    };
  if (RANGE_BOUND.test(error.message)) return { code: 'syntax', message: say('answer.expressionBounds') };
  return { code: 'syntax', message: whole ? say('answer.expressionType') : say('answer.expressionTypeIn', { part }) };
}

/** The checker of an expression answer for one part in one variant; throws an author error for a mistake in the part. */
export function expressionChecker(part: AnswerPart, context: CheckerContext): WorkingChecker<SampledFormula> {
  const { words } = context;
  const say = (key: string, params?: Record<string, string | number>) => answerText(words, { key, params });
  const options = part.options;

  for (const option of ['tolerance', 'units'] as const) {
    if (isSet(part[option])) {
      throw answerError(
        part,
        option,
        'does not apply to expression answers: equivalence is checked at sample points (SPEC 7.2)',
        `remove ":${option}:"`,
      );
    }
  }
  if (options.symbolic !== undefined && options.symbolic.trim() !== 'false') {
    throw answerError(
      part,
      'symbolic',
      'symbolic checks need python-sci, which this engine does not have yet (SPEC 5)',
      'remove ":symbolic:"; the formula is checked at sample points (SPEC 7.2)',
    );
  }
  const formText = options.form?.trim() ?? '';
  if (formText !== '' && !FORMS.includes(formText)) {
    throw answerError(
      part,
      'form',
      `"${formText}" is not same-structure, no-evaluation or split`,
      'write ":form: same-structure" to ask for the number sentence as written, or ":form: no-evaluation" to refuse only the bare value',
    );
  }
  const form = formText === '' ? undefined : (formText as Form);
  const upToText = options['up-to']?.trim() ?? '';
  const upToMatch = UP_TO.exec(upToText);
  if (upToText !== '' && !upToMatch) {
    throw answerError(
      part,
      'up-to',
      `"${upToText}" is neither constant nor constant in <letter>`,
      'write ":up-to: constant in x" to accept a formula that differs from expect by anything that does not change with x, as an antiderivative may; or remove ":up-to:"',
    );
  }
  const upTo: UpTo =
    upToText === ''
      ? { kind: 'none' }
      : upToMatch![1]
        ? { kind: 'constant-in', letter: upToMatch![1] }
        : { kind: 'constant' };

  // The domain and the author's formulas.
  const vars = context.scope ?? new Map<string, Value>();
  const scopeEnv: Env = makeEnv({ vars, logBase: context.logBase });
  const freeOption = isSet(options.domain) ? 'free/domain' : 'free';
  const authorStep = <T>(option: string, step: () => T): T => forOption(part, option, step);
  const baseDomain = authorStep(freeOption, () =>
    parseDomain({ scope: scopeEnv, logBase: context.logBase, free: options.free ?? '', domain: options.domain }),
  );
  const expectTree = authorStep('expect', () => parseAgainst(part.expect, baseDomain));
  const mistakeTrees = part.mistakes.map((m) =>
    authorStep(`mistakes: ${m.code}`, () => parseAgainst(m.value, baseDomain)),
  );
  const domain: Domain = authorStep('domain', () => wholeNumberLetters(baseDomain, [expectTree, ...mistakeTrees]));
  const expectUse = analyse(expectTree);

  const required = (options.require ?? '')
    .split(',')
    .map((s) => s.trim())
    .filter(Boolean);
  const requiredLetters: string[] = [];
  const requiredFunctions: string[] = [];
  for (const name of required) {
    const letter = domain.free.includes(name);
    if (!letter && !isFunctionName(name)) {
      throw answerError(
        part,
        'require',
        `"${name}" is neither a function of the expression language nor a letter of free`,
        'name functions the learner must use, such as sum or sqrt, or a letter of :free: the formula must contain, such as C',
      );
    }
    if (!(letter ? expectUse.names : expectUse.functions).has(name)) {
      throw answerError(
        part,
        'require',
        `expect does not use ${name}, so it would fail its own check`,
        `write expect with ${name}, or remove it from :require:`,
      );
    }
    (letter ? requiredLetters : requiredFunctions).push(name);
  }
  const scope = learnerScope({
    free: domain.free,
    allow: [...part.allow, ...requiredFunctions],
    logBase: context.logBase,
    words,
  });

  // The sample points, and under "constant in h" their shadows.
  const sampleKey = { bookId: context.bookId, exerciseId: context.exerciseId, variant: context.variant };
  const sample = authorStep('domain', () => samplePoints(domain, { ...sampleKey, partId: part.id }));
  const points = sample.points;
  let shadows: readonly Point[] | undefined;
  if (upTo.kind === 'constant-in') {
    const h = upTo.letter;
    if (!domain.free.includes(h)) {
      throw answerError(
        part,
        'up-to',
        `constant in ${h}, but ${h} is not a letter of free`,
        `write "constant in" one of the free letters (${domain.free.join(', ')}), the one the formula is integrated in`,
      );
    }
    const second = authorStep('domain', () => samplePoints(domain, { ...sampleKey, partId: `${part.id}/up-to` }));
    if (second.points.length === 0) {
      throw answerError(part, 'up-to', `no sample point satisfies the domain for ${h}`, 'widen the domain', {
        code: 'sampling-failed',
        variantDependent: true,
      });
    }
    shadows = points.map((p, i) => Object.freeze({ ...p, [h]: second.points[i % second.points.length][h] }));
  }
  const pointIndex = new Map(points.map((p, i) => [p, i]));

  /** A formula's outcomes made into its sampled record. */
  const sampled = (
    tree: Node,
    results: EvalResult[],
    results2: EvalResult[] | undefined,
    structureVars?: ReadonlyMap<string, Value>,
  ): SampledFormula => {
    const use = analyse(tree);
    const structure = structureOf(tree, structureVars);
    return Object.freeze({
      results,
      ...(results2 ? { results2 } : {}),
      compared: results2 ? differences(results, results2) : results,
      text: expressionText(tree),
      uses: use.functions,
      names: use.names,
      structure: structureText(structure),
      bare: structure.kind === 'number',
      terms: termCount(structure),
    });
  };

  /** The author's formula evaluated everywhere; an error at a point is the author's to fix. */
  const authorFormula = (tree: Node, option: string): SampledFormula => {
    const at = pointEvaluator(tree, domain);
    const evaluateAll = (ps: readonly Point[]): EvalResult[] =>
      ps.map((p) => {
        const result = at(p);
        if (result.status === 'error') throw answerError(part, option, result.error.message, result.error.fix);
        return result;
      });
    return sampled(tree, evaluateAll(points), shadows && evaluateAll(shadows), vars);
  };
  const expected = authorFormula(expectTree, 'expect');
  const mistakes = part.mistakes.map((m, i) => ({
    code: m.code,
    value: authorFormula(mistakeTrees[i], `mistakes: ${m.code}`),
  }));

  const expectValues = expected.results.filter((r) => r.status === 'value');
  if (form === 'split' && expected.terms < 2) {
    throw answerError(
      part,
      'form',
      'split asks for a sum of terms, but expect is not a sum, so it would fail its own check',
      'write expect as the sum of terms the learner should give, or remove :form:',
    );
  }
  if (upTo.kind !== 'none' && !expectValues.every((r) => r.status === 'value' && r.value.kind === 'number')) {
    throw answerError(
      part,
      'up-to',
      'constant applies to a formula whose value is a plain number, and expect has another kind of value',
      'remove ":up-to:", or write expect as a formula with a plain number value',
    );
  }
  if (upTo.kind === 'constant-in') {
    const h = upTo.letter;
    const pairs = expected.compared.filter((r) => r.status === 'value').length;
    if (pairs < MIN_VALID) {
      throw answerError(
        part,
        'up-to',
        `under up-to constant in ${h}, expect has a real value at only ${pairs} of ${points.length} pairs of sample points; at least ${MIN_VALID} are needed`,
        `narrow the domain to where expect is defined for every ${h} in its range, e.g. ${h} in 1..3`,
        { code: 'sampling-failed', variantDependent: true },
      );
    }
  }
  if (form === 'no-evaluation' && expected.bare) {
    throw answerError(
      part,
      'form',
      'no-evaluation refuses a lone number, but expect is one, so it would fail its own check',
      'write expect as the calculation, such as 2 * (15 + 7), or remove ":form:"',
    );
  }
  if (expectValues.length < MIN_VALID) {
    throw answerError(
      part,
      'expect',
      `expect has a real value at only ${expectValues.length} of ${points.length} sample points (${sample.draws} draws); at least ${MIN_VALID} are needed`,
      'narrow the domain to where expect is defined, e.g. x in 0..10',
      { code: 'sampling-failed', variantDependent: true },
    );
  }

  /** The formula (left) against another (right), up to a constant when the author allows it. */
  const compare = (left: SampledFormula, right: SampledFormula): Comparison => {
    const other = upTo.kind === 'constant' ? shifted(left.compared, right.compared) : right.compared;
    return compareAtPoints(
      points,
      (p) => left.compared[pointIndex.get(p)!],
      (p) => other[pointIndex.get(p)!],
    );
  };
  const negationResults = (results: readonly EvalResult[]): EvalResult[] =>
    results.map((r) => (r.status === 'value' ? { status: 'value', value: negatedValue(r.value) } : r));
  const negation: SampledFormula = Object.freeze({
    ...expected,
    results: negationResults(expected.results),
    ...(expected.results2 ? { results2: negationResults(expected.results2) } : {}),
    compared: negationResults(expected.compared),
    text: `-(${expected.text})`,
  });
  const expectIsZero = compare(negation, expected).status === 'agree';
  const mistakeDiffers = mistakes.map((m) => compare(m.value, expected).status !== 'agree');

  // The learner's side: one environment per point, made once.
  const learnerEnvs = points.map((p) => scope.form.env(p));
  const learnerShadowEnvs = shadows?.map((p) => scope.form.env(p));

  const shapeProblem = (results: readonly EvalResult[]): Problem | undefined => {
    const i = results.findIndex((r, k) => r.status === 'value' && expected.results[k].status === 'value');
    if (i < 0) return undefined;
    const got = shapeWord((results[i] as { value: Value }).value, words);
    const wantValue = (expected.results[i] as { value: Value }).value;
    const want = shapeWord(wantValue, words);
    if (got === want) return undefined;
    let message = say('answer.shape.mismatch', { got, want });
    if (wantValue.kind === 'vector')
      message += ` ${say('answer.shape.writeAs', { slots: wantValue.items.map(() => '…').join(', ') })}`;
    return { code: 'syntax', message };
  };

  const read = (input: AnswerInput): ReadResult<SampledFormula> => {
    if (typeof input !== 'string') return { problem: { code: 'syntax', message: say('answer.notAValue') } };
    const text = input.trim();
    const parsed = parseLearner(text, scope);
    if ('problem' in parsed) return parsed;
    const evaluateAll = (envs: readonly Env[]): EvalResult[] | Problem => {
      const out: EvalResult[] = [];
      for (const env of envs) {
        const result = tryEvaluate(parsed.node, env);
        if (result.status === 'error') return samplePointProblem(result.error, text, words);
        if (result.status === 'value' && !isFiniteValue(result.value))
          return { code: 'syntax', message: say('answer.tooLarge') };
        out.push(result);
      }
      return out;
    };
    const results = evaluateAll(learnerEnvs);
    if (!Array.isArray(results)) return { problem: results };
    const results2 = learnerShadowEnvs && evaluateAll(learnerShadowEnvs);
    if (results2 && !Array.isArray(results2)) return { problem: results2 };
    const shape = shapeProblem(results);
    if (shape) return { problem: shape };
    return { value: sampled(parsed.node, results, results2) };
  };

  const wrongFormMessage = (): string => {
    if (requiredFunctions.length === 0)
      return say('answer.wrongForm.letters', { letters: words.list(requiredLetters) });
    if (requiredFunctions.length === 1 && Object.hasOwn(AGGREGATE_FORMS, requiredFunctions[0]))
      return say(AGGREGATE_FORMS[requiredFunctions[0]]);
    return say('answer.wrongForm.functions', { functions: words.list(requiredFunctions.map((f) => `${f}(...)`)) });
  };

  const formProblem = (learner: SampledFormula): string | undefined => {
    if (!form) return undefined;
    if (learner.bare && !expected.bare) return say('answer.expression.evaluated');
    if (form === 'same-structure' && learner.structure !== expected.structure)
      return say('answer.expression.structure');
    if (form === 'split' && learner.terms < expected.terms) return say('answer.expression.split');
    return undefined;
  };

  let checker: WorkingChecker<SampledFormula> | undefined;
  const judge = (learner: SampledFormula): Judgement => {
    const comparison = compare(learner, expected);
    if (comparison.status === 'sampling-failed' || comparison.status === 'error')
      throw new Error(`unexpected ${comparison.status} comparing with expect`);
    const agrees = comparison.status === 'agree';
    const requiredMet =
      requiredFunctions.every((f) => learner.uses.has(f)) && requiredLetters.every((l) => learner.names.has(l));
    const shape = agrees ? formProblem(learner) : undefined;
    if (agrees && requiredMet && shape === undefined) return { status: 'pass' };
    const declared = checker?.firstMistake((m) => {
      const i = mistakes.findIndex((x) => x.value === m);
      const allowed = !form || learner.structure === m.structure || mistakeDiffers[i];
      return allowed && compare(learner, m).status === 'agree';
    });
    if (declared !== undefined) return { status: 'fail', code: declared };
    if (!requiredMet) return { status: 'fail', code: 'wrong-form', message: wrongFormMessage() };
    if (shape !== undefined) return { status: 'fail', code: 'wrong-form', message: shape };
    if (!expectIsZero && compare(learner, negation).status === 'agree')
      return { status: 'fail', code: 'sign', message: say('answer.sign.expression') };
    if (comparison.status === 'disagree') {
      const { leftUndefined, valid } = comparison;
      const names = words.list([...domain.free]);
      if (2 * leftUndefined > valid) {
        return {
          status: 'fail',
          code: 'wrong-value',
          message:
            domain.free.length === 0
              ? say('answer.expressionUndefined')
              : say('answer.expressionUndefinedFor', { names }),
        };
      }
      if (leftUndefined > 0) {
        return {
          status: 'fail',
          code: 'wrong-value',
          message: say('answer.expressionPartlyUndefined', { names }),
        };
      }
    }
    return { status: 'fail', code: 'wrong-value', message: say('answer.wrongValue.expression') };
  };

  const typable =
    expectUse.units.size === 0 &&
    [...expectUse.functions].every((f) => scope.form.allowance.functions.has(f)) &&
    [...expectUse.names].every((n) => domain.free.includes(n) || scope.form.allowance.constants.has(n));
  const expectedText = (): string | undefined => (typable ? expected.text : undefined);

  checker = workingChecker<SampledFormula>(part, context, {
    expectedValue: expected,
    mistakeValues: mistakes,
    read,
    judge,
    observe: (learner) => learner.text,
    expectedJson: () => part.expect,
    expectedText,
    expectedInput: expectedText,
    preview: (text) => learnerPreview(text, scope),
  });
  return checker;
}
