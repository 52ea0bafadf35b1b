import { describe, expect, it } from 'vitest';
import { ExprError } from './errors';
import {
  childrenOf,
  expressionText,
  parseExpression,
  parseUnitText,
  walk,
  type Node,
  type ParseOptions,
} from './parser';

const A: ParseOptions = { mode: 'author' };
const L: ParseOptions = { mode: 'learner' };

/** A compact fully parenthesised form of a tree, for comparing shapes. */
function shape(n: Node): string {
  switch (n.type) {
    case 'number':
      return n.raw;
    case 'quantity':
      return `[${n.raw} ${n.unit.toString()}]`;
    case 'name':
      return n.name;
    case 'string':
      return JSON.stringify(n.value);
    case 'unary':
      return `(${n.op} ${shape(n.arg)})`;
    case 'binary':
      return `(${shape(n.left)} ${n.implicit ? '·' : n.op} ${shape(n.right)})`;
    case 'logic':
      return `(${shape(n.left)} ${n.op} ${shape(n.right)})`;
    case 'compare':
      return `(${n.args.map((a, i) => (i ? `${n.ops[i - 1]} ` : '') + shape(a)).join(' ')})`;
    case 'call':
      return `${n.radical ? '√' : ''}${n.name}(${n.args.map(shape).join(', ')})`;
    case 'vector':
      return `${n.brackets ? 'v[' : 'v('}${n.items.map(shape).join(', ')}${n.brackets ? ']' : ')'}`;
    case 'matrix':
      return `M[${n.rows.map((r) => r.map(shape).join(' ')).join('; ')}]`;
    case 'range':
      return `${shape(n.lo)}..${shape(n.hi)}`;
    case 'between':
      return `(${shape(n.arg)} in ${shape(n.lo)}..${shape(n.hi)})`;
    case 'convert':
      return `(${shape(n.arg)} -> ${n.unit.toString()})`;
    case 'with-unit':
      return `(${shape(n.arg)} with ${n.unit.toString()})`;
    case 'index':
      return `${shape(n.arg)}{${shape(n.index)}}`;
  }
}

function fails(text: string, opts: ParseOptions): ExprError {
  try {
    parseExpression(text, opts);
  } catch (e) {
    expect(e).toBeInstanceOf(ExprError);
    return e as ExprError;
  }
  throw new Error(`expected ${JSON.stringify(text)} to fail`);
}

describe('precedence and associativity', () => {
  it.each([
    ['1 + 2 * 3', '(1 + (2 * 3))'],
    ['a - b - c', '((a - b) - c)'],
    ['a / b / c', '((a / b) / c)'],
    ['-2^2', '(- (2 ^ 2))'],
    ['2^3^2', '(2 ^ (3 ^ 2))'],
    ['2^-1', '(2 ^ (- 1))'],
    ['-a * b', '((- a) * b)'],
    ['(1 + 2) * 3', '((1 + 2) * 3)'],
    ['2 * -3', '(2 * (- 3))'],
    ['+x', '(+ x)'],
    ['f(x, y + 1)', 'f(x, (y + 1))'],
    ['(1, 2)', 'v(1, 2)'],
    ['[1, 2]', 'v[1, 2]'],
    ['(1)', '1'],
    ['[[1, 2], [3, 4]]', 'M[1 2; 3 4]'],
    ['[[1], [2]]', 'M[1; 2]'],
    ['([1, 2], [3, 4])', 'v(v[1, 2], v[3, 4])'],
    ['xs[1]', 'xs{1}'],
    ['M[i][j]', 'M{i}{j}'],
    ['"ab"[2]', '"ab"{2}'],
    ['(xs)[1]', 'xs{1}'],
    ['"a\\"b\\\'c\\\\"', '"a\\"b\'c\\\\"'],
    ["'it'", '"it"'],
    ['randvec(2, -5..5)', 'randvec(2, (- 5)..5)'],
    ['sum(k^2, k, 1..n)', 'sum((k ^ 2), k, 1..n)'],
    ['sum(k, k, 1..n + 1)', 'sum(k, k, 1..(n + 1))'],
    ['mean(x, x, xs)', 'mean(x, x, xs)'],
    ['if(x > 0, 1, 0)', 'if((x > 0), 1, 0)'],
    ['count(x > 1 and x < 3, x, xs)', 'count(((x > 1) and (x < 3)), x, xs)'],
    ['1e3 + .5 + 2.5E-2', '((1e3 + .5) + 2.5E-2)'],
  ])('author %s', (text, expected) => {
    expect(shape(parseExpression(text, A))).toBe(expected);
  });

  it.each([
    ['x in 0..5', '(x in 0..5)'],
    ['0 < x < 5', '(0 < x < 5)'],
    ['x > 0 and y > 0 or z', '(((x > 0) and (y > 0)) or z)'],
    ['not x > 0', '(not (x > 0))'],
    ['a == b != c', '(a == b != c)'],
    ['x + 1 >= 2 * y', '((x + 1) >= (2 * y))'],
  ])('logic %s', (text, expected) => {
    expect(shape(parseExpression(text, { mode: 'author', logic: true }))).toBe(expected);
  });
});

