import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../../i18n';
import type { ContentNode } from '../package/content';
import { makeChecker, type AnswerInput, type CheckerContext, type WorkingChecker } from '.';
import { isRearrangement } from './vector-read';

const context: CheckerContext = { bookId: 'book', exerciseId: 'ex', variant: 0, words: DEFAULT_WORDS };

const answer = (answerType: string, expect: string, fields: Partial<ContentNode> = {}): ContentNode => ({
  type: 'fenn:answer',
  id: 'v',
  answerType,
  expect,
  mistakes: [],
  options: {},
  ...fields,
});

const verdict = (node: ContentNode, input: AnswerInput) => {
  const v = makeChecker(node, context).check(input);
  return [v.status, v.code, v.message];
};

const SIGNS = 'Check the signs of the components.';
const ORDER = 'Check the order of the components.';
const FORMAT = 'Write a vector as (x, y).';

describe('vector and point answers', () => {
  it.each([
    ['vector', '(3, 4)', '3, 4', 'pass', undefined, undefined],
    ['vector', '(3, 4)', '⟨3, 4⟩', 'pass', undefined, undefined],
    ['vector', '(3, 4)', '<3, 4>', 'pass', undefined, undefined],
    ['vector', '(3, 4)', '[3, 4]', 'pass', undefined, undefined],
    ['vector', '(3, 4)', '(3.002, 4)', 'pass', undefined, undefined],
    ['vector', '(3, 4)', '(3.01, 4)', 'fail', 'wrong-value', 'Not right yet. Check each component.'],
    ['vector', '(3, 4)', '(4, 3)', 'fail', 'swapped-components', ORDER],
    ['vector', '(3, 4)', '(-3, -4)', 'fail', 'sign', SIGNS],
    ['point', '(3, 4)', '(-3, -4)', 'fail', 'wrong-value', 'Not right yet. Check each coordinate.'],
    ['point', '(3, 4)', '(4, 3)', 'fail', 'swapped-components', ORDER],
    ['vector', '(0, 0, 0)', '(0, 0, 0)', 'pass', undefined, undefined],
    ['vector', '(0, 0, 0)', '(0, 0, 1)', 'fail', 'wrong-value', 'Not right yet. Check each component.'],
    ['vector', '(1, 2, 3)', '(3, 1, 2)', 'fail', 'swapped-components', ORDER],
    ['vector', '(1, 1, 2)', '(1, 1, 3)', 'fail', 'wrong-value', 'Not right yet. Check each component.'],
    ['vector', '(3, 4)', '(3, 4, 5)', 'fail', 'syntax', 'Enter a vector with 2 components, written like (x, y).'],
    ['vector', '(1, 2, 3)', '5', 'fail', 'syntax', 'Enter a vector with 3 components, written like (x, y, ...).'],
    ['vector', '(3, 4)', '(3, ', 'fail', 'syntax', `The expression ends too early: a value is missing. ${FORMAT}`],
  ])('%s %s, given %s', (type, expectText, input, status, code, message) => {
    const [s, c, m] = verdict(answer(type, expectText), input);
    expect([s, c]).toEqual([status, code]);
    if (message !== undefined) expect(m).toBe(message);
  });

  it('says sign is never the verdict for a zero vector, whatever is given', () => {
    expect(verdict(answer('vector', '(0, 0)'), '(-0.0001, 0)')[1]).not.toBe('sign');
  });

  it.each<[AnswerInput, string, string | undefined]>([
    [{ components: ['3', '4'] }, 'pass', undefined],
    [{ components: ['3', '2 m'] }, 'fail', 'wrong-units'],
    [{ components: ['3', ''] }, 'fail', 'syntax'],
    [{ components: ['3', '(1, 2)'] }, 'fail', 'syntax'],
    [{ components: ['3', '4', '5'] }, 'fail', 'syntax'],
    [{ x: 3, y: 4 }, 'pass', undefined],
    [{ x: Infinity, y: 4 }, 'fail', 'syntax'],
    [{ choices: ['a'] }, 'fail', 'syntax'],
  ])('reads component fields and markers: %j', (input, status, code) => {
    const [s, c] = verdict(answer('point', '(3, 4)'), input);
    expect([s, c]).toEqual([status, code]);
  });

  it('words component problems', () => {
    const node = answer('vector', '(3, 4)');
    expect(verdict(node, { components: ['3', '2 m'] })[2]).toBe(
      'Vector components here are plain numbers. Remove the units.',
    );
    expect(verdict(node, { components: ['3', ' '] })[2]).toBe('Fill in every component.');
    expect(verdict(node, { components: ['', ' '] })[1]).toBe('syntax');
  });

  it('puts a declared mistake ahead of the built-in diagnoses', () => {
    const node = answer('vector', '(3, 4)', {
      mistakes: [
        { code: 'swapped', value: '(4, 3)' },
        { code: 'later', value: '(4, 3)' },
      ],
    });
    expect(verdict(node, '(4, 3)')).toEqual(['fail', 'swapped', undefined]);
  });

  it('refuses in value mode a text that names its value', () => {
    const node = answer('vector', '(1, 2)', { options: { input: 'value' } });
    expect(verdict(node, '(1, sqrt(4))')[0]).toBe('pass');
    expect(verdict(node, '(1, abs(-2))')[1]).toBe('syntax');
    expect(verdict(node, { components: ['1', 'abs(-2)'] })[1]).toBe('syntax');
  });

  it.each([
    ['(1, 2)', { units: 'm' }, 'units: does not apply to vector answers: their components are plain numbers'],
    ['5', {}, 'expect: is a number, but this is a vector answer. Fix: write a vector, such as (1, 2)'],
    ['[[1, 2], [3, 4]]', {}, 'expect: is a matrix, but this is a vector answer'],
    [
      '(1, 2)',
      { mistakes: [{ code: 'm', value: '(1, 2, 3)' }] },
      'mistakes: m: has 3 components, but this answer has 2. Fix: give expect and every mistake the same number of components',
    ],
    ['(1, 2)', { tolerance: 'wide' }, 'tolerance:'],
  ])('refuses expect %s with %j', (expectText, fields, message) => {
    const checker = makeChecker(answer('vector', expectText, fields as Partial<ContentNode>), context);
    expect(checker.authorError?.message).toContain(message);
  });

  it('names a point answer in the wrong-kind message', () => {
    expect(makeChecker(answer('point', '5'), context).authorError?.message).toContain('but this is a point answer');
  });

  it('reports a tiny expected component to the author, and offers the expected answer', () => {
    const checker = makeChecker(answer('vector', '(1, 1e-12)'), context) as WorkingChecker<readonly number[]>;
    expect(checker.probes.problems()[0].message).toMatch(/^expect: component 2 is 1 × 10\^-12, which is below/);
    const plain = makeChecker(answer('vector', '(1/3, 2)'), context) as WorkingChecker<readonly number[]>;
    expect(plain.expectedText()).toBe('(0.3333, 2)');
    expect(plain.check(plain.expectedInput()).status).toBe('pass');
    expect(plain.probes.defaults.map((d) => d.label)).toEqual([
      'a blank submission',
      'an empty text',
      'blank components',
    ]);
  });

  it('previews the tidied text, with the vector format added to a problem', () => {
    const checker = makeChecker(answer('vector', '(3, 4)'), context);
    expect(checker.preview('3, 4')?.tex).toBe('\\left(3, 4\\right)');
    expect(checker.preview('3, y')?.problem?.message).toMatch(/ Write a vector as \(x, y\)\.$/);
  });
});

