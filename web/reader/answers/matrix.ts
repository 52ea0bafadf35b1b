// The matrix answer: entries compared one by one within the tolerance, with a
// transposed matrix, the signs and the order of rows and columns told apart.
import type { Words } from '../../i18n';
import { evaluateText, makeEnv, mat, type Value } from '../expr';
import { numberText, valueText } from '../math/display';
import { allowedError, zeroTrap } from '../math/tolerance';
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
import { isFiniteValue, learnerPreview, learnerScope, readLearner, type LearnerScope } from './learner-read';
import { plainTolerance, TINY_FIX } from './vector';
import { isRearrangement } from './vector-read';
import { wrongKind } from './wrong-kind';

/** A matrix as rows of numbers. */
export type Rows = readonly (readonly number[])[];

const POSITIVE_WHOLE = /^[1-9]\d*$/;

/** A `rows` or `cols` option: absent when not given or blank; throws an author error for anything but a positive whole number. */
function sizeOption(part: AnswerPart, option: 'rows' | 'cols'): number | undefined {
  const text = part.options[option]?.trim();
  if (text === undefined || text === '') return undefined;
  if (!POSITIVE_WHOLE.test(text))
    throw answerError(part, option, `"${text}" is not a positive whole number`, `write e.g. ":${option}: ${2}"`);
  return Number(text);
}

const counted = (n: number, word: string): string => `${n} ${word}${n === 1 ? '' : 's'}`;
const transpose = (rows: Rows): number[][] => (rows[0] ?? []).map((_, j) => rows.map((row) => row[j]));

/** The message asking for a matrix of r rows and c columns. */
function needMatrix(r: number, c: number, words: Words): Problem {
  const rows = answerText(words, { key: 'answer.matrixRows', params: { n: r } });
  const cols = answerText(words, { key: 'answer.matrixCols', params: { n: c } });
  return { code: 'syntax', message: answerText(words, { key: 'answer.needMatrix', params: { rows, cols } }) };
}

/** A value as rows: a matrix as it is, a vector as one row or one column. */
function rowsOf(value: Value, asRow: boolean): Rows | undefined {
  if (value.kind === 'matrix') return value.rows;
  if (value.kind === 'vector') return asRow ? [value.items] : value.items.map((x) => [x]);
  return undefined;
}

/** Reads the entry fields of a matrix, row by row; each problem says which entry it is. */
function readEntries(
  rows: readonly (readonly unknown[])[],
  r: number,
  c: number,
  scope: LearnerScope,
): ReadResult<Rows> {
  const { words } = scope;
  if (rows.length !== r || rows.some((row) => !Array.isArray(row) || row.length !== c))
    return { problem: needMatrix(r, c, words) };
  if (rows.some((row) => row.some((t) => typeof t !== 'string' || t.trim() === '')))
    return { problem: { code: 'syntax', message: answerText(words, { key: 'answer.someEntriesBlank' }) } };
  const at = (i: number, j: number, problem: Problem): { problem: Problem } => {
    const where = answerText(words, { key: 'answer.entryName', params: { row: i + 1, col: j + 1 } });
    return {
      problem: {
        code: problem.code,
        message: answerText(words, { key: 'answer.at', params: { where, message: problem.message } }),
      },
    };
  };
  const out: number[][] = [];
  for (let i = 0; i < r; i++) {
    const row: number[] = [];
    for (let j = 0; j < c; j++) {
      const text = (rows[i][j] as string).trim();
      if (text.includes(','))
        return at(i, j, { code: 'syntax', message: answerText(words, { key: 'answer.entryComma' }) });
      const read = readLearner(text, scope);
      if ('problem' in read) return at(i, j, read.problem);
      const value = read.value.value;
      if (value.kind === 'quantity')
        return at(i, j, { code: 'wrong-units', message: answerText(words, { key: 'answer.entryUnits' }) });
      if (value.kind !== 'number')
        return at(i, j, { code: 'syntax', message: answerText(words, { key: 'answer.needEntry' }) });
      row.push(value.value);
    }
    out.push(row);
  }
  return { value: out };
}

