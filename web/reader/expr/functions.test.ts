import { describe, expect, it } from 'vitest';
import { ExprError, ExprUndefined } from './errors';
import { check, evaluate, makeEnv, type Env } from './evaluate';
import { dataColumn, dataColumnProblem, dataFileNames, parseCsv, setDataFiles } from './functions';
import { parseExpression } from './parser';
import { forSeed } from './rng';
import { valueWords, type Value } from './values';

const env0 = makeEnv({ vars: { s: { kind: 'string', value: 'Abz' } } });
const seeded = () => makeEnv({ rng: forSeed('book', 'ex', 3, 'vars') });

function run(text: string, env: Env = env0): Value {
  const node = parseExpression(text, { names: env.names });
  check(node, env);
  return evaluate(node, env);
}
const words = (text: string, env?: Env) => valueWords(run(text, env));

function outcome(text: string, env: Env = env0): string {
  try {
    return valueWords(run(text, env));
  } catch (e) {
    if (e instanceof ExprUndefined) return `no value: ${e.reason}`;
    if (e instanceof ExprError) return `${e.code}: ${e.message}`;
    throw e;
  }
}

describe('elementary functions', () => {
  it.each([
    ['sqrt(9)', '3'],
    ['sqrt(-1)', 'no value: the square root of a negative number is not a real number'],
    ['sqrt(9 m^2)', '3 m'],
    ['sqrt((1, 2))', 'type: sqrt needs a number, found a vector'],
    ['abs(-2 m)', '2 m'],
    ['exp(0)', '1'],
    ['exp(1000)', 'no value: exp overflows'],
    ['exp(1 m)', 'wrong-units: exp needs a plain number, but 1 m has units'],
    ['ln(1)', '0'],
    ['ln(0)', 'no value: the logarithm of zero or a negative number is not a real number'],
    ['log10(1000)', '3'],
    ['sin(0)', '0'],
    ['cos(0 deg)', '1'],
    ['sin(2 m)', 'wrong-units: sin needs an angle or a plain number, but 2 m is in m'],
    ['asin(2)', 'no value: asin is defined only between -1 and 1'],
    ['acos(1)', '0'],
    ['atan(0)', '0'],
    ['atan2(1 m, 0 m)', '1.5707963267948966'],
    ['atan2(1 m, 1)', 'wrong-units: cannot take atan2 of 1 m and 1: 1 m has units and 1 has none'],
    ['min(3, 1, 2)', '1'],
    ['max((3, 7, 2))', '7'],
    ['min(list(2 m, 150 cm))', '150 cm'],
    ['max(1 m, 100 cm)', '1 m'],
    ['min(1 m, 2)', 'wrong-units: cannot take the minimum of 1 m and 2: 1 m has units and 2 has none'],
    ['round(2.5)', '3'],
    ['round(-2.5)', '-3'],
    ['round(1.005, 2)', '1'],
    ['round(2.675, 2)', '2.67'],
    ['round(-2.675, 2)', '-2.67'],
    ['round(0.125, 2)', '0.13'],
    ['round(1e-320, 15)', '0'],
    ['round(123.456, 0)', '123'],
    ['round(3.14159, 3)', '3.142'],
    ['round(2.6 m)', '3 m'],
    ['round(1, 16)', 'type: round(x, n): n must be a whole number from 0 to 15'],
    ['round(0.5, 15)', '0.5'],
    ['round(2.5, 0)', '3'],
    ['round(1, -1)', 'type: round(x, n): n must be a whole number from 0 to 15'],
    ['floor(-1.5)', '-2'],
    ['ceil(1.2 s)', '2 s'],
  ])('%s → %s', (text, expected) => {
    expect(outcome(text)).toBe(expected);
  });

  it('tan and the sine of an angle in degrees', () => {
    expect(run('sin(30 deg)')).toMatchObject({ kind: 'number' });
    expect((run('sin(30 deg)') as { value: number }).value).toBeCloseTo(0.5, 15);
    expect((run('tan(pi / 4)') as { value: number }).value).toBeCloseTo(1, 15);
  });
});