describe('units after numbers', () => {
  it.each([
    ['9.8 m/s^2', '[9.8 m/s^2]', A],
    ['5 km/h', '[5 km/h]', A],
    ['1 kg m^2 s^-2', '[1 kg m^2/s^2]', A],
    ['8 J/(mol K)', '[8 J/(mol K)]', A],
    ['2 m^(-1)', '[2 1/m]', A],
    ['3 m^0.5', '[3 m^0.5]', A],
    ['20 °C', '[20 °C]', A],
    ['5 kΩ', '[5 kΩ]', A],
    ['5 k\u2126', '[5 k\u2126]', A],
    ['5 k\u2126', '[5 k\u2126]', L],
    ['3 m + 4 cm in mm', '(([3 m] + [4 cm]) -> mm)', A],
    ['5/2 m', '(5 / [2 m])', A],
    ['5/2 m', '((5 / 2) with m)', L],
    ['(2 + 3) m', '((2 + 3) with m)', A],
    ['2^3 m', '((2 ^ 3) with m)', A],
    ['pi rad', '(pi with rad)', A],
    ['sqrt(2) m', '(sqrt(2) with m)', A],
    ['x in km/h', '(x -> km/h)', A],
    ['x in 1/s', '(x -> 1/s)', A],
    ['x in (m/s)^2', '(x -> m^2/s^2)', A],
    ['5 m*s', '[5 m s]', L],
    ['5 m²', '[5 m^2]', L],
    ['3 s⁻¹', '[3 1/s]', L],
  ])('%s (%s)', (text, expected, opts) => {
    expect(shape(parseExpression(text, opts))).toBe(expected);
  });

  it('a variable named like a unit is a unit after a number in author mode only', () => {
    expect(shape(parseExpression('2 m', { mode: 'author', names: ['m'] }))).toBe('[2 m]');
    expect(shape(parseExpression('2 m', { mode: 'learner', names: ['m'] }))).toBe('(2 · m)');
  });
});

describe('learner reading', () => {
  it.each([
    ['2x', ['x'], '(2 · x)'],
    ['3x4', [], '(3 * 4)'],
    ['3 x 4', [], '(3 * 4)'],
    ['3x2.5', [], '(3 * 2.5)'],
    ['ab', ['a', 'b'], '(a · b)'],
    ['abc', [], 'abc'],
    ['2pi', [], '(2 · pi)'],
    ['2πr', ['r'], '((2 · pi) · r)'],
    ['sin(x)', ['x'], 'sin(x)'],
    ['sin (x)', ['x'], 'sin(x)'],
    ['a(b)', ['a', 'b'], '(a · b)'],
    ['f(x)', ['x'], 'f(x)'],
    ['1/2x', ['x'], '((1 / 2) · x)'],
    ['x²', ['x'], '(x ^ 2)'],
    ['2 × 3 ÷ 4', [], '((2 * 3) / 4)'],
    ['2 − 3', [], '(2 - 3)'],
    ['2 — 3', [], '(2 - 3)'],
    ['x**2', ['x'], '(x ^ 2)'],
    ['√x + 1', ['x'], '(√sqrt(x) + 1)'],
    ['arcsin(x)', ['x'], 'asin(x)'],
    ['tg x', ['x'], 'tan(x)'],
    ['[1, 2][1]', [], '(v[1, 2] · v[1])'],
    ['θ + α', [], '(theta + alpha)'],
    ['sum(k^2, k, 1..3)', [], 'sum((k ^ 2), k, 1..3)'],
    ['45º', [], '[45 °]'],
  ])('%s with %j', (text, names, expected) => {
    if (text === 'tg x') {
      expect(fails(text, { mode: 'learner', names }).message).toBe(
        '"tan" is a function: put its argument in parentheses',
      );
      return;
    }
    expect(shape(parseExpression(text, { mode: 'learner', names }))).toBe(expected);
  });

  it('keeps the source spelling of respelled names', () => {
    const n = parseExpression('arctan(1)', L);
    expect(n.type === 'call' && n.name).toBe('atan');
    const p = parseExpression('f′', { mode: 'learner', names: ["f'"], primes: true });
    expect(p).toMatchObject({ type: 'name', name: "f'", raw: 'f′' });
  });
});

