// Reading a vector: the author's expect and mistakes in the variant scope, and
// the learner's as one text, as component fields or as a marker on a figure.
// Shared by the component, direction and map colouring checkers and by
// two-dimensional positions.
import type { Words } from '../../i18n';
import { evaluateText, makeEnv, type Value } from '../expr';
import { answerText } from './answer-words';
import { answerError, forOption } from './author-error';
import type { AnswerPart } from './answer-part';
import type { Preview, Problem, ReadResult } from './checker';
import type { AnswerInput } from './input';
import { isFiniteValue, learnerPreview, readLearner, type LearnerScope } from './learner-read';
import { wrongKind } from './wrong-kind';

/** An author's vector: its components. */
export type Components = readonly number[];

/** The evaluated expect and declared mistakes of a vector answer, all of one length. */
export interface AuthorVectors {
  readonly expected: Components;
  readonly mistakes: readonly { readonly code: string; readonly value: Components }[];
}

/** Evaluates expect and every mistake as vectors in the variant scope; throws an author error. */
export function authorVectors(
  part: AnswerPart,
  scope: ReadonlyMap<string, Value> | undefined,
  logBase: 'e' | 10 | undefined,
): AuthorVectors {
  const env = makeEnv({ vars: scope ?? new Map(), logBase });
  const vectorOf = (text: string, option: string): Components => {
    const value = forOption(part, option, () => evaluateText(env, text));
    if (!isFiniteValue(value)) throw answerError(part, option, 'is too large to be a number', 'check the expression');
    if (value.kind !== 'vector') {
      const wrong = wrongKind('vector', part.answerType, value, text);
      throw answerError(part, option, wrong.message, wrong.fix);
    }
    return value.items;
  };
  const expected = vectorOf(part.expect, 'expect');
  const mistakes = part.mistakes.map((m) => {
    const option = `mistakes: ${m.code}`;
    const value = vectorOf(m.value, option);
    if (value.length !== expected.length) {
      throw answerError(
        part,
        option,
        `has ${value.length} components, but this answer has ${expected.length}`,
        'give expect and every mistake the same number of components',
      );
    }
    return { code: m.code, value };
  });
  return { expected, mistakes };
}

const OPENERS = '<⟨';
const CLOSERS = '>⟩';

/** Whether a text has a comma outside brackets. */
function hasTopLevelComma(text: string): boolean {
  let depth = 0;
  for (const c of text) {
    if (c === '(' || c === '[') depth++;
    else if (c === ')' || c === ']') depth--;
    else if (c === ',' && depth === 0) return true;
  }
  return false;
}

/** A vector text made readable: angle brackets become parentheses, and bare components are wrapped. */
export function tidyVectorText(text: string): string {
  const t = text.trim();
  if (t.length >= 2 && OPENERS.includes(t[0]) && CLOSERS.includes(t[t.length - 1])) return `(${t.slice(1, -1)})`;
  if (t.startsWith('(') || t.startsWith('[')) return t;
  return hasTopLevelComma(t) ? `(${t})` : t;
}

const say = (words: Words, key: string, params?: Record<string, number>) => answerText(words, { key, params });

/** The message asking for a vector of n components. */
export function needVector(n: number, words: Words): Problem {
  return { code: 'syntax', message: say(words, n > 2 ? 'answer.needVectorLong' : 'answer.needVector', { n }) };
}

/** A reading problem of a vector text, with how to write a vector added where it helps. */
function withFormat(problem: Problem, n: number, words: Words): Problem {
  if (problem.code !== 'syntax' && problem.code !== 'unknown-variable') return problem;
  return {
    code: problem.code,
    message: `${problem.message} ${say(words, n > 2 ? 'answer.vectorFormatLong' : 'answer.vectorFormat')}`,
  };
}

/** Reads one learner text as a vector of n components. */
export function readVectorText(text: string, n: number, scope: LearnerScope): ReadResult<Components> {
  const read = readLearner(tidyVectorText(text), scope);
  if ('problem' in read) return { problem: withFormat(read.problem, n, scope.words) };
  const value = read.value.value;
  if (value.kind !== 'vector' || value.items.length !== n) return { problem: needVector(n, scope.words) };
  return { value: value.items };
}

/** Reads a learner's vector: one text, n component fields, or a marker (n = 2). */
export function readVectorInput(input: AnswerInput, n: number, scope: LearnerScope): ReadResult<Components> {
  const { words } = scope;
  if (typeof input === 'string') return readVectorText(input, n, scope);
  if ('components' in input && Array.isArray(input.components)) {
    const texts = input.components;
    if (texts.length !== n) return { problem: needVector(n, words) };
    if (texts.some((t) => typeof t !== 'string' || t.trim() === ''))
      return { problem: { code: 'syntax', message: say(words, 'answer.someComponentsBlank') } };
    const out: number[] = [];
    for (const text of texts) {
      const read = readLearner(text.trim(), scope);
      if ('problem' in read) return read;
      const value = read.value.value;
      if (value.kind === 'quantity')
        return { problem: { code: 'wrong-units', message: say(words, 'answer.componentUnits') } };
      if (value.kind !== 'number') return { problem: { code: 'syntax', message: say(words, 'answer.needNumber') } };
      out.push(value.value);
    }
    return { value: out };
  }
  if (n === 2 && 'x' in input && 'y' in input) {
    const { x, y } = input;
    if (typeof x === 'number' && typeof y === 'number' && Number.isFinite(x) && Number.isFinite(y))
      return { value: [x, y] };
    return { problem: { code: 'syntax', message: say(words, 'answer.tooLarge') } };
  }
  return { problem: needVector(n, words) };
}

/** The live preview of a vector text: tidied as it is read, with the format added to a problem. */
export function vectorPreview(text: string, n: number, scope: LearnerScope): Preview {
  const preview = learnerPreview(tidyVectorText(text), scope);
  return preview.problem ? { ...preview, problem: withFormat(preview.problem, n, scope.words) } : preview;
}

/**
 * The rearrangement test: whether each learner item can be given a distinct
 * expected item it matches, other than each its own. Expected items are tried
 * in index order with backtracking; lengths outside 2 to 8 never match.
 */
export function isRearrangement<T>(
  learner: readonly T[],
  expected: readonly T[],
  matches: (learnerItem: T, expectedItem: T) => boolean,
): boolean {
  const n = learner.length;
  if (n !== expected.length || n < 2 || n > 8) return false;
  const used = new Array<boolean>(n).fill(false);
  const assign = (i: number, identity: boolean): boolean => {
    if (i === n) return !identity;
    for (let j = 0; j < n; j++) {
      if (used[j] || !matches(learner[i], expected[j])) continue;
      used[j] = true;
      if (assign(i + 1, identity && i === j)) return true;
      used[j] = false;
    }
    return false;
  };
  return assign(0, true);
}
