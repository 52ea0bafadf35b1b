// The fraction answer: a typed fraction, mixed number, whole number or
// decimal whose exact value and written form both count; the typed text is
// read as written, never evaluated.
import { check, evaluate, kindWord, makeEnv, parseExpression, type Node, type Value } from '../expr';
import {
  exactValue,
  fractionOf,
  fractionText,
  fractionsEqual,
  reducedFraction,
  type Fraction,
} from '../math/fractions';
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

/** How a fraction was written. */
export type Written = 'whole' | 'fraction' | 'mixed' | 'decimal';

/** A fraction as a learner wrote it: its exact value, its form, and the numbers as written. */
export interface ReadFraction {
  readonly value: Fraction;
  readonly written: Written;
  /** The numerator as written (the fraction part's, for a mixed number). */
  readonly num: number;
  /** The denominator as written (the fraction part's, for a mixed number). */
  readonly den: number;
  readonly text: string;
}

/** The forms an author may ask for. */
type FormWord = 'lowest' | 'mixed' | 'improper';
const FORM_WORDS: readonly string[] = ['lowest', 'mixed', 'improper', 'any'];

/** The longest tidied text read. */
const MAX_TEXT = 48;
/** The most digits of one number. */
const MAX_DIGITS = 12;

const VULGAR: Readonly<Record<string, string>> = Object.freeze({
  '½': '1/2',
  '⅓': '1/3',
  '⅔': '2/3',
  '¼': '1/4',
  '¾': '3/4',
  '⅕': '1/5',
  '⅖': '2/5',
  '⅗': '3/5',
  '⅘': '4/5',
  '⅙': '1/6',
  '⅚': '5/6',
  '⅐': '1/7',
  '⅛': '1/8',
  '⅜': '3/8',
  '⅝': '5/8',
  '⅞': '7/8',
  '⅑': '1/9',
  '⅒': '1/10',
});
const VULGAR_CHARS = new RegExp(`(\\d?)([${Object.keys(VULGAR).join('')}])`, 'gu');

/** A typed fraction made regular: one minus, one slash, vulgar fraction characters spelled out, single blanks. */
export function tidyFractionText(text: string): string {
  return text
    .normalize('NFC')
    .replace(/[−–]/g, '-')
    .replace(/[⁄∕÷]/g, '/')
    .trim()
    .replace(VULGAR_CHARS, (_, digit: string, ch: string) => `${digit}${digit ? ' ' : ''}${VULGAR[ch]}`)
    .replace(/\s+/gu, ' ');
}

const SIGN = '([+-])? ?';
const WHOLE = new RegExp(`^${SIGN}(\\d+)$`);
const SIMPLE = new RegExp(`^${SIGN}(\\d+) ?/ ?(\\d+)$`);
const MIXED = new RegExp(`^${SIGN}(\\d+) (\\d+) ?/ ?(\\d+)$`);
const DECIMAL = new RegExp(`^${SIGN}(\\d*)\\.(\\d*)$`);
const PLUS_MIXED = /^[+-]? ?\d+ ?\+ ?\d+ ?\/ ?\d+$/;
const DECIMAL_COMMA = /^[+-]? ?\d+,\d+$/;
const CALCULATION = /[\p{L}*×·⋅^()[\]{}√²³!]|\/.*\/|\d ?[+-]/u;
const SIGNS_ONLY = /^[\d+\- /]+$/;
const SIGN_AFTER_DIGIT = /\d ?[+-]/;

const significant = (digits: string): number => digits.replace(/^0+/, '').length;

