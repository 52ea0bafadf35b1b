// Number display, value text and TeX, tree TeX, embedding and exact
// fractions; every TeX string pinned here must also render in KaTeX.

import katex from 'katex';
import { afterAll, describe, expect, it } from 'vitest';
import {
  evaluateText,
  makeEnv,
  parseExpression,
  parseUnitText,
  quantityOf,
  str,
  makeList,
  vec,
  mat,
  bool,
  num,
  type ParseOptions,
} from '../expr';
import {
  displayNumber,
  numberTex,
  numberText,
  texText,
  textOfExpression,
  unitText,
  valueTex,
  valueText,
} from './display';
import {
  exactDecimal,
  exactValue,
  fractionOf,
  fractionTex,
  fractionText,
  fractionsEqual,
  fractionValue,
  mixedParts,
  reducedFraction,
  smallFraction,
} from './fractions';
import { embedValueTex, expressionTex, isAtomicTex, splitTexList } from './tex';

const pinnedTex: string[] = [];
function tex(s: string): string {
  pinnedTex.push(s);
  return s;
}

afterAll(() => {
  // Every TeX string the tests expect must be something the renderer accepts.
  for (const s of pinnedTex) expect(() => katex.renderToString(s, { throwOnError: true }), s).not.toThrow();
  expect(pinnedTex.length).toBeGreaterThan(40);
});

describe('numbers', () => {
  it.each([
    [3.14159, '3.142', '3.142'],
    [123456.7, '123500', '123\\,500'],
    [1234567.5, '1.235 × 10^6', '1.235 \\times 10^{6}'],
    [0.00012346, '0.0001235', '0.0001235'],
    [0.000012346, '1.235 × 10^-5', '1.235 \\times 10^{-5}'],
    [2.5, '2.5', '2.5'],
    [1e21, '1 × 10^21', '1 \\times 10^{21}'],
    [2 ** 53, '9.007 × 10^15', '9.007 \\times 10^{15}'],
    [-0, '0', '0'],
    [1234567, '1234567', '1\\,234\\,567'],
    [12345.678, '12350', '12\\,350'],
    [1234.5, '1235', '1235'],
    [-2.5e-7, '-2.5 × 10^-7', '-2.5 \\times 10^{-7}'],
    [0.1 + 0.2, '0.3', '0.3'],
    [-99999.5, '-100000', '-100\\,000'],
  ])('%s is shown as %s', (x, text, texForm) => {
    expect(numberText(x)).toBe(text);
    expect(numberTex(x)).toBe(tex(texForm));
  });

  it('refuses what is not finite', () => {
    expect(() => displayNumber(Infinity)).toThrow('cannot display Infinity');
    expect(() => displayNumber(NaN)).toThrow('cannot display NaN');
    expect(displayNumber(1234567.5)).toEqual({ mantissa: '1.235', exponent: 6 });
  });
});

describe('values', () => {
  const q = (x: number, unit: string) => quantityOf(x, unit);
  it.each([
    ['90 deg', q(90, 'deg'), '90°', '90^{\\circ}'],
    ['20 degC', q(20, 'degC'), '20 °C', '20\\,\\mathrm{{}^{\\circ}C}'],
    ['5 kohm', q(5, 'kohm'), '5 kohm', '5\\,\\mathrm{kohm}'],
    ['5 kΩ', q(5, 'k\u2126'), '5 k\u2126', '5\\,\\mathrm{k\\Omega}'],
    ['3 ohm', q(3, 'ohm'), '3 Ω', '3\\,\\mathrm{\\Omega}'],
    ['3 m/s^2', q(3, 'm/s^2'), '3 m/s^2', '3\\,\\mathrm{m/s^{2}}'],
    ['2 1/(m s)', q(2, 'kg/(m s)'), '2 kg/(m s)', '2\\,\\mathrm{kg/(m\\,s)}'],
    ['4 s^-1', q(4, 's^-1'), '4 s^-1', '4\\,\\mathrm{s^{-1}}'],
    ['texts', makeList([str('a'), str('b')]), '[“a”, “b”]', '\\left[\\text{“a”}, \\text{“b”}\\right]'],
    ['numbers', makeList([num(1.5), num(2)]), '[1.5, 2]', '\\left[1.5, 2\\right]'],
    ['vector', vec([1, -2.5]), '(1, -2.5)', '\\left(1, -2.5\\right)'],
    [
      'matrix',
      mat([
        [1, 2],
        [3, 4],
      ]),
      '[[1, 2], [3, 4]]',
      '\\begin{pmatrix}1 & 2 \\\\ 3 & 4\\end{pmatrix}',
    ],
    ['boolean', bool(true), 'true', '\\text{true}'],
    ['text', str('50% of $x_1'), '50% of $x_1', '\\text{50\\% of \\$x\\_1}'],
  ])('%s', (_, value, text, texForm) => {
    expect(valueText(value)).toBe(text);
    expect(valueTex(value)).toBe(tex(texForm));
  });

  it('converts to the unit asked for first', () => {
    expect(valueText(quantityOf(1500, 'm'), { unit: 'km' })).toBe('1.5 km');
    expect(valueTex(quantityOf(1500, 'm'), { unit: parseUnitText('km') })).toBe(tex('1.5\\,\\mathrm{km}'));
    expect(() => valueText(num(2), { unit: 'm' })).toThrow('has no units');
    expect(textOfExpression('a * 2', makeEnv({ vars: { a: 1.5 } }))).toBe('3');
    expect(unitText(parseUnitText('degree'))).toBe('°');
  });

  it('escapes every special character of TeX text', () => {
    expect(texText('\\{}$&#_%^~')).toBe(
      tex('\\text{\\textbackslash{}\\{\\}\\$\\&\\#\\_\\%\\textasciicircum{}\\textasciitilde{}}'),
    );
  });
});