/** The checker of a matrix answer for one part in one variant; throws an author error for a mistake in the part. */
export function matrixChecker(part: AnswerPart, context: CheckerContext): WorkingChecker<Rows> {
  const { words } = context;
  const say = (key: string) => answerText(words, { key });
  if (part.units !== undefined) {
    throw answerError(part, 'units', 'does not apply to matrix answers: entries are plain numbers', 'remove ":units:"');
  }
  const rowsWanted = sizeOption(part, 'rows');
  const colsWanted = sizeOption(part, 'cols');
  const env = makeEnv({ vars: context.scope ?? new Map(), logBase: context.logBase });

  /** Evaluates an author's matrix and checks its shape against r and c. */
  const authorRows = (text: string, option: string, asRow: boolean, r: number | undefined, c: number | undefined) => {
    const value = forOption(part, option, () => evaluateText(env, text));
    if (!isFiniteValue(value)) throw answerError(part, option, 'is too large to be a number', 'check the expression');
    const rows = rowsOf(value, asRow);
    if (!rows) {
      const wrong = wrongKind('matrix', part.answerType, value, text);
      throw answerError(part, option, wrong.message, wrong.fix);
    }
    if (r !== undefined && rows.length !== r) {
      throw answerError(
        part,
        option,
        `has ${counted(rows.length, 'row')}, but this answer has ${r}`,
        'give expect, every mistake and :rows: the same shape',
      );
    }
    const width = rows[0]?.length ?? 0;
    if (c !== undefined && width !== c) {
      throw answerError(
        part,
        option,
        `has ${counted(width, 'column')}, but this answer has ${c}`,
        'give expect, every mistake and :cols: the same shape',
      );
    }
    return rows;
  };
  const expected = authorRows(part.expect, 'expect', rowsWanted === 1, rowsWanted, colsWanted);
  const r = expected.length;
  const c = expected[0]?.length ?? 0;
  const mistakes = part.mistakes.map((m) => ({
    code: m.code,
    value: authorRows(m.value, `mistakes: ${m.code}`, r === 1, r, c),
  }));
  const tolerance = plainTolerance(part);
  const scope = learnerScope({ allow: part.allow, logBase: context.logBase, words });

  const amount = (e: number): number => allowedError(tolerance, e);
  const sameRow = (given: readonly number[], target: readonly number[]): boolean =>
    given.length === target.length && given.every((x, j) => Math.abs(x - target[j]) <= amount(target[j]));
  const same = (given: Rows, target: Rows): boolean =>
    given.length === target.length && given.every((row, i) => sameRow(row, target[i]));
  const transposed = transpose(expected);
  const negated = expected.map((row) => row.map((x) => -x));
  const transposeDiffers = r === c && r > 1 && !same(transposed, expected);
  const expectIsZero = same(
    expected.map((row) => row.map(() => 0)),
    expected,
  );

  const read = (input: AnswerInput): ReadResult<Rows> => {
    if (typeof input === 'string') {
      const read = readLearner(input.trim(), scope);
      if ('problem' in read) return read;
      const rows = rowsOf(read.value.value, r === 1 && c !== 1);
      if (!rows || rows.length !== r || rows.some((row) => row.length !== c))
        return { problem: needMatrix(r, c, words) };
      return { value: rows };
    }
    if ('rows' in input && Array.isArray(input.rows)) return readEntries(input.rows, r, c, scope);
    return { problem: needMatrix(r, c, words) };
  };

  let checker: WorkingChecker<Rows> | undefined;
  const judge = (given: Rows): Judgement => {
    if (same(given, expected)) return { status: 'pass' };
    const declared = checker?.firstMistake((m) => same(given, m));
    if (declared !== undefined) return { status: 'fail', code: declared };
    if (transposeDiffers && same(given, transposed))
      return { status: 'fail', code: 'transposed', message: say('answer.matrix.transposed') };
    if (!expectIsZero && same(given, negated))
      return { status: 'fail', code: 'sign', message: say('answer.matrix.sign') };
    if (isRearrangement(given, expected, sameRow))
      return { status: 'fail', code: 'swapped-rows', message: say('answer.matrix.swappedRows') };
    if (isRearrangement(transpose(given), transposed, sameRow))
      return { status: 'fail', code: 'swapped-columns', message: say('answer.matrix.swappedColumns') };
    return { status: 'fail', code: 'wrong-value', message: say('answer.matrix.wrongValue') };
  };

  const copy = (rows: Rows): number[][] => rows.map((row) => [...row]);
  checker = workingChecker<Rows>(part, context, {
    expectedValue: expected,
    mistakeValues: mistakes,
    layout: Object.freeze({ kind: 'matrix', rows: r, cols: c }),
    read,
    judge,
    observe: copy,
    expectedJson: () => copy(expected),
    expectedText: () => valueText(mat(copy(expected))),
    expectedInput: () => ({ rows: expected.map((row) => row.map(String)) }),
    defaults: () => [
      { label: 'a blank submission', input: undefined },
      { label: 'an empty text', input: '' },
      { label: 'blank entries', input: { rows: expected.map((row) => row.map(() => '')) } },
    ],
    probeProblems: () => {
      for (let i = 0; i < r; i++) {
        const j = expected[i].findIndex((e) => zeroTrap(tolerance, e));
        if (j >= 0) {
          return [
            {
              kind: 'tiny-expect',
              message: `expect: the entry in row ${i + 1}, column ${j + 1} is ${numberText(expected[i][j])}, which is below the tolerance floor 1e-9 but not 0, so the relative tolerance cannot tell it from 0. Fix: ${TINY_FIX}`,
            },
          ];
        }
      }
      return [];
    },
    preview: (text) => learnerPreview(text, scope),
  });
  return checker;
}
