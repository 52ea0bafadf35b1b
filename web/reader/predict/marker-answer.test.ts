// A position prediction's marker as the answer it hands over, and the committed answer read back.
import { describe, expect, it } from 'vitest';
import { expectedMarker, markerAnswer, markerFromAnswer, markerShape, type MarkerShape } from './marker-answer';

describe('the marker as an answer', () => {
  it.each<[string, MarkerShape, { x: number; y: number }, { fractions?: number; unreadable?: string }, unknown]>([
    ['a point on a plane', 'plane', { x: 1.5, y: -2 }, {}, { x: 1.5, y: -2 }],
    ['a whole value on a line', 'line', { x: 3, y: 0 }, { fractions: 4 }, '3'],
    ['halves on a line marked in quarters', 'line', { x: 1.5, y: 0 }, { fractions: 4 }, '3/2'],
    ['a negative quarter', 'line', { x: -0.25, y: 0 }, { fractions: 4 }, '-1/4'],
    ['a value between the marks', 'line', { x: 0.3, y: 0 }, { fractions: 4 }, '0.3'],
    ['a line without fractions, rounding noise dropped', 'line', { x: 0.1 + 0.2, y: 0 }, {}, '0.3'],
    ['text the field cannot read', 'line', { x: 2, y: 0 }, { unreadable: 'two and a bit' }, 'two and a bit'],
    ['a blank field leaves the marker', 'line', { x: 2, y: 0 }, { unreadable: '  ' }, '2'],
    ['a row and a column', 'grid', { x: 2, y: 3 }, {}, '(2, 3)'],
  ])('%s', (_, shape, marker, options, answer) => {
    expect(markerAnswer(shape, marker, options)).toEqual(answer);
  });

  it('takes a line and a tape as one value and a map as no position', () => {
    expect(['plane', 'line', 'tape', 'grid', 'map', 'plot', 'toString'].map(markerShape)).toEqual([
      'plane',
      'line',
      'line',
      'grid',
      undefined,
      undefined,
      undefined,
    ]);
  });
});

describe('a committed answer read back', () => {
  it.each<[string, MarkerShape, unknown, boolean, { x: number; y: number } | undefined]>([
    ['a point', 'plane', { x: 1, y: 2 }, false, { x: 1, y: 2 }],
    ['a fraction', 'line', '3/2', false, { x: 1.5, y: 0 }],
    ['a mixed number', 'line', '1 1/4', false, { x: 1.25, y: 0 }],
    ['a decimal comma on a line', 'line', '1,5', true, { x: 1.5, y: 0 }],
    ['a row and a column in brackets', 'grid', '(2, 3)', false, { x: 2, y: 3 }],
    ['two decimals with commas', 'plane', '(1,5; 2,5)', true, { x: 1.5, y: 2.5 }],
    ['text that is no number', 'line', 'two and a bit', false, undefined],
    ['one value on a grid', 'grid', '(2)', false, undefined],
    ['a point with no number', 'plane', { x: 'a', y: 1 }, false, undefined],
  ])('%s', (_, shape, answer, comma, at) => {
    expect(markerFromAnswer(shape, answer, comma)).toEqual(at);
  });

  it('finds the true result from its point, its number or its text', () => {
    expect(expectedMarker('grid', { text: '(2, 3)', point: { x: 2, y: 3 } }, false)).toEqual({ x: 2, y: 3 });
    expect(expectedMarker('line', { text: '1/3 (0.333)', value: 1 / 3 }, false)).toEqual({ x: 1 / 3, y: 0 });
    expect(expectedMarker('line', { text: '\u22125/4' }, false)).toEqual({ x: -1.25, y: 0 });
    expect(expectedMarker('line', undefined, false)).toBeUndefined();
  });
});
