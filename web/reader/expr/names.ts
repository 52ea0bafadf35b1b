// The language's own names: functions with their argument counts, the
// elementary functions, the seeded and aggregate groups, constants and keywords.

/** Functions in the language's order, with the least and greatest argument count (Infinity: no limit). */
export const ARITY: ReadonlyArray<readonly [string, number, number]> = [
  ['sqrt', 1, 1], ['abs', 1, 1], ['exp', 1, 1], ['ln', 1, 1], ['log', 1, 1], ['log10', 1, 1],
  ['sin', 1, 1], ['cos', 1, 1], ['tan', 1, 1], ['asin', 1, 1], ['acos', 1, 1], ['atan', 1, 1],
  ['atan2', 2, 2], ['min', 1, Infinity], ['max', 1, Infinity], ['round', 1, 2], ['floor', 1, 1], ['ceil', 1, 1],
  ['norm', 1, 1], ['dot', 2, 2], ['cross', 2, 2], ['det', 1, 1], ['transpose', 1, 1], ['inv', 1, 1],
  ['angle', 2, 2], ['vector', 1, Infinity],
  ['randint', 2, 2], ['randreal', 3, 3], ['randvec', 2, 2], ['choose', 1, Infinity], ['shuffle', 1, Infinity],
  ['sum', 1, 3], ['mean', 1, 3], ['count', 1, 3], ['if', 3, 3],
  ['mod', 2, 2], ['div', 2, 2], ['gcd', 2, Infinity], ['lcm', 2, Infinity], ['isprime', 1, 1],
  ['factorial', 1, 1], ['binomial', 2, 2], ['Phi', 1, 1], ['Phi_inv', 1, 1],
  ['rank', 1, 1], ['eig', 1, 1], ['eigvec', 2, 2],
  ['list', 1, Infinity], ['ord', 1, 1], ['chr', 1, 1], ['upper', 1, 1], ['lower', 1, 1], ['shift', 2, 2],
  ['connected', 1, 2], ['shortest', 3, 4], ['shortestroute', 3, 4], ['iterates', 1, 1],
  ['randints', 3, 3], ['uniforms', 3, 3], ['normals', 3, 3], ['binomials', 3, 3], ['choices', 2, 2], ['sample', 2, 2],
  ['sd', 1, 1], ['quantile', 2, 2], ['cumsum', 1, 1], ['data', 2, 2], ['seq', 3, 3], ['share', 3, 3],
];

export const FUNCTION_NAMES: readonly string[] = ARITY.map(([n]) => n);
const FUNCTION_SET = new Set(FUNCTION_NAMES);
const ARITY_MAP = new Map(ARITY.map(([n, lo, hi]) => [n, [lo, hi] as const]));

export function isFunctionName(name: string): boolean {
  return FUNCTION_SET.has(name);
}

export function arityOf(name: string): readonly [number, number] | undefined {
  return ARITY_MAP.get(name);
}

export const ELEMENTARY = new Set([
  'sqrt', 'abs', 'exp', 'ln', 'log', 'log10', 'sin', 'cos', 'tan', 'asin', 'acos', 'atan', 'atan2',
  'min', 'max', 'round', 'floor', 'ceil',
]);

export const SEEDED = new Set(['randint', 'randreal', 'randvec', 'choose', 'shuffle', 'randints', 'uniforms', 'normals', 'binomials', 'choices', 'sample']);
export const SEEDED_LISTS = new Set(['randints', 'uniforms', 'normals', 'binomials', 'choices', 'sample']);

/** Aggregates that take the index form term, k, over. */
export const INDEX_AGGREGATES = new Set(['sum', 'mean', 'count', 'seq', 'share']);

export const CONSTANT_NAMES: readonly string[] = ['pi', 'e', 'R', 'g', 'c', 'h', 'k_B', 'N_A'];
const CONSTANT_SET = new Set(CONSTANT_NAMES);
export function isConstantName(name: string): boolean {
  return CONSTANT_SET.has(name);
}

export const KEYWORDS = new Set(['in', 'and', 'or', 'not']);

/** The functions a learner may use unless an answer allows more. */
export const LEARNER_FUNCTIONS: readonly string[] = ['sqrt', 'abs', 'exp', 'ln', 'log10', 'sin', 'cos', 'tan', 'asin', 'acos', 'atan'];
export const LEARNER_CONSTANTS: readonly string[] = ['pi', 'e'];