describe('the rearrangement test', () => {
  const eq = (a: number, b: number) => a === b;
  it.each([
    [[2, 1], [1, 2], true],
    [[1, 2], [1, 2], false],
    // equal items can change places, though a pass is decided before this test
    [[1, 1], [1, 1], true],
    [[1, 1, 2], [1, 2, 1], true],
    [[1, 2, 2], [1, 2, 3], false],
    [[1], [1], false],
    [[9, 8, 7, 6, 5, 4, 3, 2, 1], [1, 2, 3, 4, 5, 6, 7, 8, 9], false],
    [[8, 7, 6, 5, 4, 3, 2, 1], [1, 2, 3, 4, 5, 6, 7, 8], true],
  ])('%j against %j: %s', (learner, expected, result) => {
    expect(isRearrangement(learner, expected, eq)).toBe(result);
  });
});

describe('direction answers', () => {
  const direction = (expectText: string, fields: Partial<ContentNode> = {}) => answer('direction', expectText, fields);
  const positive = { options: { sign: 'positive' } };
  it.each<[string, Partial<ContentNode>, AnswerInput, string, string | undefined, string | undefined]>([
    ['(1, 2)', {}, '(2, 4)', 'pass', undefined, undefined],
    ['(1, 2)', {}, '(-1, -2)', 'pass', undefined, undefined],
    ['(1, 2)', positive, '(-1, -2)', 'fail', 'sign', 'This points the opposite way. Check the signs.'],
    ['(1, 2)', positive, '(3, 6)', 'pass', undefined, undefined],
    ['(1, 2)', {}, '(2, 1)', 'fail', 'swapped-components', ORDER],
    [
      '(1, 2)',
      {},
      '(0, 0)',
      'fail',
      'wrong-value',
      'The zero vector has no direction. Enter a vector that is not zero.',
    ],
    [
      '(1, 2)',
      {},
      '(1, 2.02)',
      'fail',
      'precision',
      'Close, but not precise enough: the direction must be within 0.06° of the right one. Keep more digits and round only at the end.',
    ],
    [
      '(1, 0)',
      { tolerance: '2 deg' },
      '(1, 0.1)',
      'fail',
      'precision',
      'Close, but not precise enough: the direction must be within 2° of the right one. Keep more digits and round only at the end.',
    ],
    ['(1, 0)', { tolerance: '2 deg' }, '(1, 0.03)', 'pass', undefined, undefined],
    ['(1, 1)', {}, '(1, -1)', 'fail', 'wrong-value', 'Not the right direction yet. Check your working.'],
    ['(1, 2, 3)', {}, { components: ['2', '1', '3'] }, 'fail', 'swapped-components', ORDER],
    ['(1, 2)', { mistakes: [{ code: 'normal', value: '(-2, 1)' }] }, '(2, -1)', 'fail', 'normal', undefined],
  ])('%s %j, given %j', (expectText, fields, input, status, code, message) => {
    expect(verdict(direction(expectText, fields), input)).toEqual([status, code, message]);
  });

  it.each([
    ['(0, 0)', {}, 'expect: is the zero vector, which has no direction'],
    ['(1, 2)', { options: { sign: 'up' } }, 'sign: "up" is not any or positive'],
    ['(1, 2)', { options: { sign: '' } }, 'sign: "" is not any or positive'],
    ['(1, 2)', { units: 'm' }, 'units: does not apply to direction answers'],
    ['(1, 2)', { tolerance: '2 m' }, 'tolerance: tolerance "2 m" is not an angle, a percentage or a number'],
    ['(1, 2)', { tolerance: '2 +' }, 'tolerance: cannot read tolerance "2 +"'],
    [
      '(1, 2)',
      { tolerance: '90 deg' },
      'tolerance: tolerance "90 deg" must be an angle from 0 up to (not including) 90°',
    ],
    ['(1, 2)', { mistakes: [{ code: 'z', value: '(0, 0)' }] }, 'mistakes: z: is the zero vector'],
  ])('refuses %s with %j', (expectText, fields, message) => {
    const checker = makeChecker(direction(expectText, fields as Partial<ContentNode>), context);
    expect(checker.authorError?.message).toContain(message);
  });

  it('marks a zero expect as a fault of this variant only', () => {
    expect(makeChecker(direction('(0, 0)'), context).authorError?.variantDependent).toBe(true);
  });

  it('reads a percentage as radians, and explains a passing mistake', () => {
    const wide = makeChecker(direction('(1, 0)', { tolerance: '10%' }), context);
    expect(wide.check('(1, 0.09)').status).toBe('pass');
    const collides = makeChecker(direction('(1, 2)', { mistakes: [{ code: 'double', value: '(2, 4)' }] }), context);
    expect(collides.probes?.mistakes[0].verdict().status).toBe('pass');
    expect(collides.probes?.mistakes[0].collision()?.fix).toBe(
      'remove the mistake: a direction answer cannot tell multiples of expect apart',
    );
    expect(collides.layout).toEqual({ kind: 'direction', components: 2 });
    expect(collides.probes?.defaults.at(-1)).toEqual({ label: 'the zero vector', input: { components: ['0', '0'] } });
  });
});