interface ErrorRow {
  text: string;
  opts: ParseOptions;
  message: string;
  fix?: string;
  key?: string;
  fixKey?: string;
  span?: [number, number];
}

const errorRows: ErrorRow[] = [
  {
    text: 'x'.repeat(1001),
    opts: L,
    message: 'the answer is too long (more than 1000 characters)',
    fix: 'shorten it',
    key: 'input.tooLong',
    fixKey: 'input.fix.shorten',
    span: [1000, 1001],
  },
  { text: '   ', opts: A, message: 'the expression is empty', key: 'input.empty' },
  {
    text: '1..5',
    opts: A,
    message:
      'a range lo..hi is allowed only as the second argument of randvec or the third of sum, mean, count, seq and share',
    key: 'input.rangeMisplaced',
    fixKey: 'input.fix.range',
  },
  { text: '(1 + 2', opts: A, message: 'expected ")" to close the parenthesis, found the end', key: 'input.expected' },
  { text: '(1, 2', opts: A, message: 'expected ")" to close the vector, found the end', key: 'input.expected' },
  { text: '[1, 2', opts: A, message: 'expected "]" to close the bracket, found the end', key: 'input.expected' },
  { text: 'sin(1', opts: A, message: 'expected ")" to close sin(, found the end', key: 'input.expected' },
  { text: 'xs[1', opts: A, message: 'expected "]" to close the index, found the end', key: 'input.expected' },
  { text: '2 m^(2', opts: A, message: 'expected ")" after the power, found the end', key: 'input.expected' },
  { text: 'x in (m s', opts: A, message: 'expected ")" to close the unit, found the end', key: 'input.expected' },
  {
    text: '1,5',
    opts: L,
    message: 'a comma separates items; decimals use a point',
    fix: 'write 1.5 for a decimal number',
    key: 'input.commaDecimal',
    fixKey: 'input.fix.decimalPoint',
  },
  {
    text: '1,500',
    opts: L,
    message: 'a comma separates items; decimals use a point',
    fix: 'write 1500 without a separator, or 1.500 if you meant a decimal number',
    fixKey: 'input.fix.groupOrDecimal',
  },
  {
    text: '1, 5',
    opts: L,
    message: 'items separated by commas must be inside parentheses',
    fix: 'write a vector as (a, b)',
    key: 'input.commaOutside',
    fixKey: 'input.fix.vectorAB',
  },
  {
    text: '1 + 2)',
    opts: A,
    message: 'unmatched ")"',
    fix: 'remove it or add the opening "("',
    key: 'input.unmatched',
    fixKey: 'input.fix.unmatched',
  },
  { text: '1 + 2]', opts: A, message: 'unmatched "]"', fix: 'remove it or add the opening "["' },
  {
    text: 'x = 1',
    opts: { mode: 'author', logic: true },
    message: '"=" assigns; to test equality write "=="',
    fix: 'write ==',
  },
  {
    text: 'x = 1',
    opts: L,
    message: '"=" cannot appear in an expression',
    fix: 'write only the value, without a name and =',
    key: 'input.equals',
    fixKey: 'input.fix.equals',
  },
  {
    text: "f'(x) = 2x",
    opts: { mode: 'learner', names: ['x'] },
    message: '"=" cannot appear in an expression',
    key: 'input.equals',
  },
  {
    text: 'x > 0',
    opts: A,
    message:
      'comparisons such as ">" are allowed only in conditions (where, domain, and the first argument of if and count)',
    fix: 'write a condition inside if, as in if(x > 0, 1, 0)',
    key: 'input.conditionComparison',
    fixKey: 'input.fix.conditionIf',
  },
  {
    text: 'a and b',
    opts: A,
    message: '"and" are allowed only in conditions (where, domain, and the first argument of if and count)',
    key: 'input.conditionWord',
  },
  {
    text: 'not a',
    opts: A,
    message: '"not" are allowed only in conditions (where, domain, and the first argument of if and count)',
    key: 'input.conditionWord',
  },
  { text: 'xs[]', opts: A, message: 'an index is missing between [ and ]', fix: 'write e.g. xs[1] for the first item' },
  { text: 'M[1, 2]', opts: A, message: 'an index takes one number', fix: 'for a matrix entry write M[i][j]' },
  {
    text: '2 x',
    opts: { mode: 'author', names: ['x'] },
    message: 'missing operator between "2" and "x": author expressions need explicit *',
    fix: 'write 2 * x',
  },
  {
    text: 'a b',
    opts: { mode: 'author', names: ['a', 'b'] },
    message: 'missing operator between "a" and "b": author expressions need explicit *',
    fix: 'write a * b',
  },
  {
    text: 'xs [1]',
    opts: { mode: 'author', names: ['xs'] },
    message: 'a space before "[" after "xs" starts a new item, so this is not an index',
    fix: 'remove the space: xs[...]',
  },
  {
    text: '2 3',
    opts: L,
    message: 'missing operator between "2" and "3"',
    fix: 'write 2 * 3, or 2^3 for a power',
    key: 'input.missingOperator',
    fixKey: 'input.fix.timesOrPower',
  },
  {
    text: '1 500',
    opts: L,
    message: 'missing operator between "1" and "500"',
    fix: 'write the number without spaces, as 1500, or 1 * 500 to multiply',
    fixKey: 'input.fix.digitGroupSpace',
  },
  {
    text: '2 1/2',
    opts: L,
    message: 'missing operator between "2" and "1"',
    fix: 'write a mixed number as 2 + 1/2',
    fixKey: 'input.fix.mixedNumber',
  },
  { text: '2 qq', opts: A, message: '"qq" after 2 is not a known unit', fix: 'to multiply, write 2 * qq' },
  {
    text: '5 m/s',
    opts: { mode: 'author', names: ['s'] },
    message: '"s" is both a variable and a unit here',
    fix: 'for the unit write 5 m s^-1; to divide by the variable write (5 m) / s',
    key: 'input.variableAndUnit',
    fixKey: 'input.fix.variableAndUnit',
  },
  { text: 'x in +', opts: A, message: 'expected a unit, found "+"', key: 'input.expectedUnit' },
  { text: 'x in qq', opts: A, message: '"qq" is not a known unit', key: 'input.unknownUnit' },
  {
    text: '2 m^x',
    opts: A,
    message: 'the power of a unit must be a number',
    fix: 'write e.g. m^2 or s^-1',
    key: 'input.unitPower',
    fixKey: 'input.fix.unitPower',
    span: [3, 4],
  },
  {
    text: 'x in',
    opts: A,
    message: 'a unit is missing after "in"',
    fix: 'write e.g. x in cm',
    key: 'input.unitAfterIn',
    fixKey: 'input.fix.inUnit',
  },
  {
    text: 'sin x',
    opts: { mode: 'learner', names: ['x'] },
    message: '"sin" is a function: put its argument in parentheses',
    fix: 'write sin(...)',
    key: 'input.functionParens',
    fixKey: 'input.fix.callParens',
  },
  {
    text: 'sin + 1',
    opts: { mode: 'author', names: [] },
    message: '"sin" is a function: put its argument in parentheses',
  },
  {
    text: 'sum(k, 2, 1..3)',
    opts: A,
    message: 'the second argument of sum names the index',
    fix: 'write e.g. sum(k^2, k, 1..n)',
    key: 'input.indexName',
    fixKey: 'input.fix.indexName',
    span: [7, 8],
  },
  {
    text: 'randvec(2, 5)',
    opts: A,
    message: 'randvec needs a range lo..hi as its second argument',
    fix: 'write e.g. randvec(2, -5..5)',
  },
  { text: '()', opts: A, message: 'empty parentheses', key: 'input.emptyParens', span: [0, 2] },
  { text: '(1, )', opts: A, message: 'a comma must be followed by another item', key: 'input.commaNeedsItem' },
  { text: 'f(1, )', opts: A, message: 'a comma must be followed by another item', key: 'input.commaNeedsItem' },
  { text: '[]', opts: A, message: 'empty brackets', key: 'input.emptyBrackets', span: [0, 2] },
  {
    text: '[[1, 2], 3]',
    opts: A,
    message: 'a matrix is a list of rows: every item must be a row in [ ]',
    fix: 'write e.g. [[1, 2], [3, 4]]',
    key: 'input.matrixRows',
    fixKey: 'input.fix.matrixExample',
    span: [0, 11],
  },
  {
    text: '[[1, 2], [3]]',
    opts: A,
    message: 'every row of a matrix must have 2 items, but one has 1',
    fix: 'give every row 2 items, as in [[1, 2], [3, 4]]',
    key: 'input.matrixWidth',
    fixKey: 'input.fix.matrixWidth',
    span: [9, 12],
  },
  {
    text: '[[1], [3, 4]]',
    opts: A,
    message: 'every row of a matrix must have 1 items, but one has 2',
    fix: 'give every row 1 item, as in [[1, 2], [3, 4]]',
  },
  { text: '1 + in', opts: A, message: 'expected a value before "in"', key: 'input.valueBeforeWord' },
  { text: '1 +', opts: A, message: 'the expression ends too early: a value is missing', key: 'input.endsEarly' },
  { text: '1 + *', opts: A, message: 'expected a value, found "*"', key: 'input.expectedValue' },
  {
    text: '"A"',
    opts: L,
    message: 'quotes are not part of an answer',
    fix: 'type the value without quotes',
    key: 'input.quotes',
    fixKey: 'input.fix.noQuotes',
    span: [0, 1],
  },
  {
    text: '"a\\nb"',
    opts: A,
    message: '"\\n" is not an escape in text',
    fix: 'the only escapes are \\" \\\' and \\\\ (a backslash)',
  },
  { text: '"abc', opts: A, message: 'the text has no closing quote', fix: 'add the closing ", as in "HELLO"' },
  { text: "'ab\ncd'", opts: A, message: 'the text has no closing quote', fix: "add the closing ', as in 'HELLO'" },
  { text: '2 × 3', opts: A, message: '"×" is not allowed in author expressions', fix: 'write *' },
  { text: 'π', opts: A, message: '"π" is not allowed in author expressions', fix: 'write pi' },
  { text: '√2', opts: A, message: '"√" is not allowed in author expressions', fix: 'write sqrt(...)' },
  { text: 'x**2', opts: A, message: '"**" is not allowed in author expressions', fix: 'write ^ for powers' },
  { text: 'x²', opts: A, message: '"²" is not allowed in author expressions', fix: 'write ^2' },
  {
    text: 'x²⁻',
    opts: L,
    message: '"²⁻" is not a power',
    fix: 'write a power with digits, such as x^2 or s^-1',
    key: 'input.notAPower',
    fixKey: 'input.fix.powerDigits',
  },
  {
    text: '“A”',
    opts: A,
    message: 'unexpected character "“"',
    fix: 'write text in straight double quotes, as in "HELLO"',
  },
  {
    text: '|x|',
    opts: L,
    message: 'unexpected character "|"',
    fix: 'write abs(...) for an absolute value',
    key: 'input.unexpectedCharacter',
    fixKey: 'input.fix.abs',
  },
  {
    text: '≈ 3',
    opts: L,
    message: 'unexpected character "≈"',
    fix: 'type just the value, without ≈',
    fixKey: 'input.fix.withoutSymbol',
  },
  {
    text: '⟨1, 2⟩',
    opts: L,
    message: 'unexpected character "⟨"',
    fix: 'write a vector as (2, 3)',
    fixKey: 'input.fix.vectorExample',
  },
  {
    text: '45º',
    opts: A,
    message: 'unexpected character "º"',
    fix: 'write ° for degrees',
    fixKey: 'input.fix.degrees',
  },
  {
    text: '1; 2',
    opts: L,
    message: 'unexpected character ";"',
    fix: 'separate items with commas; write a matrix row by row, as [[1, 2], [3, 4]]',
    fixKey: 'input.fix.semicolon',
  },
  { text: '2 — 3', opts: A, message: 'unexpected character "—"', fix: 'write -' },
  { text: '😀', opts: L, message: 'unexpected character "😀"', key: 'input.unexpectedCharacter', span: [0, 2] },
  { text: '1 2', opts: A, message: 'missing operator between "1" and "2": author expressions need explicit *' },
  { text: '2.', opts: A, message: 'unexpected character "."' },
  {
    text: 'x not',
    opts: { mode: 'author', names: ['x'], logic: true },
    message: 'unexpected "not"',
    key: 'input.unexpected',
  },
  { text: '(1) =', opts: L, message: '"=" cannot appear in an expression' },
];