describe('linear algebra', () => {
  it.each([
    ['norm((3, 4))', '5'],
    ['norm(3)', 'type: norm needs a vector, found a number'],
    ['dot((1, 2), (3, 4))', '11'],
    ['dot((1, 2), (3, 4, 5))', 'type: dot needs two vectors of the same length, found (1, 2) and (3, 4, 5)'],
    ['cross((1, 0), (0, 1))', '1'],
    ['cross((1, 0, 0), (0, 1, 0))', '(0, 0, 1)'],
    ['cross((1, 0), (0, 1, 0))', 'type: cross needs two 2D or two 3D vectors, found lengths 2 and 3'],
    ['det([[1, 2], [3, 4]])', '-2'],
    ['det([[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]])', '1'],
    ['det([[1, 2]])', 'type: det needs a square matrix, found 1×2'],
    ['det((1, 2))', 'type: det needs a matrix, found a vector'],
    ['transpose([[1, 2, 3]])', '[[1], [2], [3]]'],
    ['inv([[4, 7], [2, 6]])', '[[0.6, -0.7], [-0.2, 0.4]]'],
    ['inv([[1, 2], [2, 4]])', 'no value: the matrix is singular (its determinant is 0), so it has no inverse'],
    ['angle((1, 0), (0, 2)) in deg', '90 deg'],
    ['angle((1, 0), (0, 0))', 'no value: the angle with a zero vector is undefined'],
    ['vector(1, 2)', '(1, 2)'],
    ['vector(1, 2 m)', 'type: vector components must be plain numbers; component 2 is a number with units'],
    ['rank([[1, 2], [2, 4]])', '1'],
    ['eig([[2, 0], [0, 3]])', '(3, 2)'],
    ['eig([[0, -1], [1, 0]])', 'no value: the matrix has complex eigenvalues'],
    [
      'eig([[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]])',
      'type: eig works on matrices up to 3×3, found 4×4',
    ],
    ['eigvec([[2, 0], [0, 3]], 1)', '(0, 1)'],
    [
      'eigvec([[2, 0], [0, 2]], 1)',
      'no value: the eigenvalue is complex or repeated, so its eigenvector is not unique',
    ],
    ['eigvec([[2, 0], [0, 3]], 3)', 'type: eigvec(M, k): k must be a whole number from 1 to 2, found 3'],
  ])('%s → %s', (text, expected) => {
    expect(outcome(text)).toBe(expected);
  });

  it('angle in 3D and beyond', () => {
    expect((run('angle((1, 0, 0), (1, 1, 0)) in deg') as { value: number }).value).toBeCloseTo(45, 12);
    expect((run('angle((1, 0, 0, 0), (0, 1, 0, 0))') as { value: number }).value).toBeCloseTo(Math.PI / 2, 15);
  });
});

