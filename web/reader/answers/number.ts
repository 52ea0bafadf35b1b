// The number answer: one number, with or without a unit, compared within a
// tolerance, with the sign, magnitude and precision slips told apart.
import { DEFAULT_WORDS, type Words } from '../../i18n';
import { FUNCTION_NAMES, evaluateText, makeEnv, parseExpression, type Node, type Unit, type Value } from '../expr';
import { displayNumber, numberText, unitText, valueTex, valueText } from '../math/display';
import { OptionProblem } from '../math/option-problem';
import { allowedError, digitsFor, readTolerance, withinTolerance, zeroTrap, type Tolerance } from '../math/tolerance';
import {
  describeRequirement,
  describeUnit,
  kindOfDimension,
  readUnitOption,
  type UnitOption,
} from '../math/unit-option';
import { answerText } from './answer-words';
import { answerError, forOption } from './author-error';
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
import { isValueText } from './value-text';
import { wrongKind } from './wrong-kind';
import { isFiniteValue, learnerPreview, learnerScope, readLearner } from './learner-read';

/** How a learner may write a number: a plain numeral, an exact value, or any calculation. */
type InputMode = 'numeral' | 'value' | 'expression';

const problem = (code: string, message: string): { problem: Problem } => ({ problem: { code, message } });

/** A value in the answer's unit, or the problem that keeps it from being one. */
type Converted = { readonly value: number } | { readonly problem: Problem };

/** What the unit rules of one answer need. */
interface UnitRules {
  readonly unit?: Unit;
  readonly record?: UnitOption;
  readonly unitGiven: boolean;
}

/** Converts a read value into the answer's unit, worded for the learner. */
function toAnswerUnit(value: Value, rules: UnitRules, words: Words): Converted {
  const say = (key: string, params?: Record<string, string | number>) => answerText(words, { key, params });
  if (value.kind === 'vector' || value.kind === 'matrix' || value.kind === 'list')
    return problem('syntax', say('answer.needNumber'));
  if (value.kind === 'boolean' || value.kind === 'string') return problem('syntax', say('answer.notAValue'));
  const { unit, record } = rules;
  if (!unit) {
    if (value.kind === 'number') return { value: value.value };
    if (value.unit.isPlainAngle) return { value: value.unit.toSI(value.value) };
    return problem('wrong-units', say('answer.noUnitsWanted', { given: describeUnit(value.unit, words) }));
  }
  if (value.kind === 'number') {
    if (rules.unitGiven) return { value: value.value };
    const kind = kindOfDimension(record?.dimension ?? unit.dimension);
    const dimension =
      record?.name !== undefined ? (kind ? words.t(kind.key) : record.name) : kind ? words.t(kind.key) : undefined;
    const example = record?.example ?? unit.toString();
    return dimension === undefined
      ? problem('missing-units', say('answer.missingUnits', { example }))
      : problem('missing-units', say('answer.missingUnitsOf', { dimension, example }));
  }
  if (!value.unit.sameDimension(unit)) {
    const wanted = record ? describeRequirement(record, words) : describeUnit(unit, words);
    return problem('wrong-units', say('answer.wrongUnits', { given: describeUnit(value.unit, words), wanted }));
  }
  return { value: unit.fromSI(value.unit.toSI(value.value)) };
}

const ONE_COMMA = /^([+\-−]?)(\d*),(\d+)$/;
const COMMA_GROUPS = /^([+\-−]?)(\d{1,3}(?:,\d{3})+(?:\.\d+)?)(?![\d.,])(\D*)$/;
const BLANK_GROUPS = /^([+\-−]?)(\d{1,3}(?: \d{3})+)$/;
const CALCULATION = /[+\-−*/^()[\]√!<>=|·×÷]/;
const NUMERAL_RAW = /^(\d+(\.\d+)?|\.\d+)$/;

/** The text with a decimal comma read as a point, or a problem for commas a reader with points cannot take. */
export function readCommas(text: string, decimalComma: boolean, words: Words): { text: string } | { problem: Problem } {
  if (!text.includes(',')) return { text };
  const one = !text.includes('.') ? ONE_COMMA.exec(text) : null;
  if (decimalComma && one) return { text: `${one[1]}${one[2]},${one[3]}`.replace(',', '.') };
  const groups = COMMA_GROUPS.exec(text);
  if (groups) {
    const negative = groups[1] === '-' || groups[1] === '−';
    const digits = `${negative ? '-' : ''}${groups[2].replaceAll(',', '')}`;
    const n = (groups[2].match(/,/g) ?? []).length;
    return problem('syntax', answerText(words, { key: 'answer.comma.groups', params: { digits, n } }));
  }
  if (one) {
    const sign = one[1] === '-' || one[1] === '−' ? '-' : '';
    return problem(
      'syntax',
      answerText(words, { key: 'answer.comma.decimal', params: { number: `${sign}${one[2]}.${one[3]}` } }),
    );
  }
  return { text };
}

