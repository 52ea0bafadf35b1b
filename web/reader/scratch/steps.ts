// How the scratch paper checks its rows: the check mode of each working mode, whether a row's
// last check still applies, the "Check my steps" summary, and the reference card's examples.
import type { Words } from '../../i18n/words';
import { lowerFirst } from '../math/messages';
import type { LineResult, WorkingMode as CheckMode } from '../math/working';
import type { WorkingMode } from '../package/content';
import { continuesAbove, lastWrittenAbove, type Row } from './rows';

/** The scratch paper's modes (`off` draws no panel). */
export type { WorkingMode };

/** How each working mode checks its rows. */
export interface ModeRule {
  readonly check?: CheckMode;
  readonly functions: boolean;
  readonly equations: boolean;
}

/** The check mode and what may be plotted, by working mode. */
export const MODE_RULES: Readonly<Record<WorkingMode, ModeRule>> = {
  off: { functions: false, equations: false },
  plain: { functions: false, equations: false },
  arithmetic: { check: 'arithmetic', functions: false, equations: false },
  algebra: { check: 'algebra', functions: false, equations: false },
  calculator: { check: 'calculator', functions: true, equations: true },
  'calculator-functions': { check: 'calculator', functions: true, equations: false },
  'calculator-only': { check: 'calculator', functions: false, equations: false },
};

/** A row's check as "Check my steps" left it: the result and the texts it was made from. */
export interface RowCheck {
  readonly result: LineResult;
  readonly text: string;
  readonly above: string;
}

/** Whether a row's last check still applies: its text, and for a continuing row the row above, unchanged. */
export function checkApplies(check: RowCheck | undefined, rows: readonly Row[], index: number): check is RowCheck {
  if (!check) return false;
  const row = rows[index];
  if (check.text !== row.text) return false;
  return !continuesAbove(row.text) || check.above === lastWrittenAbove(rows, index);
}

/** The checks of all rows, keyed by row. */
export function checksOf(rows: readonly Row[], results: readonly LineResult[]): Map<number, RowCheck> {
  const out = new Map<number, RowCheck>();
  rows.forEach((row, i) => out.set(row.key, { result: results[i], text: row.text, above: lastWrittenAbove(rows, i) }));
  return out;
}

const firstSentence = (text: string): string => {
  const m = /^(.*?[.!?])(\s|$)/su.exec(text.trim());
  return (m ? m[1] : text.trim()).replace(/[.!?]$/u, '');
};

/** The summary said after "Check my steps". `messages` are the learner's texts of the results. */
export function stepsSummary(results: readonly LineResult[], messages: readonly string[], words: Words): string {
  let holds = 0;
  let others = 0;
  const problems: string[] = [];
  results.forEach((r, i) => {
    const n = i + 1;
    if (r.status === 'holds') holds++;
    else if (r.status === 'note' || r.status === 'value' || r.status === 'function') others++;
    else if (r.status === 'differs')
      problems.push(words.t('working.lineProblem', { n, message: lowerFirst(firstSentence(messages[i] ?? '')) }));
    else if (r.status === 'unreadable') problems.push(words.t('working.lineUnreadable', { n }));
  });
  if (holds === 0 && problems.length === 0) return words.t(others === 0 ? 'working.nothingYet' : 'working.nothing');
  const pieces: string[] = [];
  if (holds > 0) {
    pieces.push(
      problems.length === 0 && holds > 1
        ? words.t('working.allHold', { n: holds })
        : words.t('working.hold', { n: holds }),
    );
  }
  pieces.push(...problems);
  const joined = pieces.join('; ');
  return `${joined.charAt(0).toUpperCase()}${joined.slice(1)}.`;
}

/** One example of the reference card: what it adds and how it reads. */
export interface Example {
  readonly text: string;
  readonly reading: string;
  /** The rows it adds, when not its text alone. */
  readonly rows?: readonly string[];
  /** A row it continues, added first when missing. */
  readonly after?: string;
}

const RELATION = '2 × 3 + 4 = 10';
const IDENTITY = '(a + b)^2 = a^2 + 2ab + b^2';
const KEPT = 'r1 = 3.1 - 3.2';
const COMMON_TAIL: readonly Example[] = [
  { text: 'c11 = 1·5 + 2·7 = 19', reading: 'working.ref.label' },
  { text: '52 / 1.8 ≈ 28.9', reading: 'working.ref.rounded' },
  { text: 'multiply row 1 by column 1', reading: 'working.ref.noRelation' },
];
const CALC_HEAD: readonly Example[] = [
  { text: '0.3^2 + 0.4^2', reading: 'working.ref.calculation' },
  { text: KEPT, reading: 'working.ref.keeps' },
];
const FUNCTIONS: Example = { text: 'sqrt(2), ln(5)', reading: 'working.ref.functions', rows: ['sqrt(2)', 'ln(5)'] };
const SUM: Example = { text: 'sum(k^2, k, 1..10)', reading: 'working.ref.sum' };
const NOTE: Example = { text: 'gaps first, then square', reading: 'working.ref.note' };
const CALCULATOR: readonly Example[] = [
  ...CALC_HEAD,
  { text: '2x', reading: 'working.ref.product' },
  { text: '1/2x', reading: 'working.ref.fractionProduct' },
  FUNCTIONS,
  SUM,
  { text: 'f(x) = x^2 - 3x', reading: 'working.ref.function' },
  { text: 'a*x^2 + 1', reading: 'working.ref.plotOver' },
  { text: 'x^2 + y^2 = 4', reading: 'working.ref.equation' },
  NOTE,
];

/** The reference card's examples by working mode. */
export const EXAMPLES: Readonly<Record<WorkingMode, readonly Example[]>> = {
  off: [],
  plain: [],
  arithmetic: [
    { text: RELATION, reading: 'working.ref.relation' },
    { text: '= 5 × 2', reading: 'working.ref.continues', after: RELATION },
    ...COMMON_TAIL,
  ],
  algebra: [
    { text: IDENTITY, reading: 'working.ref.identity' },
    { text: '= (b + a)^2', reading: 'working.ref.continues', after: IDENTITY },
    { text: 'ln(a*b) = ln(a) + ln(b)', reading: 'working.ref.lettersFunctions' },
    ...COMMON_TAIL,
  ],
  calculator: CALCULATOR,
  'calculator-functions': CALCULATOR.filter((e) => e.reading !== 'working.ref.equation'),
  'calculator-only': [
    ...CALC_HEAD,
    { text: '2r1', reading: 'working.ref.productKept', after: KEPT },
    { text: '1/2r1', reading: 'working.ref.fractionKept', after: KEPT },
    FUNCTIONS,
    SUM,
    NOTE,
  ],
};

/** The rows an example adds to the paper: its lead-in row when needed, then its own rows. */
export function exampleRows(example: Example, texts: readonly string[]): string[] {
  const own = example.rows ? example.rows.slice() : [example.text];
  if (!example.after) return own;
  const written = texts.filter((t) => t.trim());
  const last = written[written.length - 1];
  if (continuesAbove(example.text)) {
    return last === example.after || (last !== undefined && continuesAbove(last)) ? own : [example.after, ...own];
  }
  return texts.includes(example.after) ? own : [example.after, ...own];
}

/** The texts after an example was added: a blank last row is replaced; undefined beyond the row limit. */
export function addExample(texts: readonly string[], added: readonly string[], max: number): string[] | undefined {
  const keep = texts.length > 0 && texts[texts.length - 1].trim() === '' ? texts.slice(0, -1) : texts.slice();
  const next = [...keep, ...added];
  return next.length > max ? undefined : next;
}
