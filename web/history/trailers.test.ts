import { describe, expect, it } from 'vitest';

import { parseTrailers } from './trailers';

describe('parseTrailers', () => {
  it.each([
    [
      'the last paragraph only',
      'Why.\n\nFenn-Approved: one\nFenn-Approved-Version: abc',
      { 'Fenn-Approved': ['one'], 'Fenn-Approved-Version': ['abc'] },
    ],
    ['a body of one paragraph is the last', 'Fenn-Approved: one', { 'Fenn-Approved': ['one'] }],
    [
      'a repeated key keeps every value in order',
      'x\n\nReviewed-by: Ann\nReviewed-by:  Bob  ',
      { 'Reviewed-by': ['Ann', 'Bob'] },
    ],
    ['no white space after the colon is no trailer', 'Key:value\nOther: yes', { Other: ['yes'] }],
    ['an earlier paragraph does not count', 'Early: one\n\nplain words', {}],
    ['blank lines with spaces split paragraphs', 'Early: one\n  \t\nLate: two\r\n', { Late: ['two'] }],
    ['keys start with a letter', '1x: no\n-y: no\nA-1: yes', { 'A-1': ['yes'] }],
    ['an empty value is no trailer', 'Key: \nKey2:\t ', {}],
    ['an empty body', '   ', {}],
    [
      'indented lines are trimmed first',
      '  Signed-off-by: Ada <ada@example.org>',
      { 'Signed-off-by': ['Ada <ada@example.org>'] },
    ],
  ])('%s', (_what, body, expected) => {
    expect(parseTrailers(body)).toEqual(expected);
  });

  it('keeps keys that name members of every object as plain entries', () => {
    const trailers = parseTrailers('constructor: a\ntoString: b');
    expect(trailers.constructor).toEqual(['a']);
    expect(trailers.toString).toEqual(['b']);
  });
});