describe('errors', () => {
  it.each(errorRows.map((r) => [r.text.length > 40 ? r.text.slice(0, 12) + '…' : r.text, r]))('%s', (_label, row) => {
    const e = fails(row.text, row.opts);
    expect(e.code).toBe('syntax');
    expect(e.message).toBe(row.message);
    if (row.fix !== undefined) expect(e.fix).toBe(row.fix);
    if (row.key !== undefined) expect(e.learner?.key).toBe(row.key);
    if (row.fixKey !== undefined) expect(e.learner?.fix?.key).toBe(row.fixKey);
    if (row.span) expect([e.span?.start, e.span?.end]).toEqual(row.span);
    expect(e.span).toBeDefined();
  });

  it('names the found token as a nested learner message', () => {
    const e = fails('(1 + 2', A);
    expect(e.learner).toEqual({
      key: 'input.expected',
      params: { token: ')', context: { key: 'input.context.parenthesis' }, found: { key: 'input.found.end' } },
    });
    const f = fails('1 + *', A);
    expect(f.learner?.params?.found).toEqual({ key: 'input.found.token', params: { token: '*' } });
  });
});

describe('names that objects carry', () => {
  // Words such as constructor or toString are ordinary unknown names to the
  // language; they must never be looked up as anything built into the engine.
  it.each(['constructor', 'toString', 'valueOf', 'hasOwnProperty', '__proto__'])(
    '%s reads as a plain name in both modes',
    (word) => {
      for (const opts of [A, L, { ...L, names: [] }]) {
        const tree = parseExpression(`2 * ${word}`, opts);
        expect(shape(tree)).toBe(`(2 * ${word})`);
      }
      expect(shape(parseExpression(`${word}(2)`, A))).toBe(`${word}(2)`);
    },
  );

  it('a prefix that names one of them gives no unit', () => {
    expect(fails('2 toStringm', A).message).toBe('"toStringm" after 2 is not a known unit');
    expect(shape(parseExpression('2 toStringm', L))).toBe('(2 · toStringm)');
    for (const opts of [A, L]) expect(fails('2 in valueOfs', opts).message).toBe('"valueOfs" is not a known unit');
  });
});

