// The text answer: a typed text that must match one of the accepted texts once
// blanks are normalized, by default ignoring letter case and, for numerals,
// leading zeros; an alphabet may limit the characters.
import type { Words } from '../../i18n';
import { ExprError, evaluateText, makeEnv, type Value } from '../expr';
import { readAlphabet, quotedText, startsQuoted } from '../package/model';
import { answerText } from './answer-words';
import { answerError, toAuthorError } from './author-error';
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
import { wrongKind } from './wrong-kind';

/** How blanks in a text are treated before comparing. */
type Normalize = 'spaces' | 'all' | 'none';

/** The longest text a learner may give. */
const MAX_LENGTH = 1000;
/** The code points an alphabet is surveyed over to tell digits-only and numeral alphabets. */
const SURVEYED = 592;
const QUOTE_CHARS = ['"', "'"];
const WORDLIKE = /^[\p{L}\p{N}_][\p{L}\p{N}_\s!?.,:;-]*$/u;
const BLANK = /\s/u;

/** A text normalized: NFC, then blanks by the rule. */
export function normalizeText(text: string, rule: Normalize): string {
  const t = text.normalize('NFC');
  if (rule === 'all') return t.replace(/\s+/gu, '');
  if (rule === 'spaces') return t.trim().replace(/\s+/gu, ' ');
  return t.trim();
}

/** The alternatives of an expect, split on "|" outside quotes (a backslash escapes the next character inside quotes). */
export function splitAlternatives(text: string): string[] {
  const out: string[] = [];
  let quote: string | undefined;
  let current = '';
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quote) {
      current += c;
      if (c === '\\' && i + 1 < text.length) current += text[++i];
      else if (c === quote) quote = undefined;
    } else if (c === '|') {
      out.push(current.trim());
      current = '';
    } else {
      if (QUOTE_CHARS.includes(c)) quote = c;
      current += c;
    }
  }
  out.push(current.trim());
  return out;
}

/** The words of an alphabet for a learner: a named set, or its ranges and characters as a list. */
export function alphabetWording(chars: string, caseSensitive: boolean, words: Words): string {
  const say = (key: string, params?: Record<string, string>) => answerText(words, { key, params });
  const whole = !caseSensitive && (chars === 'A-Z' || chars === 'a-z') ? 'A-Za-z' : chars;
  const named: Readonly<Record<string, string>> = {
    '01': 'alphabet.binary',
    '0-9': 'alphabet.digits',
    '0-9A-Fa-f': 'alphabet.hex',
    'A-Za-z': 'alphabet.letters',
    'A-Z': 'alphabet.upper',
    'a-z': 'alphabet.lower',
    'A-Za-z0-9': 'alphabet.alnum',
  };
  if (Object.hasOwn(named, whole)) return say(named[whole]);
  const ranges: Readonly<Record<string, string>> = {
    '0-9': 'alphabet.digitsRange',
    'A-Z': 'alphabet.lettersRange',
    'a-z': 'alphabet.smallLettersRange',
  };
  const cps = [...chars];
  const pieces: string[] = [];
  for (let i = 0; i < cps.length; i++) {
    if (cps[i + 1] === '-' && i + 2 < cps.length) {
      const range = `${cps[i]}-${cps[i + 2]}`;
      pieces.push(
        Object.hasOwn(ranges, range) ? say(ranges[range]) : say('alphabet.range', { from: cps[i], to: cps[i + 2] }),
      );
      i += 2;
    } else pieces.push(cps[i] === ' ' ? say('alphabet.space') : cps[i]);
  }
  return words.list(pieces);
}

/** The characters allowed in a text answer, case-insensitively unless case counts. */
interface CharacterRule {
  readonly chars: string;
  readonly allows: (ch: string) => boolean;
  readonly numeric: boolean;
  readonly numeral: boolean;
}

function characterRule(part: AnswerPart, text: string, caseSensitive: boolean): CharacterRule {
  const read = readAlphabet(text);
  if (!read.ok) throw answerError(part, 'alphabet', read.message, read.fix);
  const allows = caseSensitive
    ? read.has
    : (ch: string) => read.has(ch) || read.has(ch.toLowerCase()) || read.has(ch.toUpperCase());
  const surveyed = Array.from({ length: SURVEYED }, (_, cp) => String.fromCodePoint(cp)).filter(allows);
  return {
    chars: read.chars,
    allows,
    numeric: surveyed.some((ch) => /\d/.test(ch)) && surveyed.every((ch) => /\d/.test(ch) || BLANK.test(ch)),
    numeral: allows('0') && surveyed.every((ch) => /[0-9A-Fa-f]/.test(ch)),
  };
}

/** The layout of a text answer: what the input field needs to know. */
export interface TextLayout {
  readonly kind: 'text';
  readonly alphabet?: string;
  readonly caseSensitive: boolean;
  readonly numeric: boolean;
}

const stripZeros = (text: string): string => text.replace(/^0+(?=[0-9A-Za-z])/, '');
const withoutBlanks = (text: string): string => text.replace(/\s+/gu, '');

