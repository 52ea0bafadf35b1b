// The language's own names: functions with their argument counts, the
// elementary functions, the seeded and aggregate groups, constants and keywords.

/** What kind of built-in a function is; the language's function list is ordered by group. */
export type BuiltinGroup =
  | 'elementary'
  | 'linear algebra'
  | 'seeded'
  | 'aggregate'
  | 'number theory'
  | 'distribution'
  | 'matrix'
  | 'text'
  | 'graphs and models'
  | 'seeded list'
  | 'statistics';

/** One built-in function: its name, least and greatest argument count (Infinity: no limit), group. */
export interface Builtin {
  readonly name: string;
  readonly min: number;
  readonly max: number;
  readonly group: BuiltinGroup;
  /** Takes the index form term, k, over. */
  readonly indexForm?: true;
}

const fn = (name: string, min: number, max: number, group: BuiltinGroup, indexForm?: true): Builtin =>
  indexForm ? { name, min, max, group, indexForm } : { name, min, max, group };

/** The language's functions, in the language's order: the one table the lists below come from. */
export const BUILTINS: readonly Builtin[] = [
  fn('sqrt', 1, 1, 'elementary'), fn('abs', 1, 1, 'elementary'), fn('exp', 1, 1, 'elementary'),
  fn('ln', 1, 1, 'elementary'), fn('log', 1, 1, 'elementary'), fn('log10', 1, 1, 'elementary'),
  fn('sin', 1, 1, 'elementary'), fn('cos', 1, 1, 'elementary'), fn('tan', 1, 1, 'elementary'),
  fn('asin', 1, 1, 'elementary'), fn('acos', 1, 1, 'elementary'), fn('atan', 1, 1, 'elementary'),
  fn('atan2', 2, 2, 'elementary'), fn('min', 1, Infinity, 'elementary'), fn('max', 1, Infinity, 'elementary'),
  fn('round', 1, 2, 'elementary'), fn('floor', 1, 1, 'elementary'), fn('ceil', 1, 1, 'elementary'),
  fn('norm', 1, 1, 'linear algebra'), fn('dot', 2, 2, 'linear algebra'), fn('cross', 2, 2, 'linear algebra'),
  fn('det', 1, 1, 'linear algebra'), fn('transpose', 1, 1, 'linear algebra'), fn('inv', 1, 1, 'linear algebra'),
  fn('angle', 2, 2, 'linear algebra'), fn('vector', 1, Infinity, 'linear algebra'),
  fn('randint', 2, 2, 'seeded'), fn('randreal', 3, 3, 'seeded'), fn('randvec', 2, 2, 'seeded'),
  fn('choose', 1, Infinity, 'seeded'), fn('shuffle', 1, Infinity, 'seeded'),
  fn('sum', 1, 3, 'aggregate', true), fn('mean', 1, 3, 'aggregate', true), fn('count', 1, 3, 'aggregate', true),
  fn('if', 3, 3, 'aggregate'),
  fn('mod', 2, 2, 'number theory'), fn('div', 2, 2, 'number theory'), fn('gcd', 2, Infinity, 'number theory'),
  fn('lcm', 2, Infinity, 'number theory'), fn('isprime', 1, 1, 'number theory'),
  fn('factorial', 1, 1, 'number theory'), fn('binomial', 2, 2, 'number theory'),
  fn('Phi', 1, 1, 'distribution'), fn('Phi_inv', 1, 1, 'distribution'),
  fn('rank', 1, 1, 'matrix'), fn('eig', 1, 1, 'matrix'), fn('eigvec', 2, 2, 'matrix'),
  fn('list', 1, Infinity, 'text'), fn('ord', 1, 1, 'text'), fn('chr', 1, 1, 'text'), fn('upper', 1, 1, 'text'),
  fn('lower', 1, 1, 'text'), fn('shift', 2, 2, 'text'),
  fn('connected', 1, 2, 'graphs and models'), fn('shortest', 3, 4, 'graphs and models'),
  fn('shortestroute', 3, 4, 'graphs and models'), fn('iterates', 1, 1, 'graphs and models'),
  fn('randints', 3, 3, 'seeded list'), fn('uniforms', 3, 3, 'seeded list'), fn('normals', 3, 3, 'seeded list'),
  fn('binomials', 3, 3, 'seeded list'), fn('choices', 2, 2, 'seeded list'), fn('sample', 2, 2, 'seeded list'),
  fn('sd', 1, 1, 'statistics'), fn('quantile', 2, 2, 'statistics'), fn('cumsum', 1, 1, 'statistics'),
  fn('data', 2, 2, 'statistics'), fn('seq', 3, 3, 'statistics', true), fn('share', 3, 3, 'statistics', true),
];

const namesOf = (keep: (b: Builtin) => boolean) => new Set(BUILTINS.filter(keep).map((b) => b.name));

/** Functions in the language's order, with the least and greatest argument count (Infinity: no limit). */
export const ARITY: ReadonlyArray<readonly [string, number, number]> = BUILTINS.map((b) => [b.name, b.min, b.max] as const);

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
export const LEARNER_FUNCTIONS: readonly string[] = ['sqrt', 'abs', 'exp', 'ln', 'log10', 'sin', 'cos', 'tan', 'asin', 'acos', 'atan'];
/** The constants a learner may use. */
export const LEARNER_CONSTANTS: readonly string[] = ['pi', 'e'];