describe('number theory, distribution and text', () => {
  it.each([
    ['mod(-7, 3)', '2'],
    ['div(-7, 3)', '-3'],
    ['mod(7, -3)', '-2'],
    ['mod(7.5, 2)', '1.5'],
    ['mod(6, 3)', '0'],
    ['mod(5, 0)', 'no value: division by zero'],
    ['mod(370 deg, 360 deg)', '10 deg'],
    ['mod(1 m, 50 cm)', '0 m'],
    [
      'mod(370 deg, 2 * pi)',
      'wrong-units: mod needs two plain numbers or two values of the same kind of unit, found 370 deg and 6.283185307179586',
    ],
    ['mod(30 degC, 7 degC)', 'wrong-units: mod of temperatures on an offset scale (°C, °F) is not defined'],
    ['gcd(12, 18)', '6'],
    ['gcd(0, 0)', '0'],
    ['gcd(-4, 6, 10)', '2'],
    ['lcm(4, 6)', '12'],
    ['lcm(4, 0)', '0'],
    ['gcd(2.5, 5)', 'no value: gcd is defined for whole numbers'],
    ['lcm(2^52, 3)', 'no value: lcm is defined for whole numbers (and here the result is too large)'],
    ['isprime(1)', 'false'],
    ['isprime(2)', 'true'],
    ['isprime(37)', 'true'],
    ['isprime(561)', 'false'],
    ['isprime(2^31 - 1)', 'true'],
    ['isprime(2^53 - 111)', 'true'],
    ['isprime(3215031751)', 'false'],
    ['isprime(2.5)', 'false'],
    ['isprime(2^53)', 'no value: isprime is decided only for whole numbers below 2^53'],
    ['factorial(0)', '1'],
    ['factorial(20)', '2432902008176640000'],
    ['factorial(171)', 'no value: 171! is too large to compute (above 170!)'],
    ['factorial(-1)', 'no value: factorial is defined for whole numbers 0, 1, 2, …'],
    ['factorial(2.5)', 'no value: factorial is defined for whole numbers 0, 1, 2, …'],
    ['binomial(5, 2)', '10'],
    ['binomial(5, 7)', '0'],
    ['binomial(0.5, 2)', '-0.125'],
    ['binomial(5, -1)', '0'],
    ['binomial(5, 1.5)', 'no value: binomial(n, k) needs a whole number k (and a result that fits)'],
    ['binomial(100, 50)', '1.008913445455642e+29'],
    ['Phi(0)', '0.5'],
    ['Phi_inv(0.5)', '0'],
    ['Phi_inv(1)', 'no value: Phi_inv(p) is defined only for 0 < p < 1'],
    ['shift(s, 1)', '"Bca"'],
    ['shift("abc", -1)', '"zab"'],
    ['shift("Hello, World!", 27)', '"Ifmmp, Xpsme!"'],
    ['shift("a", 0.5)', 'no value: shift(s, k) needs a whole number k'],
    ['ord("€")', '8364'],
    ['ord("ab")', 'type: ord needs a single character, found "ab"'],
    ['ord(1)', 'type: ord needs text, found a number'],
    ['chr(65)', '"A"'],
    ['chr(55296)', 'no value: chr(55296) is not a character'],
    ['chr(128512)', '"😀"'],
    ['upper("straße")', '"STRASSE"'],
    ['lower("ÀÉ")', '"àé"'],
    ['list(1 m, 2 cm)', 'list(1 m, 2 cm)'],
    ['list(1, "a")', 'type: a list holds either numbers or text, not both: item 2 is text and item 1 is a number'],
    ['list(1 m, 2 s)', 'wrong-units: every number in a list must measure the same thing: item 2 is 2 s, item 1 is 1 m'],
    ['list((1, 2))', 'type: a list holds numbers or text, but item 1 is a vector'],
  ])('%s → %s', (text, expected) => {
    expect(outcome(text)).toBe(expected);
  });

  it('factorial 170 is finite', () => {
    expect(Number.isFinite((run('factorial(170)') as { value: number }).value)).toBe(true);
  });

  it('Phi_inv(0.975)', () => {
    expect((run('Phi_inv(0.975)') as { value: number }).value).toBeCloseTo(1.959964, 6);
  });
});

describe('statistics', () => {
  it.each([
    ['sd((2, 4, 4, 4, 5, 5, 7, 9))', '2.138089935299395'],
    ['sd(list(1))', 'no value: the standard deviation of fewer than two values has no value'],
    ['sd(list("a", "b"))', 'type: sd needs plain numbers, found text'],
    ['sd(list(1 m, 2 m))', 'type: sd needs plain numbers, found a number with units'],
    ['sd(3)', 'type: sd needs a list or a vector, found a number'],
    ['quantile((1, 2, 3, 4), 0.5)', '2.5'],
    ['quantile((5, 1, 3), 0)', '1'],
    ['quantile((5, 1, 3), 1)', '5'],
    ['quantile((1, 2), 1.5)', 'type: quantile: p must be from 0 to 1, found 1.5'],
    ['quantile((1, 2), 1 m)', 'type: quantile: p must be a plain number, found 1 m'],
    ['cumsum((1, 2, 3))', 'list(1, 3, 6)'],
  ])('%s → %s', (text, expected) => {
    expect(outcome(text)).toBe(expected);
  });
});