describe('limits', () => {
  const nested = (n: number) => '('.repeat(n) + '1' + ')'.repeat(n);
  it.each([['author'], ['learner']] as const)('99 nested pairs pass, 100 fail (%s)', (mode) => {
    expect(parseExpression(nested(99), { mode }).type).toBe('number');
    expect(fails(nested(100), { mode }).message).toBe(
      'the expression is too long or nested too deeply (more than 100 levels)',
    );
  });

  it('a sum of 100 terms passes, 101 fail', () => {
    const sum = (n: number) => Array.from({ length: n }, () => '1').join(' + ');
    expect(parseExpression(sum(100), A).type).toBe('binary');
    const e = fails(sum(101), A);
    expect(e.learner).toEqual({ key: 'input.tooDeep', params: { max: 100 }, fix: { key: 'input.fix.simplify' } });
  });

  it('learner text of exactly 1000 characters is read', () => {
    const text = '1' + ' '.repeat(998) + '2'.slice(0, 0) + '1';
    expect(text.length).toBe(1000);
    expect(() => parseExpression(text, L)).toThrow('missing operator');
    expect(parseExpression('1' + ' '.repeat(999), L).type).toBe('number');
  });
});

describe('unit texts', () => {
  it.each([
    ['m/s', 'm/s'],
    ['J/(mol K)', 'J/(mol K)'],
    ['s^-1', '1/s'],
    ['1/s', '1/s'],
    ['kg m s^-2', 'kg m/s^2'],
    ['m^0.5', 'm^0.5'],
    ['(m/s)^2', 'm^2/s^2'],
    ['km²', 'km^2'],
    ['°C', '°C'],
  ])('%s prints %s', (text, printed) => {
    expect(parseUnitText(text).toString()).toBe(printed);
  });

  it.each([
    ['', 'the unit is empty'],
    ['m s +', 'unexpected "+" in the unit'],
    ['qq', '"qq" is not a known unit'],
    ['/s', 'expected a unit, found "/"'],
  ])('%j fails', (text, message) => {
    expect(() => parseUnitText(text)).toThrow(message);
  });
});

