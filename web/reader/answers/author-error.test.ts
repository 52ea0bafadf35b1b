import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../../i18n';
import { ExprUndefined } from '../expr';
import type { ContentNode } from '../package/content';
import { makeChecker, type CheckerContext } from '.';
import { forOption } from './author-error';

const context: CheckerContext = { bookId: 'book', exerciseId: 'ex', variant: 0, words: DEFAULT_WORDS };

describe('author errors name the option at fault', () => {
  it.each([
    ['number', '5', {}],
    ['expression', 'x', { free: 'x' }],
    ['vector', '(1, 2)', {}],
    ['direction', '(1, 2)', {}],
    ['matrix', '[[1, 2]]', {}],
    ['fraction', '1/2', {}],
    ['text', '"a"', {}],
  ])('a %s answer with a mistake that cannot be read', (answerType, expectText, options) => {
    const node: ContentNode = {
      type: 'fenn:answer',
      id: 'p',
      answerType,
      expect: expectText,
      mistakes: [{ code: 'slip', value: 'nosuch + 1' }],
      options,
    };
    expect(makeChecker(node, context).authorError?.message).toMatch(
      /^answer "p", mistakes: slip: unknown name "nosuch"/,
    );
  });

  it('words a value missing in this variant for the option, as this variant only', () => {
    let caught: unknown;
    try {
      forOption({ id: 'p' }, 'mistakes: m', () => {
        throw new ExprUndefined('sqrt of a negative number');
      });
    } catch (e) {
      caught = e;
    }
    expect(caught).toMatchObject({
      name: 'AuthorError',
      message:
        'answer "p", mistakes: m: has no real value in this variant (sqrt of a negative number). Fix: add a where condition that excludes such variants',
      variantDependent: true,
    });
  });
});