describe('matrix answers', () => {
  const square = answer('matrix', '[[1, 2], [3, 4]]');
  it.each<[ContentNode, AnswerInput, string, string | undefined, string | undefined]>([
    [square, '[[1, 2], [3, 4]]', 'pass', undefined, undefined],
    [
      square,
      {
        rows: [
          ['1', '2'],
          ['3', '4'],
        ],
      },
      'pass',
      undefined,
      undefined,
    ],
    [
      square,
      '[[1, 3], [2, 4]]',
      'fail',
      'transposed',
      'Your rows and columns are the wrong way round. Check which index counts rows.',
    ],
    [square, '[[3, 4], [1, 2]]', 'fail', 'swapped-rows', 'The rows are right, but not in the right order.'],
    [square, '[[2, 1], [4, 3]]', 'fail', 'swapped-columns', 'The columns are right, but not in the right order.'],
    [square, '[[-1, -2], [-3, -4]]', 'fail', 'sign', 'Check the signs of the entries.'],
    [square, '[[1, 2], [3, 5]]', 'fail', 'wrong-value', 'Not right yet. Check each entry.'],
    [
      square,
      '[[1, 2, 0], [3, 4, 0]]',
      'fail',
      'syntax',
      'Enter a matrix with 2 rows and 2 columns, written like [[1, 2], [3, 4]].',
    ],
    [
      square,
      {
        rows: [
          ['1', '2'],
          ['3', ''],
        ],
      },
      'fail',
      'syntax',
      'Fill in every entry of the matrix.',
    ],
    [
      square,
      {
        rows: [
          ['1', '2'],
          ['3', '2,5'],
        ],
      },
      'fail',
      'syntax',
      'Row 2, column 2: Enter one number in each entry, with a point for decimals (2.5).',
    ],
    [
      square,
      {
        rows: [
          ['1', '2 m'],
          ['3', '4'],
        ],
      },
      'fail',
      'wrong-units',
      undefined,
    ],
    [
      square,
      {
        rows: [
          ['1', '(1, 2)'],
          ['3', '4'],
        ],
      },
      'fail',
      'syntax',
      undefined,
    ],
    [answer('matrix', '[[1, 2], [2, 1]]'), '[[1, 2], [2, 1]]', 'pass', undefined, undefined],
    [answer('matrix', '[[1, 2], [2, 1]]'), '[[2, 1], [1, 2]]', 'fail', 'swapped-rows', undefined],
    // a column vector as expect, and as the learner's text
    [answer('matrix', '(1, 2, 3)'), '(1, 2, 3)', 'pass', undefined, undefined],
    [answer('matrix', '(1, 2, 3)', { options: { rows: '1' } }), '(1, 2, 3)', 'pass', undefined, undefined],
  ])('%#: given %j', (node, input, status, code, message) => {
    const [s, c, m] = verdict(node, input);
    expect([s, c]).toEqual([status, code]);
    if (message !== undefined) expect(m).toBe(message);
  });

  it('never diagnoses a symmetric matrix as transposed', () => {
    expect(verdict(answer('matrix', '[[1, 2], [2, 5]]'), '[[1, 2], [2, 5]]')[0]).toBe('pass');
    expect(verdict(answer('matrix', '[[1, 2], [2, 5]]'), '[[5, 2], [2, 1]]')[1]).not.toBe('transposed');
  });

  it.each([
    [
      '[[1, 2]]',
      { options: { rows: '2' } },
      'expect: has 1 row, but this answer has 2. Fix: give expect, every mistake and :rows: the same shape',
    ],
    [
      '[[1, 2]]',
      { options: { cols: '3' } },
      'expect: has 2 columns, but this answer has 3. Fix: give expect, every mistake and :cols: the same shape',
    ],
    ['[[1, 2]]', { options: { rows: '02' } }, 'rows: "02" is not a positive whole number. Fix: write e.g. ":rows: 2"'],
    ['[[1, 2]]', { units: 'm' }, 'units: does not apply to matrix answers'],
    ['[[1, 2]]', { mistakes: [{ code: 'm', value: '[[1], [2]]' }] }, 'mistakes: m: has 2 rows, but this answer has 1'],
    ['5', {}, 'expect: is a number, but this is a matrix answer'],
  ])('refuses %s with %j', (expectText, fields, message) => {
    const checker = makeChecker(answer('matrix', expectText, fields as Partial<ContentNode>), context);
    expect(checker.authorError?.message).toContain(message);
  });

  it('lays out its grid, offers its expected input and finds a tiny entry', () => {
    const checker = makeChecker(answer('matrix', '[[1, 2], [3, 1e-12]]'), context) as WorkingChecker<unknown>;
    expect(checker.layout).toEqual({ kind: 'matrix', rows: 2, cols: 2 });
    expect(checker.check(checker.expectedInput()).status).toBe('pass');
    expect(checker.expectedText()).toBe('[[1, 2], [3, 1 × 10^-12]]');
    expect(checker.probes.problems()[0].message).toMatch(/^expect: the entry in row 2, column 2 is/);
  });
});
