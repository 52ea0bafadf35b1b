import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS, wordsFor } from '../../i18n/catalogues';
import { predictionText, type PredictionOutcome } from './prediction-text';

const number = (answer: string, correct: boolean, text: string, more: Partial<PredictionOutcome> = {}) => ({
  answerType: 'number',
  answer,
  correct,
  expected: { text },
  ...more,
});

describe('the prediction comparison', () => {
  it.each([
    ['no expected result', { answerType: 'number', answer: '3', correct: true }, /^This prediction has a problem/],
    ['no verdict', { answerType: 'number', answer: '3', expected: { text: '3' } }, /^This prediction has a problem/],
    [
      'a right number',
      number(' 12 ', true, '12'),
      'You predicted 12, and the true result is 12: you were right. Now explore and see why.',
    ],
    [
      'a wrong number, off by the difference',
      number('10', false, '12.5'),
      'You predicted 10, and the true result is 12.5: off by 2.5. Now explore and see where the difference comes from.',
    ],
    [
      'a calculation, told by its value',
      number('3*4', false, '1/3 (0.333)', {
        calculated: { text: '12', number: 12 },
        expected: { text: '1/3 (0.333)', value: 1 / 3 },
      }),
      'You predicted 12, and the true result is 1/3 (0.333): off by 11.667. Now explore and see where the difference comes from.',
    ],
    [
      'a wrong answer with no difference to tell',
      number('lots', false, '12'),
      'You predicted lots, and the true result is 12. Now explore and see where the difference comes from.',
    ],
    [
      'long numbers grouped',
      number('1234567', true, '1234567'),
      'You predicted 1\u202f234\u202f567, and the true result is 1234567: you were right. Now explore and see why.',
    ],
    [
      'a position on the spot',
      {
        answerType: 'position',
        answer: { x: 1, y: 2 },
        correct: true,
        expected: { text: '(1, 2)', point: { x: 1, y: 2 } },
      },
      'You predicted (1, 2), and the true result is (1, 2): spot on. Now explore and see why.',
    ],
    [
      'a position close enough',
      {
        answerType: 'position',
        answer: { x: 1.1, y: 2 },
        correct: true,
        expected: { text: '(1, 2)', point: { x: 1, y: 2 } },
      },
      'You predicted (1.1, 2), and the true result is (1, 2): close enough, you were right. Now explore and see why.',
    ],
    [
      'a position too far',
      {
        answerType: 'position',
        answer: { x: 4, y: 6 },
        correct: false,
        expected: { text: '(1, 2)', point: { x: 1, y: 2 } },
      },
      'You predicted (4, 6), and the true result is (1, 2): 5 away. Now explore and see where the difference comes from.',
    ],
    [
      'choices named by their labels',
      {
        answerType: 'choice',
        answer: { choices: ['a', 'c'] },
        correct: false,
        expected: { text: 'It rises' },
        choices: [
          { id: 'a', label: 'It falls' },
          { id: 'c', label: 'It stays' },
        ],
      },
      'You predicted It falls; It stays, but the true result is It rises. Now explore and see why.',
    ],
    [
      'a right choice',
      {
        answerType: 'choice',
        answer: { choices: ['b'] },
        correct: true,
        expected: { text: 'It rises' },
        choices: [{ id: 'b', label: 'It rises' }],
      },
      'You predicted It rises, and that is what happens: you were right. Now explore and see why.',
    ],
    [
      'a text',
      { answerType: 'text', answer: 'blue', correct: false, expected: { text: 'red' } },
      'You predicted blue, but the true result is red. Now explore and see why.',
    ],
    [
      'components',
      { answerType: 'vector', answer: { components: ['1', ' 2'] }, correct: true, expected: { text: '(1, 2)' } },
      'You predicted (1, 2), and the true result is (1, 2): you were right. Now explore and see why.',
    ],
  ] as [string, PredictionOutcome, string | RegExp][])('%s', (_name, outcome, text) => {
    const said = predictionText(outcome, DEFAULT_WORDS);
    if (typeof text === 'string') expect(said).toBe(text);
    else expect(said).toMatch(text);
  });

  it('reads and writes numbers with the decimal comma of the words', () => {
    expect(predictionText(number('2,5', false, '3'), wordsFor('uk', 'adult'))).toContain('0,5');
  });

  it('speaks to young readers and children in their own words', () => {
    const right = number('12', true, '12');
    expect(predictionText(right, wordsFor('en', 'young'))).toBe('You said 12. It is 12. You got it!');
    expect(predictionText(number('10', false, '12'), wordsFor('en', 'child'))).toBe(
      'You guessed 10, and the answer is 12. You were off by 2. Now try it and see why.',
    );
  });
});
