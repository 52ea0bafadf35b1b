import { describe, expect, it } from 'vitest';
import { wordsFor } from '../../i18n';
import { num, type Value } from '../expr';
import type { ContentNode } from '../package/content';
import { expectedDisplay } from '.';

const answer = (answerType: string, expect: string, fields: Partial<ContentNode> = {}): ContentNode => ({
  type: 'fenn:answer',
  id: 'a',
  answerType,
  expect,
  mistakes: [],
  options: {},
  ...fields,
});

const shown = (node: ContentNode, scope?: ReadonlyMap<string, Value>, words = wordsFor('en')) => {
  const d = expectedDisplay(node, scope, words);
  return d && { text: d.text, tex: d.tex };
};

describe('the expected answer shown', () => {
  it.each([
    ['1/3', { text: '1/3 (0.3333)', tex: '\\frac{1}{3} \\ (0.3333)' }],
    ['0.5', { text: '0.5', tex: '0.5' }],
    ['1/2', { text: '1/2 (0.5)', tex: '\\frac{1}{2} \\ (0.5)' }],
    ['7/4', { text: '7/4 (1.75)', tex: '\\frac{7}{4} \\ (1.75)' }],
    ['sqrt(2)', { text: '√2 ≈ 1.414', tex: '\\sqrt{2} \\approx 1.414' }],
    ['2 * pi', { text: '2π ≈ 6.283', tex: '2\\pi \\approx 6.283' }],
    ['12', { text: '12', tex: '12' }],
  ])('a number written %s', (expect_, display) => {
    expect(shown(answer('number', expect_))).toEqual(display);
  });

  it('gives the number beside a fraction or an exact form', () => {
    expect(expectedDisplay(answer('number', '1/3'))?.value).toBeCloseTo(1 / 3, 12);
    expect(expectedDisplay(answer('number', 'sqrt(2)'))?.value).toBeCloseTo(Math.SQRT2, 12);
    expect(expectedDisplay(answer('number', '0.5'))).not.toHaveProperty('value');
  });

  it('puts the fraction in front of an exact decimal for a learner who reads mixed numbers', () => {
    expect(shown(answer('number', '0.5'), undefined, wordsFor('en', 'young'))?.text).toBe('1/2 (0.5)');
  });

  it('shows a number in the unit the answer names, and a vector with its point', () => {
    expect(shown(answer('number', '0.25 m', { options: { in: 'cm' } }))?.text).toBe('25 cm');
    expect(shown(answer('number', 'a', { units: 'km' }), new Map([['a', num(3)]]))?.text).toBe('3 km');
    expect(expectedDisplay(answer('vector', '(3, 4)'))).toMatchObject({ text: '(3, 4)', point: { x: 3, y: 4 } });
  });

  it("shows a choice by its options' labels, rich labels as TeX", () => {
    const choices = [
      { id: 'a', label: 'Red' },
      {
        id: 'b',
        label: 'x^2 is big',
        children: [
          { type: 'inlineMath', value: 'x^2' },
          { type: 'text', value: ' is ' },
          { type: 'strong', children: [{ type: 'text', value: 'big' }] },
          { type: 'inlineCode', value: 'a_b' },
          { type: 'fenn:x', expr: 'n + 1' },
        ],
      },
    ];
    expect(
      expectedDisplay(answer('choice', 'a, b', { choices, options: { multiple: 'true' } }), new Map([['n', num(1)]])),
    ).toEqual({
      text: 'Red; x^2 is big',
      tex: '\\text{Red};\\ x^2\\text{ is }\\textbf{big}\\texttt{a\\_b}2',
      choices: ['a', 'b'],
    });
    expect(expectedDisplay(answer('choice', ' ', { choices }))).toBeUndefined();
  });

  it('shows an order by its items joined by arrows', () => {
    const choices = [
      { id: 'x', label: 'Boil' },
      { id: 'y', label: 'Pour' },
      { id: 'z', label: 'Stir' },
    ];
    expect(expectedDisplay({ ...answer('order', '', { choices }), type: 'fenn:check' })).toEqual({
      text: 'Boil → Pour → Stir',
      tex: '\\text{Boil}\\ \\to\\ \\text{Pour}\\ \\to\\ \\text{Stir}',
      choices: ['x', 'y', 'z'],
    });
  });

  it('shows a table as its asked cells', () => {
    const given = (value: string) => ({ kind: 'given', children: [{ type: 'text', value }] });
    const grid = {
      rows: [
        [given('n'), given('n²'), given('name')],
        [given('3'), { kind: 'asked', id: 'sq', answerType: 'number', expect: 'a^2' }, given('x')],
      ],
    };
    expect(shown(answer('table', '', { grid }), new Map([['a', num(3)]]))).toEqual({
      text: 'sq = 9',
      tex: '\\text{sq} = 9',
    });
  });

  it('shows a fraction read back exactly, mixed when the form asks for it', () => {
    expect(shown(answer('fraction', '6/8'))).toEqual({ text: '3/4', tex: '\\frac{3}{4}' });
    expect(shown(answer('fraction', '7/4', { options: { form: 'mixed' } }))?.text).toBe('1 3/4');
    expect(shown(answer('fraction', '(1, 2)'))).toBeUndefined();
  });

  it("shows a formula in its free letters as written, a numerator's minus in front of the fraction", () => {
    expect(shown(answer('expression', '-x/2', { options: { free: 'x' } }))).toEqual({
      text: '-x / 2',
      tex: '-\\frac{x}{2}',
    });
  });

  it.each([
    [
      'a direction',
      answer('direction', '(1, 2)'),
      { text: '(1, 2), or any nonzero multiple', tex: '\\left(1, 2\\right),\\ \\text{or any nonzero multiple}' },
    ],
    [
      'a positive direction',
      answer('direction', '(1, 2)', { options: { sign: 'positive' } }),
      { text: '(1, 2), or any positive multiple', tex: '\\left(1, 2\\right),\\ \\text{or any positive multiple}' },
    ],
    [
      'a matrix',
      answer('matrix', '[[1, 2], [3, 4]]'),
      { text: '[[1, 2], [3, 4]]', tex: '\\begin{pmatrix}1 & 2 \\\\ 3 & 4\\end{pmatrix}' },
    ],
    ['a text', answer('text', '"1011" | "01011"'), { text: '1011', tex: '\\text{1011}' }],
  ])('shows %s through its checker', (_, node, display) => {
    expect(shown(node)).toEqual(display);
  });

  it("shows a table's text cell by its expected text and a formula cell as written", () => {
    const grid = {
      rows: [
        [
          { kind: 'given', children: [{ type: 'text', value: 'h' }] },
          { kind: 'given', children: [] },
        ],
        [
          { kind: 'asked', id: 'w', answerType: 'text', expect: '"yes" | "y"' },
          { kind: 'asked', id: 'f', answerType: 'expression', expect: '2*x' },
        ],
      ],
    };
    expect(shown(answer('table', '', { grid, options: { free: 'x' } }))?.text).toBe('w = yes; f = 2*x');
  });

  it('shows nothing for an answer whose checker is broken', () => {
    expect(expectedDisplay(answer('order', 'q', { choices: [{ id: 'a', label: 'A' }] }))).toBeUndefined();
    expect(expectedDisplay(answer('number', '1 +'))).toBeUndefined();
  });
});
