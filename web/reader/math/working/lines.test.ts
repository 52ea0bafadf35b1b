// Working lines in arithmetic, algebra and the calculator, with the English
// messages learners read.

import { describe, expect, it } from 'vitest';
import { isKnownMessage } from '../messages';
import { calculatorNumber, checkLine, checkLines, type LineResult, type WorkingMode } from './index';

const ARITH = ' The scratch paper takes numbers, + − × ÷, whole-number powers (^) and parentheses.';
const ALG =
  ' The scratch paper takes numbers, letters, + − × ÷, powers (^), parentheses and functions such as sqrt, sin, exp and ln.';
const CALC =
  ' The scratch paper takes numbers, + − × ÷, powers (^), parentheses, functions such as sqrt and ln, names given a value on a row above, and sums such as sum([1, 2, 3]).';

function run(mode: WorkingMode, lines: string[], options = {}): LineResult[] {
  const results = checkLines(lines, mode, options);
  for (const r of results) if (r.learner) expect(isKnownMessage(r.learner), JSON.stringify(r.learner)).toBe(true);
  return results;
}

function last(mode: WorkingMode, lines: string[], options = {}): [string, string] {
  const r = run(mode, lines, options).at(-1)!;
  return [r.status, r.message];
}

describe('arithmetic', () => {
  it.each([
    [['52 / 1.8 ≈ 28.9'], 'holds', 'Holds, rounded to one decimal place.'],
    [['52 / 1.8 = 28.9'], 'differs', 'The two sides are not exactly equal. If you rounded, write ≈ instead of =.'],
    [['52 / 1.8 ≈ 28.8'], 'differs', 'Rounded to one decimal place, the two sides differ.'],
    [['1/3 = 0.333'], 'differs', 'The two sides are not exactly equal. If you rounded, write ≈ instead of =.'],
    [['0.1 + 0.2 = 0.3'], 'holds', 'Holds.'],
    [['2 + 2 = 5'], 'differs', 'The two sides differ.'],
    [['2 + 2 = 4 = 2 · 2 = 5'], 'differs', 'The third and fourth sides differ.'],
    [['1234 ≈ 1200 = 1200'], 'holds', 'Holds, rounded to the nearest hundred.'],
    [['1/3 ≈ 0.33 ≈ 0.3'], 'holds', 'Holds, with the rounding written.'],
    [['7 / 3 ≈ 2.333 × 10^0'], 'holds', 'Holds, rounded to three decimal places.'],
    [['2^0.5 ≈ 1.414'], 'unreadable', 'Powers here must be whole numbers, such as 2^3 or 10^-2.' + ARITH],
    [
      ['x + 1 = 2'],
      'unreadable',
      'Names such as "x" are not part of this working; only a name before the first = is allowed, as a label.' + ARITH,
    ],
    [['x = 2 + 3'], 'note', 'A note: "x =" names the line, and one side is left, so there is nothing to check.'],
    [['2 + 3'], 'note', 'A note: there is no = or ≈ to check.'],
    [['2 + 2', '= 4'], 'holds', 'Holds.'],
    [['2 + 2', '= 5'], 'differs', 'The end of the line above and the side after it differ.'],
    [
      ['= 4'],
      'unreadable',
      'This line starts with =, so it continues the line above, but there is no line above.' + ARITH,
    ],
    [
      ['2 + 2 =', '= 4'],
      'unreadable',
      'This line starts with =, but the line above ends with = and nothing after it.' + ARITH,
    ],
    [['2 + = 4'], 'unreadable', '"2 +" is not complete: a value is missing.' + ARITH],
    [
      ['2 = = 2'],
      'unreadable',
      'A side is empty: write something on both sides of each = and ≈ (one = between two sides).' + ARITH,
    ],
    [['1/0 = 2'], 'unreadable', 'A side has no value (for example, it divides by zero).' + ARITH],
    [['52 / 1.8 ≈ 29 - 0.1'], 'unreadable', 'After ≈, write the rounded number, as in 52 / 1.8 ≈ 28.9.' + ARITH],
    [['2 < 3 = 1'], 'unreadable', 'Working checks equalities with = and ≈, not inequalities.' + ARITH],
    [['sqrt(4) = 2'], 'unreadable', 'Functions such as sqrt are not part of this working.' + ARITH],
    [['√4 = 2'], 'unreadable', 'Functions such as √ are not part of this working.' + ARITH],
    [['2 m = 200 cm'], 'unreadable', 'Units are not part of this working.' + ARITH],
    [['(1, 2) = 3'], 'unreadable', 'Vectors, matrices and lists are not part of this working.' + ARITH],
    [['2 + ж = 3'], 'unreadable', '"ж" cannot be read here; use the letters a to z.' + ARITH],
    [['(2 + 3 = 5'], 'unreadable', 'Expected ")" to close the parenthesis, found the end.' + ARITH],
    [['"2" = 2'], 'unreadable', 'Quotes are not part of working.' + ARITH],
    [
      ["f(2)' = 3"],
      'unreadable',
      "A prime after a bracket is not worked out here: the paper does not differentiate. Name the function on a row above, as in f(x) = x^2, and write its derivative yourself, as in f'(x) = 2x." +
        ARITH,
    ],
    [
      ['1'.repeat(1001)],
      'unreadable',
      'This line is longer than a thousand characters; split it into several lines.' + ARITH,
    ],
    [['   '], 'empty', ''],
  ])('%j', (lines, status, message) => {
    expect(last('arithmetic', lines)).toEqual([status, message]);
  });

  it('judges rounding on exact values at the bound of the place', () => {
    expect(last('arithmetic', ['0.125 ≈ 0.13'])[0]).toBe('holds');
    expect(last('arithmetic', ['0.125 ≈ 0.12'])[0]).toBe('holds');
    expect(last('arithmetic', ['0.1251 ≈ 0.12'])[0]).toBe('differs');
    expect(last('arithmetic', ['2^1000 / 2^999 = 2'])[0]).toBe('holds');
    expect(last('arithmetic', ['10^20 + 1 = 10^20'])).toEqual(['differs', 'The two sides differ.']);
    expect(last('arithmetic', ['10^400 = 10^400'])[0]).toBe('unreadable');
    // Exact values reach down to 1/2^4096: the doubles are both 0, the exact sides differ.
    expect(last('arithmetic', ['2^-4096 = 0'])).toEqual([
      'differs',
      'The two sides are not exactly equal. If you rounded, write ≈ instead of =.',
    ]);
    // One step further there is no exact value, and the doubles decide.
    expect(last('arithmetic', ['2^-4097 = 0'])).toEqual(['holds', 'Holds.']);
    expect(last('arithmetic', ['0.5^4096 = 0'])[0]).toBe('differs');
  });
});

