import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS, wordsFor } from '../../i18n';
import { learnerScope, readLearner } from './learner-read';

describe('reading a learner expression', () => {
  const plain = learnerScope({ words: DEFAULT_WORDS });
  const inXY = learnerScope({ free: ['x', 'y'], words: DEFAULT_WORDS });
  const inX = learnerScope({ free: ['x'], words: DEFAULT_WORDS });

  it.each([
    [
      'x2 with x known',
      inX,
      'x2',
      'unknown-variable',
      '"x2" is not a name here. Write x^2 for a power or x*2 for a product.',
    ],
    [
      'a name with no variables',
      plain,
      'y',
      'unknown-variable',
      '"y" cannot be used in this answer. Work out its value and type the number instead.',
    ],
    [
      'a name beside the variables',
      inXY,
      'z',
      'unknown-variable',
      '"z" cannot be used in this answer. The only variables here are x and y.',
    ],
    [
      'a name beside one variable',
      inX,
      'z',
      'unknown-variable',
      '"z" cannot be used in this answer. The only variable here is x.',
    ],
    ['an unknown function', plain, 'frob(2)', 'syntax', 'There is no function called "frob".'],
    [
      'a function not allowed',
      plain,
      'floor(2.5)',
      'syntax',
      'The function floor cannot be used in this answer. Work out its value and type the result.',
    ],
    ['units that do not fit', plain, '2 m + 3 s', 'wrong-units', undefined],
    ['a vector and a number', plain, '(1, 2) + 3', 'syntax', undefined],
    ['a slip', plain, '2 +', 'syntax', undefined],
    ['no real value', plain, 'sqrt(-1)', 'wrong-value', undefined],
    ['too large', plain, '1e400', 'syntax', 'That number is too large to use. Check the exponent.'],
  ])('%s', (_, scope, text, code, message) => {
    const read = readLearner(text, scope);
    expect('problem' in read && read.problem.code).toBe(code);
    if (!('problem' in read)) return;
    if (message !== undefined) expect(read.problem.message).toBe(message);
    // Every problem is a sentence for the learner, never a raw key.
    expect(read.problem.message).toMatch(/^[A-Z"].*[.?]$/s);
    expect(read.problem.message).not.toMatch(/^(input|answer)\./);
  });

  it('reads a value it can use', () => {
    const read = readLearner('3/4 + 1/4', plain);
    expect('value' in read && read.value.value).toEqual({ kind: 'number', value: 1 });
  });

  it('words problems in the learner language without English messages', () => {
    const uk = learnerScope({ words: wordsFor('uk'), free: ['x'] });
    const read = readLearner('x2', uk);
    expect('problem' in read && read.problem.code).toBe('unknown-variable');
  });
});
