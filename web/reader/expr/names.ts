// The language's own names: the function names, argument counts and groups read off
// the built-in table, the constants and the keywords.

import { BUILTINS, type Builtin } from './functions';

const namesOf = (keep: (b: Builtin) => boolean) => new Set(BUILTINS.filter(keep).map((b) => b.name));

/** Functions in the language's order, with the least and greatest argument count (Infinity: no limit). */
export const ARITY: ReadonlyArray<readonly [string, number, number]> = BUILTINS.map(
  (b) => [b.name, b.min, b.max] as const,
);

/** Every function name, in the language's order. */
export const FUNCTION_NAMES: readonly string[] = BUILTINS.map((b) => b.name);
const BY_NAME = new Map(BUILTINS.map((b) => [b.name, b]));

/** Whether a name is one of the language's functions. */
export function isFunctionName(name: string): boolean {
  return BY_NAME.has(name);
}

/** The least and greatest argument count of a function. */
export function arityOf(name: string): readonly [number, number] | undefined {
  const b = BY_NAME.get(name);
  return b ? [b.min, b.max] : undefined;
}

/** The elementary functions. */
export const ELEMENTARY = namesOf((b) => b.group === 'elementary');

/** The seeded functions: the five seeded and the six seeded-list functions. */
export const SEEDED = namesOf((b) => b.group === 'seeded' || b.group === 'seeded list');
/** The seeded list functions. */
export const SEEDED_LISTS = namesOf((b) => b.group === 'seeded list');

/** Aggregates that take the index form term, k, over. */
export const INDEX_AGGREGATES = namesOf((b) => b.indexForm === true);

/** The built-in constants: pi, e and the physical constants. */
export const CONSTANT_NAMES: readonly string[] = ['pi', 'e', 'R', 'g', 'c', 'h', 'k_B', 'N_A'];
const CONSTANT_SET = new Set(CONSTANT_NAMES);
/** Whether a name is a built-in constant. */
export function isConstantName(name: string): boolean {
  return CONSTANT_SET.has(name);
}

/** The words that are operators: in, and, or, not. */
export const KEYWORDS = new Set(['in', 'and', 'or', 'not']);

/** The functions a learner may use unless an answer allows more. */
export const LEARNER_FUNCTIONS: readonly string[] = [
  'sqrt',
  'abs',
  'exp',
  'ln',
  'log10',
  'sin',
  'cos',
  'tan',
  'asin',
  'acos',
  'atan',
];
/** The constants a learner may use. */
export const LEARNER_CONSTANTS: readonly string[] = ['pi', 'e'];