describe('algebra', () => {
  it.each([
    [['(a + b)^2 = a^2 + 2ab + b^2'], 'holds', 'Holds for every value of a and b.'],
    [
      ['(a + b)^2 = a^2 + b^2'],
      'differs',
      'The two sides are not equal for every value of a and b. Working checks identities (expanding, simplifying), not the steps of solving an equation.',
    ],
    [
      ['sqrt(x^2) = x'],
      'differs',
      'The two sides are not equal for every value of x. Working checks identities (expanding, simplifying), not the steps of solving an equation.',
    ],
    [['ln(a*b) = ln(a) + ln(b)'], 'holds', 'Holds wherever both sides have a value.'],
    [['2(x + 1) = 2x + 2 = 2(1 + x)'], 'holds', 'Holds for every value of x.'],
    [['x_1 + x1 = x1 + x_1'], 'holds', 'Holds for every value of x1 and x_1.'],
    [['sinx = 1'], 'unreadable', 'Write sin(x), with parentheses, for the function sin.' + ALG],
    [['x ≈ 2'], 'unreadable', '≈ compares numbers; between expressions with letters, write =.' + ALG],
    [['sqrt(-x^2 - 1) = x'], 'unreadable', 'These sides have a value for too few values of x to check.' + ALG],
    [['2 + 2 = 4'], 'holds', 'Holds.'],
    [
      ['floor(x) = x'],
      'differs',
      'The two sides are not equal for every value of x. Working checks identities (expanding, simplifying), not the steps of solving an equation.',
    ],
    [['x > 2 = 1'], 'unreadable', 'Working checks equalities with = and ≈, not inequalities.' + ALG],
  ])('%j', (lines, status, message) => {
    expect(last('algebra', lines)).toEqual([status, message]);
  });
});

