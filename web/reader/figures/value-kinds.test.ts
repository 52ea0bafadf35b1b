import { describe, expect, it } from 'vitest';
import { bool, evaluateText, makeEnv } from '../expr';
import { asClasses, asMatrix2, asNumber, asNumbers, asPoint, asPoints } from './value-kinds';

const env = makeEnv();
const v = (text: string) => evaluateText(env, text);
const reason = (r: { ok: boolean; reason?: string }) => (r.ok ? 'ok' : r.reason);

describe('value kinds', () => {
  it.each([
    ['2.5', 'ok'],
    ['"hi"', 'is text, not a number'],
    ['3 m', 'is in m, which does not fit here'],
    ['[1, 2]', 'is a vector, not a number'],
  ])('a number from %s: %s', (text, want) => expect(reason(asNumber(v(text)))).toBe(want));

  it.each([
    ['[1, 2, 3]', false, 'ok'],
    ['[[1, 2], [3, 4]]', false, 'is a matrix; give a list or vector of numbers, such as a column of it'],
    ['4', false, 'is a number, not a list of numbers'],
    ['4', true, 'ok'],
    ['"a"', false, 'is text, not a list of numbers'],
  ])('a list of numbers from %s (one allowed: %s): %s', (text, single, want) =>
    expect(reason(asNumbers(v(text), single))).toBe(want),
  );

  it.each([
    ['[[1, 2], [3, 4], [5, 6]]', false, 'ok'],
    ['[[1, 2, 3]]', false, 'is a matrix with 3 columns; each row must be a point (x, y)'],
    ['[1, 2, 3]', false, 'is a vector with 3 components, not a point (x, y) or a matrix of points'],
    ['[1, 2]', true, 'ok'],
    ['7', false, 'is a number, not a matrix whose rows are points'],
  ])('points from %s (one allowed: %s): %s', (text, single, want) =>
    expect(reason(asPoints(v(text), single))).toBe(want),
  );

  it.each([
    ['[1, 2]', 'ok'],
    ['[1, 2, 3]', 'is a vector with 3 components, not a point (x, y)'],
  ])('a point from %s: %s', (text, want) => expect(reason(asPoint(v(text)))).toBe(want));

  it('names a condition as true or false', () => {
    expect(reason(asPoint(bool(true)))).toBe('is true or false, not a point (x, y)');
  });

  it.each([
    ['[[1, 0], [0, 1]]', 'ok'],
    ['[[1, 0, 0], [0, 1, 0]]', 'is a 2×3 matrix, not a 2×2 one'],
    ['5', 'is a number, not a 2×2 matrix'],
  ])('a 2×2 matrix from %s: %s', (text, want) => expect(reason(asMatrix2(v(text)))).toBe(want));

  it('reads class texts in order of first use with their names', () => {
    expect(asClasses(v('list("cat", "dog", "cat")'), 3)).toEqual({
      ok: true,
      value: { classes: [0, 1, 0], names: ['cat', 'dog'] },
    });
  });

  it.each([
    ['list("a", "b", "c", "d", "e", "f", "g")', 7, 'has 7 different classes; a figure tells at most 6 apart'],
    ['[0, 1]', 3, 'has 2 classes for 3 points; give one per point'],
    ['[0, 6, 1]', 3, 'has the class 6; classes are whole numbers from 0 to 5'],
    ['[0, 1.5]', 2, 'has the class 1.5; classes are whole numbers from 0 to 5'],
  ])('refuses classes %s for %d points', (text, n, want) => expect(reason(asClasses(v(text), n))).toBe(want));
});
