import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS, wordsFor } from '../../i18n';
import type { ContentNode } from '../package/content';
import { makeChecker, type AnswerInput, type CheckerContext, type FigureLayout } from '.';

const context: CheckerContext = { bookId: 'book', exerciseId: 'ex', variant: 0, words: DEFAULT_WORDS };

const lineView = { kind: 'line', axes: [{ lo: '0', hi: '10' }] };
const plane = { kind: 'plane', x: { lo: { value: -5 }, hi: { value: 5 } }, y: { lo: { value: -5 }, hi: { value: 5 } } };

const position = (fields: Partial<ContentNode> = {}): ContentNode => ({
  type: 'fenn:answer',
  id: 'p',
  answerType: 'position',
  expect: '3',
  mistakes: [],
  options: {},
  view: lineView,
  ...fields,
});

const verdict = (fields: Partial<ContentNode>, input: AnswerInput, ctx = context) => {
  const v = makeChecker(position(fields), ctx).check(input);
  return [v.status, v.code, v.message];
};

describe('position answers', () => {
  it.each([
    ['within 0.2 on line(0..10)', {}, '3.15', ['pass', undefined, undefined]],
    ['a marker within the radius', {}, { x: 2.81, y: 7 }, ['pass', undefined, undefined]],
    ['outside the radius', {}, '3.3', ['fail', 'wrong-value', 'The marker is not in the right place yet.']],
    [
      'a declared mistake',
      { mistakes: [{ code: 'off-by-one', value: '4' }] },
      { x: 4.1, y: 0 },
      ['fail', 'off-by-one', undefined],
    ],
    ['a vector on a line', {}, '(1, 2)', ['fail', 'syntax', 'Enter a single number here, not a vector.']],
    ['a marker never blank', {}, { x: 0, y: 0 }, ['fail', 'wrong-value', 'The marker is not in the right place yet.']],
    ['no marker', {}, '', ['fail', 'syntax', 'Place the marker before checking.']],
    [
      '5% of a plane 10 wide',
      { view: plane, expect: '(1, 1)', tolerance: '5%' },
      { x: 1.3, y: 1.4 },
      ['pass', undefined, undefined],
    ],
    [
      'just past 5% of the plane',
      { view: plane, expect: '(1, 1)', tolerance: '5%' },
      { x: 1.4, y: 1.4 },
      ['fail', 'wrong-value', 'The marker is not in the right place yet.'],
    ],
    ['typed coordinates on a plane', { view: plane, expect: '(1, 1)' }, '(1, 1.1)', ['pass', undefined, undefined]],
    [
      'half a cell on a grid',
      { view: { kind: 'grid', args: ['4', '4'] }, expect: '(2, 3)' },
      { x: 2.4, y: 3.2 },
      ['pass', undefined, undefined],
    ],
    [
      'past half a cell',
      { view: { kind: 'grid', args: ['4', '4'] }, expect: '(2, 3)' },
      { x: 2.6, y: 3 },
      ['fail', 'wrong-value', 'The marker is not in the right place yet.'],
    ],
    ['an absolute tolerance', { tolerance: '1' }, '3.9', ['pass', undefined, undefined]],
  ])('%s', (_, fields, input, expected) => {
    expect(verdict(fields, input)).toEqual(expected);
  });

  it('reads a decimal comma in a comma language', () => {
    const uk = { ...context, words: wordsFor('uk'), decimalComma: true };
    expect(verdict({}, '3,1', uk)[0]).toBe('pass');
  });

  it('attaches the figure of its view, and gives the origin marker as an input given for free', () => {
    const checker = makeChecker(position(), context);
    expect((checker.layout as FigureLayout).figure).toEqual({ kind: 'line', axes: [{ lo: 0, hi: 10 }], items: [] });
    expect(checker.probes?.defaults.map((d) => d.label)).toEqual([
      'a blank submission',
      'the marker left at the origin',
    ]);
    expect(checker.check(checker.probes!.expectedInput).status).toBe('pass');
  });

  it.each([
    [
      'no view',
      { view: undefined },
      'view: a position answer needs a view. Fix: add e.g. ":view: plane(-5..5, -5..5)"',
    ],
    [
      'a map',
      { view: { kind: 'map', rows: ['AB'], colours: 2 } },
      'view: map(...) takes no position. Fix: use a line, tape or grid',
    ],
    [
      'a view that cannot be drawn',
      { view: { kind: 'line', axes: [{ lo: '5', hi: '1' }] } },
      'view: the line runs from 5 to 1',
    ],
    ['units', { units: 'm' }, 'units: does not apply to position answers'],
    [
      'a vector on a line',
      { expect: '(1, 2)' },
      'expect: is a vector, but this is a position answer (a position on a number line or tape is one number)',
    ],
    ['a number on a plane', { view: plane, expect: '2' }, 'expect: is a number, but this is a position answer'],
    [
      'three components on a plane',
      { view: plane, expect: '(1, 2, 3)' },
      'expect: has 3 components, but this answer has 2',
    ],
  ])('is broken by %s', (_, fields, message) => {
    expect(makeChecker(position(fields), context).authorError?.message).toContain(message);
  });
});
