import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../../i18n';
import type { ContentNode } from '../package/content';
import { makeChecker, type AnswerInput, type CheckerContext, type OrderLayout } from '.';

const context: CheckerContext = { bookId: 'book', exerciseId: 'ex', variant: 0, words: DEFAULT_WORDS };

const items = (...ids: string[]) => ids.map((id) => ({ id, label: id.toUpperCase() }));

const order = (fields: Partial<ContentNode> = {}): ContentNode => ({
  type: 'fenn:answer',
  id: 'o',
  answerType: 'order',
  expect: '',
  mistakes: [],
  options: {},
  choices: items('a', 'b', 'c', 'd'),
  ...fields,
});

/** The lines of a small loop as code items, two of them identical. */
const codeLines = [
  { id: 'l1', label: 'for i in range(3):', indent: 0 },
  { id: 'l2', label: 'print(i)', indent: 1 },
  { id: 'l3', label: 'print(i)', indent: 1 },
  { id: 'l4', label: 'done()', indent: 0 },
];

const verdictOf = (fields: Partial<ContentNode>, input: AnswerInput) => {
  const v = makeChecker(order(fields), context).check(input);
  return [v.status, v.code, v.message];
};

describe('order answers', () => {
  const inPlace = (count: number) => `${count} of 4 ${count === 1 ? 'is' : 'are'} in the right place.`;

  it.each([
    ['the right order', {}, 'a, b, c, d', ['pass', undefined, undefined]],
    ['reversed', {}, 'd,c,b,a', ['fail', 'reversed-order', 'Your order is exactly backwards.']],
    [
      'two neighbours swapped',
      {},
      'a,c,b,d',
      ['fail', 'adjacent-swap', 'Almost: two neighbouring items are the wrong way round.'],
    ],
    ['another order', {}, 'b,d,a,c', ['fail', 'wrong-value', 'Not in the right order yet.']],
    [
      'an item left out',
      {},
      'a,b,c',
      ['fail', 'missing-item', 'Something is missing: an item that belongs is left out.'],
    ],
    ['an unknown item', {}, 'a,b,c,z', ['fail', 'syntax', 'That item is not part of this question.']],
    ['an item twice', {}, { order: ['a', 'a', 'b', 'c'] }, ['fail', 'syntax', 'An item appears twice.']],
    [
      'a swap, with partial credit',
      { options: { partial: 'true' } },
      'b,a,c,d',
      ['fail', 'adjacent-swap', `Almost: two neighbouring items are the wrong way round. ${inPlace(2)}`],
    ],
    [
      'one in place, with partial credit',
      { options: { partial: 'true' } },
      'a,c,d,b',
      ['fail', 'wrong-value', `Not in the right order yet. ${inPlace(1)}`],
    ],
    [
      'a declared mistake with partial credit',
      { options: { partial: 'true' }, mistakes: [{ code: 'last-first', value: 'd,a,b,c' }] },
      'd,a,b,c',
      ['fail', 'last-first', `Not in the right order yet. ${inPlace(0)}`],
    ],
    [
      'a declared mistake',
      { mistakes: [{ code: 'last-first', value: 'd,a,b,c' }] },
      'd,a,b,c',
      ['fail', 'last-first', undefined],
    ],
    ['a second accepted order', { expect: 'a,b,c,d | b,a,c,d' }, 'b,a,c,d', ['pass', undefined, undefined]],
    [
      'a distractor used',
      { options: { distractors: 'd' } },
      'a,b,d',
      ['fail', 'distractor-used', 'One or more of the items you used do not belong. Leave them out.'],
    ],
    ['the items that belong', { options: { distractors: 'd' } }, 'a,b,c', ['pass', undefined, undefined]],
    [
      'two items reversed are a swap',
      { choices: items('a', 'b') },
      'b,a',
      ['fail', 'adjacent-swap', 'Almost: two neighbouring items are the wrong way round.'],
    ],
  ])('%s', (_, fields, input, verdict) => {
    expect(verdictOf(fields, input)).toEqual(verdict);
  });

  it('observes the items in place with partial credit', () => {
    const checker = makeChecker(order({ options: { partial: 'true' } }), context);
    expect(checker.check('b,a,c,d').observed).toEqual({ order: ['b', 'a', 'c', 'd'], inPlace: 2, of: 4 });
    expect(checker.check('a,b,c,d').expected).toEqual({ order: ['a', 'b', 'c', 'd'] });
  });

  describe('lines of code', () => {
    const code = (fields: Partial<ContentNode> = {}) =>
      order({ choices: codeLines, language: 'python', expect: 'l1,l2,l3,l4', ...fields });

    it('takes two identical lines in either order', () => {
      expect(verdictOf(code(), 'l1,l3,l2,l4')[0]).toBe('pass');
    });

    it.each([
      [
        'the right indentation',
        { order: ['l1', 'l3', 'l2', 'l4'], indents: [0, 1, 1, 0] },
        ['pass', undefined, undefined],
      ],
      [
        'no indentation given',
        { order: ['l1', 'l2', 'l3', 'l4'] },
        ['fail', 'wrong-indent', 'The order is right, but check how far each line is indented.'],
      ],
      [
        'indentation past 8',
        { order: ['l1', 'l2', 'l3', 'l4'], indents: [0, 9, 1, 0] },
        ['fail', 'syntax', 'Each line needs one indentation level.'],
      ],
      [
        'too few indents',
        { order: ['l1', 'l2', 'l3', 'l4'], indents: [0, 1] },
        ['fail', 'syntax', 'Each line needs one indentation level.'],
      ],
    ])('with :indent:, %s', (_, input, verdict) => {
      expect(verdictOf(code({ options: { indent: 'true' } }), input)).toEqual(verdict);
    });

    it('matches a mistake with levels only at those levels', () => {
      const fields = {
        options: { indent: 'true' },
        mistakes: [{ code: 'done-inside', value: 'l1, >l2, >l3, >l4' }],
      };
      expect(verdictOf(code(fields), { order: ['l1', 'l2', 'l3', 'l4'], indents: [0, 1, 1, 1] })[1]).toBe(
        'done-inside',
      );
      expect(verdictOf(code(fields), { order: ['l1', 'l2', 'l3', 'l4'], indents: [0, 1, 0, 1] })[1]).toBe(
        'wrong-indent',
      );
    });

    it('lays the lines out at level 0 when the learner sets indentation, else at their own level', () => {
      const withIndent = makeChecker(code({ options: { indent: 'true' } }), context).layout as OrderLayout;
      expect(withIndent.items.every((i) => i.indent === 0 && i.code)).toBe(true);
      expect(withIndent).toMatchObject({ kind: 'order', indent: true, distractors: false, language: 'python' });
      const without = makeChecker(code(), context).layout as OrderLayout;
      expect(Object.fromEntries(without.items.map((i) => [i.id, i.indent]))).toEqual({ l1: 0, l2: 1, l3: 1, l4: 0 });
    });
  });

  describe('the order first shown', () => {
    const shown = (ctx: CheckerContext, fields: Partial<ContentNode> = {}) =>
      (makeChecker(order(fields), ctx).layout as OrderLayout).items.map((i) => i.id);

    it('is the same on every build for the same book, exercise, variant and answer', () => {
      const first = shown(context);
      expect(shown(context)).toEqual(first);
      expect([...first].sort()).toEqual(['a', 'b', 'c', 'd']);
      // Pinned so that a change to the seeded stream or the purpose cannot pass unnoticed.
      expect(first).toMatchInlineSnapshot(`
        [
          "d",
          "a",
          "c",
          "b",
        ]
      `);
      const others = [1, 2, 3, 4, 5].map((variant) => shown({ ...context, variant }).join(''));
      expect(new Set([first.join(''), ...others]).size).toBeGreaterThan(1);
    });

    it('is never an accepted order, distractors left aside', () => {
      for (let variant = 0; variant < 40; variant++) {
        const ids = shown({ ...context, variant }, { choices: items('a', 'b', 'c'), options: { distractors: 'c' } });
        expect(ids.filter((id) => id !== 'c')).toEqual(['b', 'a']);
      }
    });

    it('gives the items as first shown as an input given for free', () => {
      const checker = makeChecker(order(), context);
      const free = checker.probes?.defaults.find((d) => d.label === 'the items as first shown');
      expect(free?.input).toEqual({ order: shown(context) });
      expect(checker.check(free!.input).status).toBe('fail');
    });
  });

  it.each([
    ['one item', { choices: items('a') }, 'items: an order answer needs at least two items, found 1'],
    ['a tolerance', { tolerance: '1' }, 'tolerance: does not apply to order answers'],
    [
      'partial that is no flag',
      { options: { partial: 'maybe' } },
      'partial: "maybe" is not true or false. Fix: write ":partial: true" or remove the line',
    ],
    ['indent on list items', { options: { indent: 'true' } }, 'indent: needs the items as lines of one code block'],
    [
      'an unknown distractor',
      { options: { distractors: 'z' } },
      'distractors: names "z", which is not one of the items. Fix: use ids of the items: a, b, c, d',
    ],
    [
      'too many distractors',
      { options: { distractors: 'a,b,c' } },
      'distractors: leaves fewer than two items to put in order',
    ],
    [
      'an expect that leaves an item out',
      { expect: 'a,b,c' },
      'expect: "a,b,c" does not list every item that belongs exactly once (it leaves out d)',
    ],
    ['an expect with an unknown item', { expect: 'a,b,c,q' }, 'expect: names "q", which is not one of the items'],
    [
      'a mistake with levels but no indent',
      { mistakes: [{ code: 'deep', value: 'a,>b,c,d' }] },
      'mistakes: deep: gives indentation with ">", but the answer does not ask for it',
    ],
    [
      'every arrangement accepted',
      { choices: items('a', 'b'), expect: 'a,b|b,a' },
      'expect: every arrangement of the items is a right order, so there is nothing to put in order',
    ],
  ])('is broken by %s', (_, fields, message) => {
    const checker = makeChecker(order(fields), context);
    expect(checker.authorError?.message).toContain(message);
  });

  it('refuses more than 8 levels in a mistake', () => {
    const checker = makeChecker(
      order({
        choices: codeLines,
        language: 'python',
        options: { indent: 'true' },
        mistakes: [{ code: 'deep', value: 'l1,>>>>>>>>>l2,l3,l4' }],
      }),
      context,
    );
    expect(checker.authorError?.message).toContain('indents a line deeper than 8 levels. Fix: use fewer > marks');
  });
});