/** Reads a typed fraction without evaluating it; the problem names what is wrong with the writing. */
export function readFractionText(
  raw: string,
  numeral: boolean,
): { readonly value: ReadFraction } | { readonly problem: string } {
  const text = tidyFractionText(raw);
  if ([...text].length > MAX_TEXT) return { problem: 'answer.fraction.tooLarge' };
  const tooLarge = (...digits: string[]) => digits.some((d) => significant(d) > MAX_DIGITS);
  const negative = (sign: string | undefined) => sign === '-';
  let m = WHOLE.exec(text);
  if (m) {
    if (tooLarge(m[2])) return { problem: 'answer.fraction.tooLarge' };
    const n = Number(m[2]) * (negative(m[1]) ? -1 : 1);
    const value = reducedFraction(n, 1);
    if (!value) return { problem: 'answer.fraction.tooLarge' };
    return { value: { value, written: 'whole', num: Math.abs(n), den: 1, text: String(value.num) } };
  }
  m = SIMPLE.exec(text);
  if (m) {
    if (tooLarge(m[2], m[3])) return { problem: 'answer.fraction.tooLarge' };
    const num = Number(m[2]);
    const den = Number(m[3]);
    if (den === 0) return { problem: 'answer.fraction.zeroDenominator' };
    const sign = negative(m[1]) && num !== 0 ? '-' : '';
    const value = reducedFraction(negative(m[1]) ? -num : num, den);
    if (!value) return { problem: 'answer.fraction.tooLarge' };
    return { value: { value, written: 'fraction', num, den, text: `${sign}${m[2]}/${m[3]}` } };
  }
  m = MIXED.exec(text);
  if (m) {
    if (tooLarge(m[2], m[3], m[4])) return { problem: 'answer.fraction.tooLarge' };
    const whole = Number(m[2]);
    const num = Number(m[3]);
    const den = Number(m[4]);
    if (den === 0) return { problem: 'answer.fraction.zeroDenominator' };
    if (num === 0) return { problem: 'answer.fraction.mixedPartZero' };
    if (num >= den) return { problem: 'answer.fraction.mixedPartTooBig' };
    const top = whole * den + num;
    if (!Number.isSafeInteger(top)) return { problem: 'answer.fraction.tooLarge' };
    const value = reducedFraction(negative(m[1]) ? -top : top, den);
    if (!value) return { problem: 'answer.fraction.tooLarge' };
    const sign = negative(m[1]) ? '-' : '';
    if (whole === 0) return { value: { value, written: 'fraction', num, den, text: `${sign}${m[3]}/${m[4]}` } };
    return { value: { value, written: 'mixed', num, den, text: `${sign}${m[2]} ${m[3]}/${m[4]}` } };
  }
  m = DECIMAL.exec(text);
  if (m && (m[2] !== '' || m[3] !== '')) {
    if (significant(m[2] + m[3]) > MAX_DIGITS) return { problem: 'answer.fraction.tooLarge' };
    const scale = 10 ** m[3].length;
    const digits = Number(`${m[2]}${m[3]}` || '0');
    const value = reducedFraction(negative(m[1]) ? -digits : digits, scale);
    if (!value) return { problem: 'answer.fraction.tooLarge' };
    return { value: { value, written: 'decimal', num: value.num, den: value.den, text: text.replace(/ /g, '') } };
  }
  if (PLUS_MIXED.test(text)) return { problem: 'answer.fraction.plusMixed' };
  if (DECIMAL_COMMA.test(text)) return { problem: 'answer.fraction.decimalComma' };
  if (numeral && CALCULATION.test(text)) return { problem: 'answer.fraction.calculation' };
  if (SIGNS_ONLY.test(text) && SIGN_AFTER_DIGIT.test(text)) return { problem: 'answer.fraction.signInside' };
  return { problem: 'answer.fraction.syntax' };
}

const gcd = (a: number, b: number): number => (b === 0 ? Math.abs(a) : gcd(b, a % b));

/** The terms of a sum, flattened except where a sum is parenthesized. */
function sumTerms(node: Node): Node[] {
  if (node.type === 'binary' && node.op === '+' && !node.paren)
    return [...sumTerms(node.left), ...sumTerms(node.right)];
  return [node];
}

/** The answer a learner gets by adding (or subtracting) numerators and denominators, when expect is written so. */
function acrossMistake(
  node: Node,
  vars: ReadonlyMap<string, Value>,
): { readonly code: 'added-across' | 'subtracted-across'; readonly value: Fraction } | undefined {
  const whole = (n: Node): number | undefined => {
    const f = exactValue(n, vars);
    return f && f.den === 1 && Number.isSafeInteger(f.num) ? f.num : undefined;
  };
  const quotient = (n: Node): { num: number; den: number } | undefined => {
    if (n.type !== 'binary' || n.op !== '/') return undefined;
    const num = whole(n.left);
    const den = whole(n.right);
    return num === undefined || den === undefined ? undefined : { num, den };
  };
  if (node.type === 'binary' && node.op === '-') {
    const a = quotient(node.left);
    const b = quotient(node.right);
    if (!a || !b) return undefined;
    const value = reducedFraction(a.num - b.num, a.den - b.den);
    return value && { code: 'subtracted-across', value };
  }
  const terms = sumTerms(node);
  if (terms.length < 2) return undefined;
  const quotients = terms.map(quotient);
  if (quotients.some((q) => !q)) return undefined;
  const total = (pick: (q: { num: number; den: number }) => number) => quotients.reduce((s, q) => s + pick(q!), 0);
  const value = reducedFraction(
    total((q) => q.num),
    total((q) => q.den),
  );
  return value && { code: 'added-across', value };
}

