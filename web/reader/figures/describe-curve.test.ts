import { describe, expect, it } from 'vitest';
import { wordsFor } from '../../i18n/catalogues';
import { sample, traceEquation } from './curves';
import { describeCurve, describeEquation } from './describe-curve';
import { signedText } from './numbers';

const words = wordsFor('en', 'adult');
const f = { x: (x: number) => words.number(signedText(x, 0.01)), y: (y: number) => words.number(signedText(y, 0.01)) };
const say = (fn: (x: number) => number, lo: number, hi: number, range = { lo: -10, hi: 10 }) =>
  describeCurve(sample(fn, lo, hi, { visible: range }), f, range, words);

describe('spoken curves', () => {
  it.each([
    ['a rising line', (x: number) => x, 0, 1, 'rises from 0 at 0 to 1 at 1'],
    [
      'a parabola',
      (x: number) => x * x - 1,
      -2,
      2,
      'falls from 3 at \u22122 to a minimum of \u22121 at 0, then rises to 3 at 2',
    ],
    ['a constant', () => 2, 0, 3, 'stays at 2 from 0 to 3'],
    ['a curve with no value', () => NaN, 0, 1, 'has no value in this range'],
    ['a curve above the plot', () => 50, 0, 1, 'stays above the top of the plot from 0 to 1'],
  ])('describes %s', (_name, fn, lo, hi, text) => expect(say(fn, lo, hi)).toBe(text));

  it('tells the break of sqrt(x² − 1) where it has no value', () => {
    expect(say((x) => Math.sqrt(x * x - 1), -3, 3)).toContain('after a break where it has no value, ');
  });

  it('says where 1/x leaves and comes back into the plot', () => {
    const text = say((x) => 1 / x, -2, 2, { lo: -5, hi: 5 });
    expect(text).toContain('goes off the bottom of the plot near');
    expect(text).toContain('comes in from the top of the plot near');
  });

  it('counts the turns of a wiggly curve', () => {
    expect(say((x) => Math.sin(x), 0, 20)).toMatch(
      /^goes from 0 at 0 to 0\.91 at 20, turning 6 times; lowest −1 at [\d.]+, highest 1 at [\d.]+$/,
    );
  });

  it('describes the unit circle as a closed curve, and an empty window', () => {
    const box = { xmin: -2, xmax: 2, ymin: -2, ymax: 2 };
    expect(
      describeEquation(
        traceEquation((x, y) => x * x + y * y - 1, box),
        box,
        words,
      ),
    ).toBe('a closed curve, x from \u22121 to 1, y from \u22121 to 1');
    expect(
      describeEquation(
        traceEquation(() => 1, box),
        box,
        words,
      ),
    ).toBe('no curve in this window: the two sides are never equal here');
  });
});