describe('expressionTex', () => {
  const A: ParseOptions = { mode: 'author', names: ['x', 'y', 'k', 'n', 'x_1', 'alpha_max', 'xs', 'v', 'f', 'theta'] };
  const L: ParseOptions = { mode: 'learner', names: ['x', 'y'] };
  it.each([
    ['2*x', A, {}, '2 \\cdot x'],
    ['2x', L, {}, '2x'],
    ['2*sin(x)', A, { textbook: true }, '2\\sin\\left(x\\right)'],
    ['2*(x + 1)', A, { textbook: true }, '2\\left(x + 1\\right)'],
    ['2*3', A, { textbook: true }, '2 \\cdot 3'],
    ['1/2*3', A, {}, '\\frac{1}{2} \\cdot 3'],
    ['x_1', A, {}, 'x_{1}'],
    ['alpha_max', A, {}, '\\alpha_{\\mathit{max}}'],
    ['theta^2', A, {}, '\\theta^{2}'],
    ['x y', L, {}, 'x y'],
    ['1.5e-03 + .5', A, {}, '1.5 \\times 10^{-3} + 0.5'],
    ['2E+10', A, {}, '2 \\times 10^{10}'],
    ['sin(x)^2', A, {}, '\\left(\\sin\\left(x\\right)\\right)^{2}'],
    ['(x + 1)^2', A, {}, '\\left(x + 1\\right)^{2}'],
    ['-x^2', A, {}, '-x^{2}'],
    ['(-x)^2', A, {}, '\\left(-x\\right)^{2}'],
    ['x - (y - 1)', A, {}, 'x - \\left(y - 1\\right)'],
    ['(x - y) - 1', A, {}, 'x - y - 1'],
    ['x * (y * 2)', A, {}, 'x \\cdot \\left(y \\cdot 2\\right)'],
    ['x * y / 2', A, {}, '\\frac{x \\cdot y}{2}'],
    ['x * (y / 2)', A, {}, 'x \\cdot \\frac{y}{2}'],
    ['sum(k^2, k, 1..n)', A, {}, '\\sum_{k=1}^{n} k^{2}'],
    ['sum(k + 1, k, 1..n)', A, {}, '\\sum_{k=1}^{n} \\left(k + 1\\right)'],
    ['sum(k, k, xs)', A, {}, '\\sum_{k \\in \\mathit{xs}} k'],
    ['mean(k, k, 1..n)', A, {}, '\\operatorname*{mean}_{k=1}^{n} k'],
    ['mean(xs)', A, {}, '\\overline{\\mathit{xs}}'],
    ['sum(xs)', A, {}, '\\operatorname{sum}\\left(\\mathit{xs}\\right)'],
    ['count(k > 2, k, 1..n)', A, {}, '\\#\\left\\{k \\in \\{1, \\ldots, n\\} : k > 2\\right\\}'],
    ['if(x > 0, 1, -1)', A, {}, '\\begin{cases} 1 & \\text{if } x > 0 \\\\ -1 & \\text{otherwise} \\end{cases}'],
    ['mod(x + 1, 3)', A, {}, '\\left(x + 1\\right) \\operatorname{mod} 3'],
    ['div(x, 3)', A, {}, '\\left\\lfloor \\frac{x}{3} \\right\\rfloor'],
    ['factorial(n)', A, {}, 'n!'],
    ['factorial(n + 1)', A, {}, '\\left(n + 1\\right)!'],
    ['binomial(n, 2)', A, {}, '\\binom{n}{2}'],
    ['list(1, 2)', A, {}, '\\left[1, 2\\right]'],
    ['sqrt(x)', A, {}, '\\sqrt{x}'],
    ['abs(x)', A, {}, '\\left|x\\right|'],
    ['norm(v)', A, {}, '\\left\\lVert v\\right\\rVert'],
    ['log10(x) + Phi_inv(0.5)', A, {}, '\\log_{10}\\left(x\\right) + \\Phi^{-1}\\left(0.5\\right)'],
    ['randint(1, 6)', A, {}, '\\operatorname{randint}\\left(1, 6\\right)'],
    ['(1, 2)', A, {}, '\\left(1, 2\\right)'],
    ['[[1, 2], [3, 4]]', A, {}, '\\begin{pmatrix}1 & 2 \\\\ 3 & 4\\end{pmatrix}'],
    ['3 m/s^2', A, {}, '3\\,\\mathrm{m/s^{2}}'],
    ['(3 m)^2', A, {}, '\\left(3\\,\\mathrm{m}\\right)^{2}'],
    ['x in cm', A, {}, 'x\\;\\text{in}\\;\\mathrm{cm}'],
    ['xs[1]', A, {}, '\\mathit{xs}_{1}'],
    ['x_1[2][3]', A, {}, '{x_{1}}_{2, 3}'],
    ['"a_b"', A, {}, '\\text{“a\\_b”}'],
  ])('%s', (text, options, texOptions, expected) => {
    expect(expressionTex(parseExpression(text, options), texOptions)).toBe(tex(expected));
  });

  it.each([
    ['x > 0 and y <= 1', 'x > 0 \\;\\text{and}\\; y \\le 1'],
    ['x > 0 or y > 0 and x < 1', 'x > 0 \\;\\text{or}\\; y > 0 \\;\\text{and}\\; x < 1'],
    ['(x > 0 or y > 0) and x < 1', '\\left(x > 0 \\;\\text{or}\\; y > 0\\right) \\;\\text{and}\\; x < 1'],
    ['not x != 1', '\\lnot x \\ne 1'],
    ['x in 0..1', '0 \\le x \\le 1'],
  ])('conditions: %s', (text, expected) => {
    expect(expressionTex(parseExpression(text, { mode: 'author', names: ['x', 'y'], logic: true }))).toBe(
      tex(expected),
    );
  });
});