/** Whether a parsed text is a lone numeral: a number, or a number with a unit, with at most one leading sign. */
function isLoneNumeral(node: Node): boolean {
  const inner =
    node.type === 'unary' && (node.op === '-' || node.op === '+') && !(node as { paren?: boolean }).paren
      ? node.arg
      : node;
  if (inner.type !== 'number' && inner.type !== 'quantity') return false;
  return NUMERAL_RAW.test(inner.raw) && !(inner as { paren?: boolean }).paren;
}

const FUNCTION_WORD = new RegExp(`\\b(${[...FUNCTION_NAMES].sort((a, b) => b.length - a.length).join('|')})\\b`);

/** What a typed calculation comes to: its value shown, in the answer unit when it converts, and whether the shown value is exact. */
export interface Calculated {
  readonly text: string;
  readonly tex: string;
  readonly number?: number;
  readonly exact: boolean;
}

/** The number checker: a working checker that can also show what a typed calculation comes to. */
export interface NumberChecker extends WorkingChecker<number> {
  /** Nothing for a blank, unreadable or plain-number text; else the calculation's value. */
  calculated(text: string): Calculated | undefined;
}

const isWhole = (node: Node): boolean => node.type === 'number' && /^\d+$/.test(node.raw) && !node.paren;

/** Whether a text is a calculation rather than a number, a number with a unit, a signed one, or a ratio of whole numbers. */
function isCalculation(node: Node): boolean {
  if (node.paren) return true;
  const plain = (n: Node): boolean => (n.type === 'number' || n.type === 'quantity') && !n.paren;
  if (plain(node)) return false;
  if (node.type === 'unary' && node.op !== 'not' && plain(node.arg)) return false;
  if (node.type === 'binary' && node.op === '/' && isWhole(node.right) && !node.implicit) {
    const top = node.left.type === 'unary' && node.left.op === '-' && !node.left.paren ? node.left.arg : node.left;
    if (isWhole(top)) return false;
  }
  return true;
}