describe('calculator', () => {
  it('shows values, binds names and uses them below', () => {
    const [r1, r2, r3, r4] = run('calculator', ['r1 = 3.1 − 3.2', '2r1', 'r2', 'r3 = r1 * 10 = −1']);
    expect([r1.status, r1.value, r1.binds?.name]).toEqual(['value', '−0.1', 'r1']);
    expect(r1.binds?.binding.exact).toEqual({ n: -1n, d: 10n });
    expect([r2.status, r2.value]).toEqual(['value', '−0.2']);
    expect([r3.status, r3.letters, r3.message]).toEqual([
      'unreadable',
      true,
      '"r2" has no value yet: give it one on a row above, as in r2 = 2 + 3.' + CALC,
    ]);
    expect([r4.status, r4.value, r4.message]).toEqual(['holds', '−1', 'Holds.']);
  });

  it.each([
    [['pi = 3'], '"pi" is a constant here, so it cannot keep a value; choose another name.'],
    [['sin = 3'], '"sin" is a function of the language, so it cannot keep a value; choose another name.'],
    [['in = 3'], '"in" is a word of the language, so it cannot keep a value; choose another name.'],
    [['größe = 3'], 'A name that keeps a value uses the letters a to z, digits and _, as in r1; "größe" cannot.'],
    [['2 > 1'], 'Working checks equalities with = and ≈, not inequalities.'],
    [['sum(k^2, k, 1..3) = 14', '"a" + 1'], 'Quotes are not part of working.'],
  ])('%j is refused', (lines, reason) => {
    expect(last('calculator', lines)).toEqual(['unreadable', reason + CALC]);
  });

  it('treats lines that are not mathematics as notes', () => {
    expect(last('calculator', ['see above'])).toEqual(['note', 'A note.']);
    expect(last('calculator', ['sum(k^2, k, 1..3) = 14'])).toEqual(['holds', 'Holds.']);
    expect(run('calculator', ['v = (1, 2)'])[0]).toMatchObject({ status: 'value', value: '(1, 2)' });
    expect(run('calculator', ["x' = 2", "x' + 1"])[1]).toMatchObject({ status: 'value', value: '3' });
  });

  it.each([
    [-0.1, '−0.1'],
    [1 / 3, '0.3333333333'],
    [2 ** 53 - 1, '9007199254740991'],
    [2 ** 60, '1152921505000000000'],
    [-5, '−5'],
    [1e21, '1e+21'],
    [-1e-20, '−1e-20'],
    [0.1 + 0.2, '0.3'],
  ])('writes %s as %s', (x, text) => {
    expect(calculatorNumber(x)).toBe(text);
  });
});

describe('rows to plot', () => {
  const plot = (line: string, equations = false) =>
    checkLine(line, 'calculator', undefined, { functions: true, equations });
  it.each([
    ['f(x) = x^2', 'x', []],
    ['a*x + 1', 'x', ['a']],
    ['a + 1', 'a', []],
    ['y = 2x + 1', 'x', []],
  ])('%s is a function row along %s', (line, axis, sliders) => {
    const r = plot(line, true);
    expect([r.status, r.message, r.plot?.kind, r.plot?.axis, r.plot?.sliders]).toEqual([
      'function',
      'A function you can plot.',
      'function',
      axis,
      sliders,
    ]);
  });

  it('evaluates function rows with slider values', () => {
    const r = plot('a*x + 1');
    expect(r.plot!.at(2, 3)).toBe(7);
    expect(r.plot!.at(2)).toBe(3);
    expect(r.plot!.tex).toBe('a \\cdot x + 1');
    expect(plot('2x + 1').plot!.tex).toBe('2x + 1');
    expect(plot('f(x) = sqrt(x)').plot!.at(-1)).toBeUndefined();
  });

  it('asks for an axis or refuses y as a slider', () => {
    expect([plot('a + b').status, plot('a + b').letters, plot('a + b').message]).toEqual([
      'unreadable',
      true,
      'These letters have no values yet: give them values on rows above, or name the one to plot along, as in f(a) = …' +
        CALC,
    ]);
    expect(plot('x*y + 1', true).message).toBe(
      'y runs up the plot, so it cannot be a slider: to draw where the row holds, write it as an equation, as in x^2 + y^2 = 1.' +
        CALC,
    );
  });

  it('reads equations in x and y', () => {
    const r = plot('x^2 + y^2 = 4', true);
    expect([r.status, r.message, r.plot?.kind, r.plot?.text, r.plot?.tex]).toEqual([
      'function',
      'An equation you can plot.',
      'equation',
      'x^2 + y^2 = 4',
      'x^{2} + y^{2} = 4',
    ]);
    expect(r.plot!.at(2, 0)).toBe(0);
    expect(plot('x^2 + y^2 = 4', false).status).not.toBe('function');
    expect(plot('see above', true)).toMatchObject({ status: 'note', message: 'A note.' });
  });
});
