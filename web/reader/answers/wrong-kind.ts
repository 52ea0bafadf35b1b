// The author's message when expect is the wrong kind of value for its answer:
// "is a vector, but this is a number answer", with a fix for the kind found.
import { kindWord, type Value } from '../expr';

/** The kinds of value an answer family is told it found. */
export type FoundKind =
  'a number' | 'a number with units' | 'a vector' | 'a matrix' | 'true or false' | 'text' | 'a list';

/** The answer families that share this wording. */
export type AnswerFamily = 'number' | 'vector' | 'matrix' | 'text';

/** Each family's fix by the kind found; `other` covers every kind not listed. */
const FIXES: Readonly<Record<AnswerFamily, Readonly<Partial<Record<FoundKind | 'other', string>>>>> = {
  number: {
    'a vector': 'use a vector, point or direction answer, or make expect a number (one component is v[1])',
    'a matrix': 'use a matrix answer, or make expect a number (one entry is A[i][j])',
    text: 'use a text answer for a text, or make expect a number',
    'a list': 'a list is not a number: use one item, xs[i], or a summary such as sum(xs), mean(xs) or count(xs)',
    'true or false': 'make expect a number; a condition belongs in :where:, or inside if(condition, a, b)',
    other: 'make expect a number',
  },
  vector: {
    'a list':
      "a list is not a vector: write the components in parentheses, such as (1, 2), or use the list's items, such as (xs[1], xs[2])",
    'a matrix': 'use a matrix answer, or make expect a vector (one row is A[i])',
    'a number with units': 'components are plain numbers here: remove the units',
    text: 'use a text answer for a text, or write a vector such as (1, 2)',
    'a number': 'write a vector, such as (1, 2), or use a number answer',
    other: 'write a vector, such as (1, 2) or a + b',
  },
  matrix: {
    'a list': 'a list is not a matrix: write the rows in brackets, such as [[1, 2], [3, 4]]',
    text: 'use a text answer for a text, or write a matrix such as [[1, 2], [3, 4]]',
    'a number': 'write a matrix, such as [[1, 2], [3, 4]], or use a number answer',
    'a number with units': 'write a matrix, such as [[1, 2], [3, 4]], or use a number answer',
    other: 'write a matrix, such as [[1, 2], [3, 4]], or an expression whose value is one',
  },
  text: {
    'a list': 'a list is not a text: use one item, xs[i], or write the text in quotes',
    other: 'write the text in quotes, such as "HELLO", or an expression whose value is a text',
  },
};

/** What is wrong with an expect of the wrong kind, and how to fix it. */
export function wrongKind(
  family: AnswerFamily,
  answerType: string,
  value: Value,
  expect: string,
): { message: string; fix: string } {
  const kind = kindWord(value) as FoundKind;
  const answer = answerType === family ? `a ${family} answer` : `a ${answerType} answer`;
  let fix = FIXES[family][kind] ?? (FIXES[family].other as string);
  if (family === 'text' && kind === 'a number') {
    fix = /^[A-Za-z0-9.]+$/.test(expect.trim())
      ? `write the text in quotes: "${expect.trim()}"`
      : 'write the text in quotes, such as "101", or an expression whose value is a text';
  }
  return { message: `is ${kind}, but this is ${answer}`, fix };
}
