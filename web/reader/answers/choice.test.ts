import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../../i18n';
import type { ContentNode } from '../package/content';
import { makeChecker, type AnswerInput, type CheckerContext } from '.';

const context: CheckerContext = { bookId: 'book', exerciseId: 'ex', variant: 0, words: DEFAULT_WORDS };

const choice = (fields: Partial<ContentNode> = {}): ContentNode => ({
  type: 'fenn:answer',
  id: 'c',
  answerType: 'choice',
  expect: 'b',
  mistakes: [],
  options: {},
  choices: [
    { id: 'a', label: 'Red' },
    { id: 'b', label: 'Green' },
    { id: 'c', label: 'Blue' },
  ],
  ...fields,
});

describe('choice answers', () => {
  const single = makeChecker(choice(), context);
  const multiple = makeChecker(choice({ expect: 'a, b', options: { multiple: 'true' } }), context);

  it.each([
    ['the right id as text', single, ' b ', 'pass', undefined, undefined],
    ['the right id as a choice', single, { choices: ['b'] }, 'pass', undefined, undefined],
    ['a wrong option', single, 'a', 'fail', 'wrong-value', 'That is not the right choice.'],
    ['two options in a single choice', single, { choices: ['a', 'b'] }, 'fail', 'syntax', 'Choose only one option.'],
    ['an unknown id', single, 'z', 'fail', 'syntax', 'That option is not part of this question.'],
    ['another shape', single, { order: ['b'] }, 'fail', 'syntax', 'That option is not part of this question.'],
    ['nothing chosen', single, { choices: [] }, 'fail', 'syntax', 'Choose an option before checking.'],
    ['the right pair in another order', multiple, { choices: ['b', 'a', 'b'] }, 'pass', undefined, undefined],
    ['part of the pair', multiple, { choices: ['a'] }, 'fail', 'wrong-value', 'That is not the right selection.'],
  ])('%s', (_, checker, input, status, code, message) => {
    const verdict = checker.check(input as AnswerInput);
    expect([verdict.status, verdict.code, verdict.message]).toEqual([status, code, message]);
  });

  it('shows the picks sorted as observed and expected', () => {
    expect(multiple.check({ choices: ['c', 'a'] })).toEqual({
      part: 'c',
      status: 'fail',
      code: 'wrong-value',
      observed: { choices: ['a', 'c'] },
      expected: { choices: ['a', 'b'] },
      message: 'That is not the right selection.',
    });
  });

  it.each([
    [
      'one option',
      { choices: [{ id: 'a', label: 'A' }] },
      'choices: a choice answer needs at least two options, found 1',
    ],
    ['a multiple that is not a flag', { options: { multiple: 'yes' } }, 'multiple: "yes" is not true or false'],
    ['a tolerance', { tolerance: '1%' }, 'tolerance: does not apply to choice answers. Fix: remove ":tolerance:"'],
    ['units', { units: 'm' }, 'units: does not apply to choice answers'],
    [
      'mistakes',
      { mistakes: [{ code: 'x', value: 'a' }] },
      'mistakes: does not apply to choice answers. Fix: remove ":mistakes:"',
    ],
    ['an unknown id', { expect: 'q' }, 'expect: names "q", which is not one of the options. Fix: use one of: a, b, c'],
    ['no id', { expect: ' , ' }, 'expect: names no option. Fix: list the id of the right option'],
    ['two ids in a single choice', { expect: 'a,b' }, 'expect: names 2 options, but only one can be chosen'],
  ])('is broken by %s', (_, fields, message) => {
    const checker = makeChecker(choice(fields), context);
    expect(checker.authorError?.message).toContain(message);
    expect(checker.check('a').status).toBe('grader-error');
  });

  it('offers a blank submission and no option chosen as the inputs given for free', () => {
    expect(single.probes?.defaults.map((d) => d.label)).toEqual(['a blank submission', 'no option chosen']);
    expect(single.probes?.expectedInput).toEqual({ choices: ['b'] });
  });
});