/** The rules of the number answer for one part in one variant; throws an author error for a mistake in the part. */
export function numberChecker(part: AnswerPart, context: CheckerContext): NumberChecker {
  const { words } = context;
  const say = (key: string, params?: Record<string, string | number>) => answerText(words, { key, params });
  const scope = learnerScope({ allow: part.allow, logBase: context.logBase, words });
  const mode: InputMode =
    part.options.input === 'numeral' || part.options.input === 'value' ? part.options.input : 'expression';
  const decimalComma = context.decimalComma ?? false;
  const inText = part.options.in?.trim();
  const unitsText = part.units?.trim();
  if (inText && unitsText) {
    throw answerError(
      part,
      'in',
      'is set with :units:, and they say opposite things: :in: is the unit the question names, so the number alone is enough; :units: asks the learner to give the unit',
      'keep one of them',
    );
  }

  let record: UnitOption | undefined;
  const unitGiven = !!inText;
  try {
    if (inText) {
      record = readUnitOption(inText);
      if (!record.unit) {
        throw answerError(
          part,
          'in',
          `"${inText}" is a kind of quantity, not a unit, so a number alone cannot be read in it`,
          `name the unit the question asks in, such as ${record.example}`,
        );
      }
    } else if (unitsText) record = readUnitOption(unitsText);
  } catch (e) {
    if (!(e instanceof OptionProblem)) throw e;
    if (inText)
      throw answerError(
        part,
        'in',
        e.message.replace(' or a dimension name', ''),
        'name the unit the question asks in, such as m/s or cm',
      );
    throw answerError(part, 'units', e.message, e.fix);
  }
  const recordOption = inText ? 'in' : 'units';
  const author = DEFAULT_WORDS;
  const env = makeEnv({ vars: context.scope ?? new Map(), logBase: context.logBase });

  const evaluateAuthor = (text: string, option: string): Value => {
    const value = forOption(part, option, () => evaluateText(env, text));
    if (!isFiniteValue(value)) throw answerError(part, option, 'is too large to be a number', 'check the expression');
    return value;
  };
  const expectValue = evaluateAuthor(part.expect, 'expect');
  let unit: Unit | undefined;
  if (expectValue.kind === 'quantity') {
    if (record && !record.dimension.every((d, i) => Math.abs(d - expectValue.unit.dimension[i]) < 1e-9)) {
      throw answerError(
        part,
        'expect',
        `is ${describeUnit(expectValue.unit, author)}, but ${recordOption} asks for ${describeRequirement(record, author)}`,
        `make expect and ${recordOption} agree`,
      );
    }
    unit = record?.unit ?? expectValue.unit;
  } else if (expectValue.kind === 'number') {
    if (record && !record.unit) {
      throw answerError(
        part,
        'expect',
        `has no units, but units asks for ${describeRequirement(record, author)}`,
        `give expect a unit, such as ${record.example}, or set units to a unit`,
      );
    }
    unit = record?.unit;
  } else {
    const wrong = wrongKind('number', part.answerType, expectValue, part.expect);
    throw answerError(part, 'expect', wrong.message, wrong.fix);
  }
  if (!record && unit) record = readUnitOption(unit.toString());
  const rules: UnitRules = { unit, record, unitGiven };

  const authorNumber = (value: Value, option: string): number => {
    if (value.kind === 'number' && unit) return value.value;
    const converted = toAnswerUnit(value, rules, author);
    if ('problem' in converted) {
      const kind =
        value.kind === 'quantity'
          ? describeUnit(value.unit, author)
          : value.kind === 'number'
            ? 'a plain number'
            : `a ${value.kind}`;
      throw answerError(
        part,
        option,
        `is ${kind}, but this answer is ${unit ? describeUnit(unit, author) : 'a plain number'}`,
        'make it the same kind of value as expect',
      );
    }
    return converted.value;
  };
  const expected = authorNumber(expectValue, 'expect');
  let tolerance: Tolerance;
  try {
    tolerance = readTolerance(part.tolerance, { unit, bareAllowed: !unit || !!record?.unit });
  } catch (e) {
    if (e instanceof OptionProblem) throw answerError(part, 'tolerance', e.message, e.fix);
    throw e;
  }
  const mistakeValues = part.mistakes.map((m) => ({
    code: m.code,
    value: authorNumber(evaluateAuthor(m.value, `mistakes: ${m.code}`), `mistakes: ${m.code}`),
  }));
  const amount = allowedError(tolerance, expected, unit);
  const withUnit = !!unit && !unitGiven;

  const modeProblem = (text: string): Problem | undefined => {
    if (mode === 'expression') return undefined;
    let node: Node | undefined;
    try {
      node = parseExpression(text, scope.form.parseOptions());
    } catch {
      node = undefined;
    }
    const plain =
      mode === 'numeral'
        ? withUnit
          ? 'answer.numeral.withUnit'
          : 'answer.numeral.plain'
        : withUnit
          ? 'answer.value.withUnit'
          : 'answer.value.plain';
    if (!node) {
      if (mode !== 'numeral') return undefined;
      const groups = BLANK_GROUPS.exec(text);
      if (groups) {
        const negative = groups[1] === '-' || groups[1] === '−';
        return {
          code: 'syntax',
          message: say('answer.numeral.digitGroups', {
            digits: `${negative ? '-' : ''}${groups[2].replaceAll(' ', '')}`,
          }),
        };
      }
      if (CALCULATION.test(text.replace(/^[+\-−]/, '')) || FUNCTION_WORD.test(text))
        return { code: 'syntax', message: say(plain) };
      return undefined;
    }
    const fits = mode === 'numeral' ? isLoneNumeral(node) : isValueText(node);
    return fits ? undefined : { code: 'syntax', message: say(plain) };
  };

  const read = (input: AnswerInput): ReadResult<number> => {
    if (typeof input !== 'string') return problem('syntax', say('answer.notAValue'));
    const commas = readCommas(input.trim(), decimalComma, words);
    if ('problem' in commas) return commas;
    const text = commas.text;
    const modeIssue = modeProblem(text);
    if (modeIssue) return { problem: modeIssue };
    const learner = readLearner(text, scope);
    if ('problem' in learner) return learner;
    const converted = toAnswerUnit(learner.value.value, rules, words);
    if ('problem' in converted) return converted;
    const written = learner.value.value;
    if (!unit && written.kind === 'quantity' && written.unit.isPlainAngle && written.unit.scale !== 1) {
      if (
        !withinTolerance(tolerance, converted.value, expected) &&
        withinTolerance(tolerance, written.value, expected)
      ) {
        return problem('wrong-units', say('answer.angleNotWanted', { given: valueText(written) }));
      }
    }
    return { value: converted.value };
  };

  const precisionMessage = (): string => {
    if (tolerance.kind === 'relative' && (!unit || unit.offset === 0))
      return say('answer.precisionDigits', { n: digitsFor(tolerance.fraction) });
    return say('answer.precisionWithin', {
      amount: unit ? `${numberText(amount)} ${unitText(unit)}` : numberText(amount),
    });
  };

  let checker: WorkingChecker<number> | undefined;
  const judge = (x: number): Judgement => {
    if (Math.abs(x - expected) <= amount) return { status: 'pass' };
    const declared = checker?.firstMistake((m) => Math.abs(x - m) <= allowedError(tolerance, m, unit));
    if (declared !== undefined) return { status: 'fail', code: declared };
    if (Math.abs(expected) > amount) {
      if (Math.abs(x + expected) <= amount) return { status: 'fail', code: 'sign', message: say('answer.sign.number') };
      for (let k = 1; k <= 9; k++) {
        for (const p of [k, -k]) {
          if (Math.abs(x / 10 ** p - expected) <= amount)
            return { status: 'fail', code: 'magnitude', message: say('answer.magnitude') };
        }
      }
    }
    if (10 * amount < Math.abs(expected) && Math.abs(x - expected) <= 10 * amount)
      return { status: 'fail', code: 'precision', message: precisionMessage() };
    return { status: 'fail', code: 'wrong-value', message: say('answer.wrongValue.number') };
  };

  const json = (x: number): unknown => (unit ? { value: x, unit: unitText(unit) } : x);
  const expectedText = (): string => (unit ? `${numberText(expected)} ${unitText(unit)}` : numberText(expected));

  /** The value of a calculation typed as a prediction, shown while it is typed. */
  const calculated = (text: string): Calculated | undefined => {
    const commas = readCommas(text.trim(), decimalComma, words);
    if ('problem' in commas || commas.text === '' || modeProblem(commas.text)) return undefined;
    const learner = readLearner(commas.text, scope);
    if ('problem' in learner || !isCalculation(learner.value.node)) return undefined;
    const value = learner.value.value;
    if (value.kind !== 'number' && value.kind !== 'quantity') return undefined;
    const converted = toAnswerUnit(value, rules, words);
    const shown = displayNumber(value.value);
    const shownValue = Number(`${shown.mantissa}e${shown.exponent}`);
    const exact = Math.abs(shownValue - value.value) <= 1e-9 * Math.abs(value.value);
    return {
      text: valueText(value),
      tex: valueTex(value),
      ...('value' in converted ? { number: converted.value } : {}),
      exact,
    };
  };

  checker = workingChecker<number>(part, context, {
    expectedValue: expected,
    mistakeValues,
    read,
    judge,
    observe: json,
    expectedJson: () => json(expected),
    expectedText,
    expectedInput: expectedText,
    numeralOnly: () => mode === 'numeral',
    probeProblems: () => {
      if (!zeroTrap(tolerance, expected, unit)) return [];
      const fix = unit
        ? `set :units: to a unit in which the value is near 1 (e.g. zJ, nm), or set an absolute tolerance such as "${numberText(Math.abs(expected) / 1000)} ${unitText(unit)}"`
        : 'if it should be 0, round it (e.g. round(..., 9)) or exclude the variant with where; if it is a small quantity, set an absolute tolerance';
      return [
        {
          kind: 'tiny-expect',
          message: `expect: is ${expectedText()}, which is below the tolerance floor 1e-9 but not 0, so the relative tolerance cannot tell it from 0. Fix: ${fix}`,
        },
      ];
    },
    preview: (text): Preview | undefined => {
      const commas = readCommas(text.trim(), decimalComma, words);
      if ('problem' in commas) return { notes: [], problem: commas.problem };
      if (!commas.text) return { notes: [] };
      const modeIssue = modeProblem(commas.text);
      if (modeIssue) return { notes: [], problem: modeIssue };
      return learnerPreview(commas.text, scope);
    },
  });
  return Object.freeze({ ...checker, calculated });
}