describe('graphs', () => {
  it.each([
    ['connected([[1, 2], [3, 4]])', 'false'],
    ['connected([[1, 2], [2, 3]])', 'true'],
    ['connected([[1, 2], [2, 3]], (1, 0))', 'false'],
    ['connected((1, 1))', 'true'],
    ['shortest([[1, 2, 5], [2, 3, 1], [1, 3, 10]], 1, 3)', '6'],
    ['shortestroute([[1, 2, 5], [2, 3, 1], [1, 3, 10]], 1, 3)', '(1, 1, 0)'],
    ['shortest([[1, 2, 5], [2, 3, 1], [1, 3, 10]], 1, 3, (1, 0, 1))', '10'],
    ['shortest([[1, 2], [3, 4]], 1, 4)', 'no value: no route joins node 1 to node 4'],
    ['connected(3)', 'type: connected needs an edge matrix first, found a number'],
    ['connected([[1, 2, 3, 4]])', 'type: connected: each edge row needs 2 or 3 numbers (from, to [, weight]), found 4'],
    ['connected([[1, 2]], list(1))', "type: connected: the edges' on/off values must be a vector, found a list"],
    ['connected([[1, 2], [2, 3]], (1, 0, 1))', 'type: connected: 2 edges but 3 on/off values'],
    ['connected([[0, 2]])', 'type: connected: edge 1 joins node 0, but nodes are whole numbers from 1'],
    ['shortest([[1, 2, -1]], 1, 2)', 'type: shortest: edge 1 has the weight -1; weights must be 0 or more'],
    ['shortest([[1, 2]], 1, 5)', 'type: shortest: the end must be a node number from 1 to 2, found 5'],
  ])('%s → %s', (text, expected) => {
    expect(outcome(text)).toBe(expected);
  });
});

describe('seeded draws in the language', () => {
  it('draw the same values for the same stream', () => {
    for (const text of [
      'randint(1, 6)',
      'randreal(0, 1, 0.1)',
      'choose(1, 2, 3)',
      'shuffle(1, 2, 3, 4)',
      'shuffle(list("a", "b", "c"))',
      'randints(5, 1, 6)',
      'uniforms(3, 0, 1)',
      'normals(3, 10, 2)',
      'binomials(4, 10, 0.5)',
      'choices((1, 2, 3), 5)',
      'sample(list("a", "b", "c"), 2)',
    ]) {
      expect(words(text, seeded())).toBe(words(text, seeded()));
    }
    expect(run('shuffle(list("a", "b"))', seeded()).kind).toBe('list');
    expect(run('shuffle((1, 2))', seeded()).kind).toBe('vector');
  });

  it('normals follow the inverse normal of the stream uniforms', () => {
    const r = forSeed('book', 'ex', 3, 'vars');
    const expected: number[] = [];
    for (let i = 0; i < 3; i++) {
      let u = r.uniform(0, 1);
      while (u === 0) u = r.uniform(0, 1);
      expected.push(u);
    }
    const got = run('normals(3, 0, 1)', seeded());
    expect(got.kind).toBe('list');
    const vals = (got as { items: Array<{ value: number }> }).items.map((i) => i.value);
    vals.forEach((v, i) => expect(v).toBeCloseTo(Math.sqrt(2) * erfinv(2 * expected[i] - 1), 6));
  });

  it.each([
    ['randints(0, 1, 6)', 'randints: the count must be a whole number from 1 to 10000, found 0'],
    ['randints(10001, 1, 6)', 'randints: the count must be a whole number from 1 to 10000, found 10001'],
    ['randints(2 m, 1, 6)', 'randints: the count must be a plain number, found 2 m'],
    ['randints(2, 6, 1)', 'randints: the ends must be whole numbers with lo <= hi, found 6 and 1'],
    ['randints(2, 1 m, 6)', 'randints: the lower end must be a plain number, found 1 m'],
    ['uniforms(2, 1, 1)', 'uniforms: the upper end must be above the lower end, found 1 and 1'],
    ['normals(2, 0, -1)', 'normals: the standard deviation must be 0 or more, found -1'],
    ['normals(2, 0 m, 1)', 'normals: the mean must be a plain number, found 0 m'],
    ['binomials(2, 10001, 0.5)', 'binomials: the number of trials must be a whole number from 0 to 10000, found 10001'],
    ['binomials(2, 10, 1.5)', 'binomials: the chance of success must be from 0 to 1, found 1.5'],
    ['binomials(2000, 1000, 0.5)', 'binomials draws 2000 × 1000 trials; at most 1000000 in one call'],
    ['choices(3, 2)', 'choices draws from a list or a vector, found a number'],
    ['sample(3, 2)', 'sample draws from a list or a vector, found a number'],
    ['randint(1.5, 3)', 'randint(1.5, 3): bounds must be integers with lo <= hi'],
    ['randreal(1, 2, 0)', 'randreal(1, 2, 0): need step > 0 and lo <= hi'],
  ])('%s fails', (text, message) => {
    expect(outcome(text, seeded())).toBe(`type: ${message}`);
  });

  it('binomials at the product limit and sample without replacement', () => {
    expect(run('count(binomials(10, 1000, 0.5))', seeded())).toMatchObject({ value: 10 });
    expect(run('count(binomials(100, 10000, 0.5))', seeded())).toMatchObject({ value: 100 });
    expect(outcome('binomials(101, 10000, 0.5)', seeded())).toBe(
      'type: binomials draws 101 × 10000 trials; at most 1000000 in one call',
    );
    expect(outcome('sample((1, 2, 3), 4)', seeded())).toBe(
      'no value: sample draws without replacement, so it cannot take 4 items from 3',
    );
    const s = run('sample((1, 2, 3, 4, 5), 5)', seeded()) as { items: Array<{ value: number }> };
    expect(s.items.map((i) => i.value).sort()).toEqual([1, 2, 3, 4, 5]);
  });
});