describe('embedding values', () => {
  it.each([
    ['2 \\cdot', '-3', '', '{\\left(-3\\right)}'],
    ['x =', '-3', '', '{-3}'],
    ['', '-3', '+ 1', '{-3}'],
    ['\\le', '-3', '', '{-3}'],
    ['\\text{so}', '-3', '', '{-3}'],
    ['a', '3', '^2', '{3}'],
    ['a', 'x + 1', '^2', '{\\left(x + 1\\right)}'],
    ['a', '-3', "'", '{\\left(-3\\right)}'],
    ['1 /', 'x + 1', '', '{\\left(x + 1\\right)}'],
    ['2', '\\sqrt{2}', '', '{\\left(\\sqrt{2}\\right)}'],
    ['a +', '\\sqrt{2}', '', '{\\sqrt{2}}'],
    ['a +', '\\left(1, 2\\right)', '^T', '{\\left(1, 2\\right)}'],
    ['a +', '12\\,345.5', '^2', '{12\\,345.5}'],
  ])('after %j: %s before %j', (before, value, after, expected) => {
    expect(embedValueTex(before, value, after)).toBe(expected);
    pinnedTex.push(`${before}${expected}${after}`);
  });

  it('knows atomic TeX', () => {
    expect(
      ['12\\,345.5', '\\text{ab}', '\\begin{pmatrix}1\\end{pmatrix}', '\\left(1, \\left(2\\right)\\right)'].map(
        isAtomicTex,
      ),
    ).toEqual([true, true, true, true]);
    expect(['-3', '\\text{a{b}}', '\\left(1\\right) + \\left(2\\right)', 'x'].map(isAtomicTex)).toEqual([
      false,
      false,
      false,
      false,
    ]);
  });

  it('splits long lists at their top-level commas', () => {
    expect(splitTexList('\\left[1, \\left(2, 3\\right), \\text{a,b}, 12\\,345, {5, 6}\\right]')).toEqual([
      '\\left[1,',
      '\\left(2, 3\\right),',
      '\\text{a,b},',
      '12\\,345,',
      '{5, 6}\\right]',
    ]);
    expect(splitTexList('\\left(1, 2, 3, 4\\right)')).toEqual(['\\left(1,', '2,', '3,', '4\\right)']);
    expect(splitTexList('\\left[1, 2, 3\\right]')).toBeUndefined();
    expect(splitTexList('1, 2, 3, 4')).toBeUndefined();
  });
});