/** The checker of a text answer for one part in one variant; throws an author error for a mistake in the part. */
export function textChecker(part: AnswerPart, context: CheckerContext): WorkingChecker<string> {
  const { words } = context;
  const say = (key: string, params?: Record<string, string | number>) => answerText(words, { key, params });
  for (const option of ['tolerance', 'units'] as const) {
    if (part[option] !== undefined)
      throw answerError(part, option, 'does not apply to text answers: a text matches exactly, after normalizing');
  }
  const options = part.options;
  const caseText = options.case?.trim();
  if (caseText !== undefined && caseText !== 'insensitive' && caseText !== 'sensitive') {
    throw answerError(
      part,
      'case',
      `"${options.case}" is not insensitive or sensitive`,
      'write ":case: sensitive", or leave it out to ignore case',
    );
  }
  const caseSensitive = caseText === 'sensitive';
  const normalizeOption = options.normalize?.trim();
  if (normalizeOption !== undefined && !['spaces', 'all', 'none'].includes(normalizeOption)) {
    throw answerError(
      part,
      'normalize',
      `"${options.normalize}" is not spaces, all or none`,
      'write ":normalize: all" to ignore every space, or leave it out',
    );
  }
  const normalize = (normalizeOption ?? 'spaces') as Normalize;
  const rule = options.alphabet !== undefined ? characterRule(part, options.alphabet, caseSensitive) : undefined;
  const zerosText = options['leading-zeros']?.trim();
  if (zerosText !== undefined) {
    if (zerosText !== 'ignore' && zerosText !== 'keep') {
      throw answerError(
        part,
        'leading-zeros',
        `"${options['leading-zeros']}" is not ignore or keep`,
        'write ":leading-zeros: keep" to make leading zeros count, or leave it out to ignore them',
      );
    }
    if (!rule?.numeral) {
      throw answerError(
        part,
        'leading-zeros',
        'applies only to numerals: an :alphabet: of digits, such as binary, digits or hex',
        'set :alphabet: (e.g. ":alphabet: binary"), or remove ":leading-zeros:"',
      );
    }
  }
  const leadingZeros: 'ignore' | 'keep' | undefined = rule?.numeral
    ? zerosText === 'keep'
      ? 'keep'
      : 'ignore'
    : undefined;

  // The author's texts.
  const vars = context.scope ?? new Map<string, Value>();
  const env = makeEnv({ vars, logBase: context.logBase });
  /** An author's text as written and normalized. */
  const authorText = (raw: string, option: string): { written: string; normal: string } => {
    const t = raw.trim();
    const quoted = quotedText(t);
    let text: string;
    if (quoted !== undefined) text = quoted;
    else if (startsQuoted(t)) {
      throw answerError(
        part,
        option,
        `${t} is not a closed quoted text`,
        'write it in double quotes, with \\" for a quote inside it, e.g. "HELLO"',
      );
    } else {
      let value: Value;
      try {
        value = evaluateText(env, t);
      } catch (e) {
        if (e instanceof ExprError && (e.code === 'unknown-variable' || e.code === 'syntax') && WORDLIKE.test(t)) {
          throw answerError(
            part,
            option,
            `${t} has no quotes, so it is read as an expression, and ${e.message}`,
            `a text is written in quotes: write "${t}"${vars.size > 0 ? ", or correct the var's name" : ''}`,
          );
        }
        throw toAuthorError(part, e, option);
      }
      if (value.kind !== 'string') {
        const wrong = wrongKind('text', part.answerType, value, t);
        throw answerError(part, option, wrong.message, wrong.fix);
      }
      text = value.value;
    }
    const normal = normalizeText(text, normalize);
    if (normal === '')
      throw answerError(part, option, 'is an empty text', 'give the text the learner must type', {
        variantDependent: true,
      });
    if (rule) {
      const outside = [...new Set([...normal].filter((ch) => !BLANK.test(ch) && !rule.allows(ch)))];
      if (outside.length > 0) {
        throw answerError(
          part,
          option,
          `uses ${outside.map((ch) => `"${ch}"`).join(', ')}, which :alphabet: does not allow`,
          'widen :alphabet:, or change the text',
          { variantDependent: true },
        );
      }
    }
    return { written: text, normal };
  };
  const alternatives = splitAlternatives(part.expect);
  if (alternatives.length > 1 && alternatives.some((a) => a === '')) {
    throw answerError(
      part,
      'expect',
      'has an empty alternative next to "|"',
      'write each accepted text in quotes, joined by "|", e.g. "10011" | "00010011"',
    );
  }
  const accepted = alternatives.map((a) => authorText(a, 'expect').normal);
  const mistakeTexts = part.mistakes.map((m) => ({ code: m.code, ...authorText(m.value, `mistakes: ${m.code}`) }));
  const mistakes = mistakeTexts.map((m) => ({ code: m.code, value: m.normal }));

  const folded = (t: string): string => (caseSensitive ? t : t.toLowerCase());
  const same = (a: string, b: string): boolean => folded(a) === folded(b);
  const sameIgnoringZeros = (a: string, b: string): boolean => same(stripZeros(a), stripZeros(b));
  const matches = (given: string, target: string): boolean =>
    same(given, target) || (leadingZeros === 'ignore' && sameIgnoringZeros(given, target));

  const problem = (key: string, params?: Record<string, string | number>): { problem: Problem } => ({
    problem: { code: 'syntax', message: say(key, params) },
  });
  const read = (input: AnswerInput): ReadResult<string> => {
    if (typeof input !== 'string') return problem('answer.text.needText');
    if ([...input].length > MAX_LENGTH) return problem('answer.text.tooLong');
    const t = input.trim();
    const quote = [...t][0];
    if (
      t.length >= 2 &&
      QUOTE_CHARS.includes(quote) &&
      t.endsWith(quote) &&
      !accepted.every((a) => a.startsWith(quote))
    )
      return problem('answer.text.quoted');
    if (rule) {
      const outside = [...new Set([...t].filter((ch) => !BLANK.test(ch) && !rule.allows(ch)))].slice(0, 3);
      if (outside.length > 0) {
        const chars = outside.map((ch) => say('answer.text.char', { char: ch })).join(', ');
        return problem('answer.text.outside', { chars, alphabet: alphabetWording(rule.chars, caseSensitive, words) });
      }
    }
    return { value: normalizeText(input, normalize) };
  };

  let checker: WorkingChecker<string> | undefined;
  const judge = (given: string): Judgement => {
    if (accepted.some((a) => matches(given, a))) return { status: 'pass' };
    const declared = checker?.firstMistake((m) => same(given, m));
    if (declared !== undefined) return { status: 'fail', code: declared };
    const lower = given.toLowerCase();
    if (caseSensitive && accepted.some((a) => a.toLowerCase() === lower))
      return { status: 'fail', code: 'wrong-case', message: say('answer.text.wrongCase') };
    if (normalize !== 'all' && accepted.some((a) => same(withoutBlanks(given), withoutBlanks(a))))
      return { status: 'fail', code: 'spacing', message: say('answer.text.spacing') };
    if (leadingZeros === 'keep') {
      const target = accepted.find((a) => sameIgnoringZeros(given, a));
      if (target !== undefined) {
        return given.length > target.length
          ? { status: 'fail', code: 'leading-zeros', message: say('answer.text.extraZeros') }
          : { status: 'fail', code: 'leading-zeros', message: say('answer.text.missingZeros', { n: target.length }) };
      }
    }
    return { status: 'fail', code: 'wrong-value', message: say('answer.text.wrongValue') };
  };

  // A passing mistake is explained by its text as written, so that spacing the
  // normalization took away can be named.
  const collisionReason = (value: string) => {
    const written = (mistakeTexts.find((m) => m.normal === value)?.written ?? value).normalize('NFC');
    if (accepted.includes(written))
      return {
        why: 'is one of the texts :expect: accepts',
        fix: 'remove the mistake, or take that text out of :expect:',
      };
    if (!caseSensitive && accepted.some((a) => a.toLowerCase() === written.toLowerCase()))
      return {
        why: 'is the same text once case is ignored (:case: insensitive is the default)',
        fix: 'set ":case: sensitive" if case matters here, or remove the mistake',
      };
    if (leadingZeros === 'ignore' && accepted.some((a) => sameIgnoringZeros(written, a)))
      return {
        why: 'is the same number once leading zeros are ignored (:leading-zeros: ignore is the default)',
        fix: 'set ":leading-zeros: keep" if the zeros matter here, or remove the mistake',
      };
    if (written !== value) {
      return normalize === 'all'
        ? {
            why: 'is the same text once every space is removed (:normalize: all)',
            fix: 'set ":normalize: spaces" if spaces matter here, or remove the mistake',
          }
        : {
            why: 'is the same text once runs of spaces are made one space (:normalize: spaces is the default)',
            fix: 'set ":normalize: none" if spacing matters here, or remove the mistake',
          };
    }
    return { why: 'is the same text as expect', fix: 'remove the mistake, or correct it or :expect:' };
  };

  const layout: TextLayout = Object.freeze({
    kind: 'text',
    ...(rule ? { alphabet: alphabetWording(rule.chars, caseSensitive, words) } : {}),
    caseSensitive,
    numeric: rule?.numeric ?? false,
  });

  checker = workingChecker<string>(part, context, {
    expectedValue: accepted[0],
    mistakeValues: mistakes,
    layout,
    read,
    judge,
    observe: (given) => given,
    expectedJson: () => accepted[0],
    expectedText: () => accepted[0],
    expectedInput: () => accepted[0],
    collisionReason,
    preview: (text) => {
      if (text.trim() === '') return { notes: [] };
      const result = read(text);
      return 'problem' in result ? { notes: [], problem: result.problem } : { notes: [] };
    },
  });
  return checker;
}