describe('data columns', () => {
  it('reads CSV with quotes, blank lines and line ends', () => {
    expect(parseCsv('\ufeffx,y\r\n1,"a, b"\n\n2,"say ""hi"""\r3,')).toEqual([
      ['x', 'y'],
      ['1', 'a, b'],
      ['2', 'say "hi"'],
      ['3', ''],
    ]);
  });

  it.each([
    ['data("spring.csv", "x")', 'list(1, 2.5, -300)'],
    ['data("data/spring.csv", "label")', 'list("a", "b", "c")'],
    ['data("./data/mixed.csv", "v")', 'list("1", "2", "x")'],
    ['sum(data("spring.csv", "x"))', '-296.5'],
    ['data("none.csv", "x")', 'type: data: the book has no file data/none.csv'],
    ['data("spring.csv", "z")', 'type: data: data/spring.csv has no column "z"'],
    ['data("empty.csv", "x")', 'type: data: data/empty.csv has no header line'],
    ['data("header.csv", "x")', 'type: data: data/header.csv has no rows under its header'],
    ['data("holes.csv", "x")', 'type: data: row 3 of data/holes.csv has no value in column "x"'],
    ['data(1, "x")', 'type: data takes a file name and a column name as texts, found a number and text'],
  ])('%s → %s', (text, expected) => {
    setDataFiles({
      'spring.csv': 'x,label\n1,a\n2.5,b\n-3e2,c\n',
      'mixed.csv': new TextEncoder().encode('v\n1\n2\nx\n'),
      'empty.csv': '\n\n',
      'header.csv': 'x,y\n',
      'holes.csv': 'x,y\n1,2\n ,3\n',
    });
    expect(outcome(text)).toBe(expected);
  });

  it('names the files in its fix and caches failures', () => {
    setDataFiles({ 'b.csv': 'x\n1', 'a.csv': 'x\n1' });
    expect(dataFileNames()).toEqual(['a.csv', 'b.csv']);
    const problem = dataColumnProblem('zz.csv', 'x');
    expect(problem?.fix).toBe("put the CSV file in the book's data/ folder, or use one of: a.csv, b.csv");
    expect(dataColumnProblem('zz.csv', 'x')).toBe(problem);
    expect(dataColumnProblem('a.csv', 'x')).toBeNull();
    setDataFiles({});
    expect(dataColumnProblem('a.csv', 'x')?.fix).toBe(
      "put the CSV file in the book's data/ folder (the book has no data/ files yet)",
    );
    setDataFiles({ 'big.csv': 'x\n' + '1\n'.repeat(10001) });
    expect(() => dataColumn('big.csv', 'x')).toThrow(
      'data: data/big.csv has 10001 rows; a column in an expression holds at most 10000',
    );
  });
});

/** Inverse error function by bisection on Math's erf-free formula: a slow independent reference. */
function erfinv(y: number): number {
  // erf via its Taylor series is exact enough for |x| < 3.
  const erf = (x: number) => {
    let term = x;
    let sum = x;
    for (let n = 1; n < 200; n++) {
      term *= (-x * x) / n;
      sum += term / (2 * n + 1);
    }
    return (2 / Math.sqrt(Math.PI)) * sum;
  };
  let lo = -3;
  let hi = 3;
  for (let i = 0; i < 100; i++) {
    const mid = (lo + hi) / 2;
    if (erf(mid) < y) lo = mid;
    else hi = mid;
  }
  return (lo + hi) / 2;
}