describe('fractions', () => {
  const f = (num: number, den: number) => ({ num, den });
  it.each([
    [1 / 3, f(1, 3)],
    [0.1 + 0.2, f(3, 10)],
    [Math.PI, undefined],
    [-0.75, f(-3, 4)],
    [0, f(0, 1)],
    [2, f(2, 1)],
    [1 / 10000, f(1, 10000)],
    [1 / 10001, undefined],
    [Infinity, undefined],
  ])('fractionOf(%s)', (x, expected) => {
    expect(fractionOf(x)).toEqual(expected);
  });

  it.each([
    [0.75, f(3, 4)],
    [0.1, f(1, 10)],
    [1 / 12, f(1, 12)],
    [1 / 13, undefined],
    [2, undefined],
    [-2.5, f(-5, 2)],
  ])('smallFraction(%s)', (x, expected) => {
    expect(smallFraction(x)).toEqual(expected);
    expect(smallFraction(0.1, 9)).toBeUndefined();
  });

  it('reduces, moving the sign to the numerator', () => {
    expect(reducedFraction(4, -6)).toEqual(f(-2, 3));
    expect(Object.is(reducedFraction(0, -5)!.num, 0)).toBe(true);
    expect(reducedFraction(1, 0)).toBeUndefined();
    expect(reducedFraction(1.5, 2)).toBeUndefined();
    expect(reducedFraction(2 ** 53, 2)).toBeUndefined();
    expect(reducedFraction(Number.MAX_SAFE_INTEGER, 1)).toEqual(f(Number.MAX_SAFE_INTEGER, 1));
  });

  it.each([
    ['0.125', f(1, 8)],
    ['2.5e3', f(2500, 1)],
    ['.5', f(1, 2)],
    ['5.', f(5, 1)],
    ['1e40', undefined],
    ['1e15', f(1e15, 1)],
    ['0.000', f(0, 1)],
    ['1e-16', f(1, 1e16)],
    ['1e-41', undefined],
    ['.', undefined],
    ['1.2.3', undefined],
    ['-1', undefined],
    ['9007199254740992', undefined],
  ])('exactDecimal(%j)', (text, expected) => {
    expect(exactDecimal(text)).toEqual(
      expected === undefined ? undefined : expected.den > Number.MAX_SAFE_INTEGER ? undefined : expected,
    );
  });

  it.each([
    ['0.1 + 0.2', f(3, 10)],
    ['2^-2', f(1, 4)],
    ['1/(1 - 1)', undefined],
    ['-(1/3) * 3', f(-1, 1)],
    ['a / 4', f(3, 8)],
    ['b + 1', f(4, 3)],
    ['abs(-2/3) + min(1/2, 1/3) - max(1, 2)', f(-1, 1)],
    ['2^64', undefined],
    ['1^64 + 0^64', f(1, 1)],
    ['1^65', undefined],
    ['(-1)^-64', f(1, 1)],
    ['2^52 * 2', undefined],
    ['(1/2)^65', undefined],
    ['sqrt(4)', undefined],
    ['0^-1', undefined],
  ])('exactValue(%s)', (text, expected) => {
    const vars = new Map([
      ['a', num(1.5)],
      ['b', num(1 / 3)],
    ]);
    expect(exactValue(parseExpression(text, { mode: 'author', names: ['a', 'b'] }), vars)).toEqual(expected);
  });

  it('writes fractions as text and TeX', () => {
    expect(fractionText(f(-3, 2), true)).toBe('-1 1/2');
    expect(fractionText(f(-3, 2))).toBe('-3/2');
    expect(fractionText(f(1, 2), true)).toBe('1/2');
    expect(fractionText(f(4, 1), true)).toBe('4');
    expect(fractionTex(f(7, 3), true)).toBe(tex('2\\frac{1}{3}'));
    expect(fractionTex(f(-1, 2))).toBe(tex('-\\frac{1}{2}'));
    expect(fractionTex(f(-7, 3), true)).toBe(tex('-2\\frac{1}{3}'));
    expect(fractionTex(f(-7, 3))).toBe(tex('-\\frac{7}{3}'));
    expect(mixedParts(f(-7, 3))).toEqual({ sign: -1, whole: 2, num: 1, den: 3 });
    expect(fractionsEqual(f(1, 2), f(1, 2))).toBe(true);
    expect(fractionValue(f(1, 4))).toBe(0.25);
  });
});

describe('display of evaluated expressions', () => {
  it('uses the same rules for values from the evaluator', () => {
    expect(valueText(evaluateText(makeEnv(), '1234567.5'))).toBe('1.235 × 10^6');
  });
});