describe('expression text', () => {
  it.each([
    ['1 + 2 * 3', '1 + 2 * 3'],
    ['(1 + 2) * 3', '(1 + 2) * 3'],
    ['a - (b - c)', 'a - (b - c)'],
    ['(a - b) - c', 'a - b - c'],
    ['-(a + b)', '-(a + b)'],
    ['(-2)^2', '(-2) ^ 2'],
    ['2^(3^2)', '2 ^ 3 ^ 2'],
    ['(2^3)^2', '(2 ^ 3) ^ 2'],
    ['2^-1', '2 ^ -1'],
    ['9.8 m/s^2', '9.8 m/s^2'],
    ['(9.8 m)/2', '(9.8 m) / 2'],
    ['x in km/h', 'x in km/h'],
    ['(x + 1)[2]', '(x + 1)[2]'],
    ['xs[2]', 'xs[2]'],
    ['"a\\"b"', '"a\\"b"'],
    ['[[1, 2], [3, 4]]', '[[1, 2], [3, 4]]'],
    ['f(a, (b, c))', 'f(a, (b, c))'],
    ['sum(k, k, 1..3)', 'sum(k, k, 1..3)'],
    ['(2 + 3) m', '(2 + 3) m'],
    ['1 s^-1', '1 s^-1'],
  ])('%s', (text, printed) => {
    expect(expressionText(parseExpression(text, A))).toBe(printed);
  });

  it('prints conditions and implicit products', () => {
    expect(expressionText(parseExpression('not (x > 0 and y < 1)', { logic: true }))).toBe('not (x > 0 and y < 1)');
    expect(expressionText(parseExpression('x in 1..2', { logic: true }))).toBe('x in 1..2');
    expect(expressionText(parseExpression('2x', { mode: 'learner', names: ['x'] }))).toBe('2 * x');
  });

  it('the printed text parses back to the same tree', () => {
    for (const t of [
      'a - (b - c) / d ^ -e',
      '-(x^2)',
      '(a + b) * (c - d)',
      'sqrt(x^2 + y^2)',
      '[[1, -2], [3, 4]] * (1, 2)',
    ]) {
      const tree = parseExpression(t, { names: ['a', 'b', 'c', 'd', 'e', 'x', 'y'] });
      expect(shape(parseExpression(expressionText(tree), { names: ['a', 'b', 'c', 'd', 'e', 'x', 'y'] }))).toBe(
        shape(tree),
      );
    }
  });
});

describe('trees', () => {
  it('spans cover the source and parenthesised nodes carry the parentheses', () => {
    const n = parseExpression('(a + b) * 2', A);
    expect(n).toMatchObject({ start: 0, end: 11 });
    expect(n.type === 'binary' && n.left).toMatchObject({ paren: true, start: 0, end: 7 });
  });

  it('walks in pre-order through every child', () => {
    const seen: string[] = [];
    walk(parseExpression('f(a, [[1, 2], [3, 4]])[b]', A), (n) =>
      seen.push(n.type === 'name' ? n.name : n.type === 'number' ? n.raw : n.type),
    );
    expect(seen).toEqual(['index', 'call', 'a', 'matrix', '1', '2', '3', '4', 'b']);
    expect(childrenOf(parseExpression('x in 1..2', { logic: true })).length).toBe(3);
  });
});
