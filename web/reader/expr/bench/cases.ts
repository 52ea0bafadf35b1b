// Book-like expressions for the benchmark: the same formula in our language
// and in mathjs syntax, with the free variables sampled at many points.

/** A benchmark expression in our language and the reference library's, with its variables. */
export interface BenchCase {
  ours: string;
  mathjs: string;
  vars: string[];
}

/** Book-like expressions the benchmark evaluates: plain numbers, functions and units. */
export const CASES: BenchCase[] = [
  { ours: 'x^2 + 3 * x - 2', mathjs: 'x^2 + 3 * x - 2', vars: ['x'] },
  { ours: '2 * x^3 - 4 * x + 1', mathjs: '2 * x^3 - 4 * x + 1', vars: ['x'] },
  { ours: '(x + 1) / (x - 1)', mathjs: '(x + 1) / (x - 1)', vars: ['x'] },
  { ours: 'sqrt(x^2 + y^2)', mathjs: 'sqrt(x^2 + y^2)', vars: ['x', 'y'] },
  { ours: 'sin(x) * cos(y) + tan(x / 4)', mathjs: 'sin(x) * cos(y) + tan(x / 4)', vars: ['x', 'y'] },
  { ours: 'exp(-x^2 / 2) / sqrt(2 * pi)', mathjs: 'exp(-x^2 / 2) / sqrt(2 * pi)', vars: ['x'] },
  { ours: 'ln(x^2 + 1) - 2 * atan(x)', mathjs: 'log(x^2 + 1) - 2 * atan(x)', vars: ['x'] },
  { ours: 'abs(x - y) + max(x, y, 1) - min(x, 0)', mathjs: 'abs(x - y) + max(x, y, 1) - min(x, 0)', vars: ['x', 'y'] },
  { ours: 'atan2(y, x) + floor(x) * ceil(y)', mathjs: 'atan2(y, x) + floor(x) * ceil(y)', vars: ['x', 'y'] },
  { ours: '1 / (1 + exp(-(x - y)))', mathjs: '1 / (1 + exp(-(x - y)))', vars: ['x', 'y'] },
  { ours: '(x^2 - y^2) / (x - y) - (x + y)', mathjs: '(x^2 - y^2) / (x - y) - (x + y)', vars: ['x', 'y'] },
  { ours: 'x * 9.8 m/s^2 * 3 s', mathjs: 'x * 9.8 m/s^2 * 3 s', vars: ['x'] },
  { ours: '0.5 * 2 kg * (x * 1 m/s)^2', mathjs: '0.5 * 2 kg * (x * 1 m/s)^2', vars: ['x'] },
  { ours: '(x * 5 km/h) in m/s', mathjs: '(x * 5 km/h) to m/s', vars: ['x'] },
];

/** Sample points for one case, the same for both engines. */
export function points(n: number, vars: string[]): Array<Record<string, number>> {
  const out: Array<Record<string, number>> = [];
  for (let i = 0; i < n; i++) {
    const p: Record<string, number> = {};
    vars.forEach((v, j) => (p[v] = 0.37 + 1.13 * j + ((i * (j + 3) * 7919) % 1000) / 137));
    out.push(p);
  }
  return out;
}

/** A book-like formula answer: the expected formula and a learner's equivalent form, in both syntaxes. */
export interface EquivalencePair {
  free: string[];
  expected: string;
  answer: string;
  mathjsExpected: string;
  mathjsAnswer: string;
}

/** Expected answers and equivalent learner answers the benchmark checks. */
export const EQUIVALENCE_PAIRS: EquivalencePair[] = [
  {
    free: ['x'],
    expected: 'x^2 + 3*x - 2',
    answer: '(x + 1.5)^2 - 4.25',
    mathjsExpected: 'x^2 + 3*x - 2',
    mathjsAnswer: '(x + 1.5)^2 - 4.25',
  },
  {
    free: ['x'],
    expected: '2*x*cos(x^2)',
    answer: '2*cos(x^2)*x',
    mathjsExpected: '2*x*cos(x^2)',
    mathjsAnswer: '2*cos(x^2)*x',
  },
  {
    free: ['a', 'b'],
    expected: '(a + b)^2',
    answer: 'a^2 + 2*a*b + b^2',
    mathjsExpected: '(a + b)^2',
    mathjsAnswer: 'a^2 + 2*a*b + b^2',
  },
  {
    free: ['x'],
    expected: 'exp(2*x) / exp(x)',
    answer: 'exp(x)',
    mathjsExpected: 'exp(2*x) / exp(x)',
    mathjsAnswer: 'exp(x)',
  },
  {
    free: ['t'],
    expected: 'sin(t)^2',
    answer: '(1 - cos(2*t)) / 2',
    mathjsExpected: 'sin(t)^2',
    mathjsAnswer: '(1 - cos(2*t)) / 2',
  },
  {
    free: ['x', 'y'],
    expected: '(x^2 - y^2) / (x + y)',
    answer: 'x - y',
    mathjsExpected: '(x^2 - y^2) / (x + y)',
    mathjsAnswer: 'x - y',
  },
  {
    free: ['x'],
    expected: 'x / (x^2 + 1)',
    answer: '1 / (x + 1/x)',
    mathjsExpected: 'x / (x^2 + 1)',
    mathjsAnswer: '1 / (x + 1/x)',
  },
  {
    free: ['r', 'h'],
    expected: 'pi * r^2 * h / 3',
    answer: 'h * pi * r * r / 3',
    mathjsExpected: 'pi * r^2 * h / 3',
    mathjsAnswer: 'h * pi * r * r / 3',
  },
];