/** The checker of a fraction answer for one part in one variant; throws an author error for a mistake in the part. */
export function fractionChecker(part: AnswerPart, context: CheckerContext): WorkingChecker<ReadFraction> {
  const { words } = context;
  const say = (key: string, params?: Record<string, string>) => answerText(words, { key, params });
  for (const option of ['tolerance', 'units'] as const) {
    if (part[option] !== undefined)
      throw answerError(part, option, 'does not apply to fraction answers: fractions are compared exactly');
  }
  const form = new Set<FormWord>();
  for (const raw of (part.options.form ?? '').split(',')) {
    const word = raw.trim();
    if (word === '') continue;
    if (!FORM_WORDS.includes(word)) {
      throw answerError(
        part,
        'form',
        `"${word}" is not lowest, mixed, improper or any`,
        'write e.g. ":form: lowest" or ":form: mixed, lowest"',
      );
    }
    if (word !== 'any') form.add(word as FormWord);
  }
  if (form.has('mixed') && form.has('improper'))
    throw answerError(part, 'form', 'asks for both mixed and improper, which exclude each other', 'keep one of them');
  const numeral = part.options.input === 'numeral';

  const vars = context.scope ?? new Map<string, Value>();
  const env = makeEnv({ vars, logBase: context.logBase });
  const authorFraction = (text: string, option: string): { node: Node; value: Fraction } => {
    const { node, value } = forOption(part, option, () => {
      const tree = parseExpression(text, { mode: 'author', names: env.names });
      check(tree, env);
      return { node: tree, value: evaluate(tree, env) };
    });
    if (value.kind === 'quantity')
      throw answerError(
        part,
        option,
        'is a quantity with units, not a number',
        'write a fraction such as 3/4, or an expression whose value is one',
      );
    if (value.kind !== 'number')
      throw answerError(
        part,
        option,
        `is ${kindWord(value)}, not a number`,
        'write a fraction such as 3/4, or an expression whose value is one',
      );
    const x = value.value;
    const exact = exactValue(node, vars);
    const agrees = exact && Math.abs(exact.num / exact.den - x) <= 1e-9 * Math.max(1, Math.abs(x));
    const fraction = agrees ? exact : fractionOf(x, 10000);
    if (!fraction) {
      throw answerError(
        part,
        option,
        `is ${x}, which cannot be read back as a fraction: through pi, a function other than abs, min and max, or a var that holds a fraction, a value is read back only with a denominator up to 10000`,
        'write it as a ratio of whole numbers, such as 3/4 or a/b with whole-number vars: + - * / and whole powers of those are exact at any size',
        { variantDependent: true },
      );
    }
    return { node, value: fraction };
  };
  const expectRead = authorFraction(part.expect, 'expect');
  const expected = expectRead.value;
  const mistakes = part.mistakes.map((m) => ({
    code: m.code,
    value: authorFraction(m.value, `mistakes: ${m.code}`).value,
  }));
  const across = acrossMistake(expectRead.node, vars);
  const acrossKept = across && !fractionsEqual(across.value, expected) ? across : undefined;
  const mixedForm = form.has('mixed');
  /** An author's fraction as it would be written for this answer: mixed when the form asks for it. */
  const asRead = (value: Fraction): ReadFraction => {
    const written: Written =
      value.den === 1 ? 'whole' : mixedForm && Math.abs(value.num) > value.den ? 'mixed' : 'fraction';
    const num = written === 'mixed' ? Math.abs(value.num) % value.den : Math.abs(value.num);
    return { value, written, num, den: value.den, text: fractionText(value, written === 'mixed') };
  };
  const expectedRead = asRead(expected);

  const read = (input: AnswerInput): ReadResult<ReadFraction> => {
    if (typeof input !== 'string') return { problem: { code: 'syntax', message: say('answer.fraction.needText') } };
    const result = readFractionText(input, numeral);
    return 'problem' in result ? { problem: { code: 'syntax', message: say(result.problem) } } : result;
  };

  const formProblem = (given: ReadFraction): Judgement | undefined => {
    if (given.written === 'decimal')
      return { status: 'fail', code: 'wrong-form', message: say('answer.fraction.decimal') };
    if (mixedForm && given.written === 'fraction' && Math.abs(given.value.num) >= given.value.den) {
      const key = given.value.den === 1 ? 'answer.fraction.notMixedWhole' : 'answer.fraction.notMixed';
      return { status: 'fail', code: 'not-mixed', message: say(key) };
    }
    if (form.has('improper') && given.written === 'mixed')
      return { status: 'fail', code: 'not-improper', message: say('answer.fraction.notImproper') };
    if (form.has('lowest') && given.written !== 'whole' && gcd(given.num, given.den) !== 1)
      return { status: 'fail', code: 'not-lowest-terms', message: say('answer.fraction.notLowest') };
    return undefined;
  };

  let checker: WorkingChecker<ReadFraction> | undefined;
  const judge = (given: ReadFraction): Judgement => {
    const f = given.value;
    if (fractionsEqual(f, expected)) return formProblem(given) ?? { status: 'pass' };
    const declared = checker?.firstMistake((m) => fractionsEqual(f, m.value));
    if (declared !== undefined) return { status: 'fail', code: declared };
    if (expected.num !== 0) {
      if (fractionsEqual(f, { num: -expected.num, den: expected.den }))
        return { status: 'fail', code: 'sign', message: say('answer.fraction.sign') };
      const flipped = reducedFraction(expected.den, expected.num);
      if (Math.abs(expected.num) !== expected.den && flipped && fractionsEqual(f, flipped))
        return { status: 'fail', code: 'reciprocal', message: say('answer.fraction.reciprocal') };
    }
    if (acrossKept && fractionsEqual(f, acrossKept.value)) {
      const key =
        acrossKept.code === 'added-across' ? 'answer.fraction.addedAcross' : 'answer.fraction.subtractedAcross';
      return { status: 'fail', code: acrossKept.code, message: say(key) };
    }
    return { status: 'fail', code: 'wrong-value', message: say('answer.fraction.wrongValue') };
  };

  const preview = (text: string): Preview => {
    if (text.trim() === '') return { notes: [] };
    const result = readFractionText(text, numeral);
    if ('problem' in result) return { notes: [], problem: { code: 'syntax', message: say(result.problem) } };
    const r = result.value;
    const span = { start: 0, end: text.length };
    const sign = r.value.num < 0 ? '-' : '';
    switch (r.written) {
      case 'decimal':
        return { tex: r.text, notes: [{ message: say('answer.fraction.readsDecimal'), span }] };
      case 'whole':
        return { tex: r.text, notes: [] };
      case 'mixed': {
        const whole = `${sign}${Math.floor(Math.abs(r.value.num) / r.value.den)}`;
        return {
          tex: `${whole}\\dfrac{${r.num}}{${r.den}}`,
          notes: [{ message: say('answer.fraction.readsMixed', { whole, part: `${r.num}/${r.den}` }), span }],
        };
      }
      case 'fraction':
        return {
          tex: `${sign}\\dfrac{${r.num}}{${r.den}}`,
          notes: r.num > r.den ? [{ message: say('answer.fraction.readsImproper'), span }] : [],
        };
    }
  };

  const expectedText = (): string => expectedRead.text;
  checker = workingChecker<ReadFraction>(part, context, {
    expectedValue: expectedRead,
    mistakeValues: mistakes.map((m) => ({ code: m.code, value: asRead(m.value) })),
    layout: Object.freeze({
      kind: 'fraction',
      mixed: mixedForm ? 'required' : form.has('improper') ? 'refused' : 'allowed',
    }),
    read,
    judge,
    observe: (given) => given.text,
    expectedJson: () => ({ num: expected.num, den: expected.den }),
    expectedText,
    expectedInput: expectedText,
    numeralOnly: () => numeral,
    collisionReason: () => ({
      why: "has the same value as expect (fractions compare by value; :form: checks only the learner's writing)",
      fix: 'remove the mistake, or correct it or :expect:',
    }),
    preview,
  });
  return checker;
}
