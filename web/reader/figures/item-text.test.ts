import { describe, expect, it } from 'vitest';
import { bracketList, callOf, findTopLevel, rangeOf, splitArguments, splitItem, unquote } from './item-text';

describe('item texts', () => {
  it.each([
    ['marker(a, right) as threshold', { body: 'marker(a, right)', as: 'threshold' }],
    ['v from p as "the pull"', { body: 'v', from: 'p', as: '"the pull"' }],
    ['label("a as b")', { body: 'label("a as b")' }],
    ['points(P, c) as [cat, dog]', { body: 'points(P, c)', as: '[cat, dog]' }],
    ['f(x from y)', { body: 'f(x from y)' }],
    ['  a + b  ', { body: 'a + b' }],
    ['alias as', { body: 'alias', as: '' }],
    ['alias', { body: 'alias' }],
  ])('splits %s', (text, want) => {
    expect(splitItem(text)).toEqual({ text: text.trim(), ...want });
  });

  it.each([
    ['marker(a, right)', { name: 'marker', args: ['a', 'right'] }],
    ['label("a, b")', { name: 'label', args: ['"a, b"'] }],
    ['f()', { name: 'f', args: [] }],
    ['segments([[0, 0], [1, 1]], (2, 3))', { name: 'segments', args: ['[[0, 0], [1, 1]]', '(2, 3)'] }],
    ["g(f'(x), 'a)b')", { name: 'g', args: ["f'(x)", "'a)b'"] }],
    ['f(a) + g(b)', undefined],
    ['f(a))', undefined],
    ['f((a)', undefined],
    ['2(a)', undefined],
  ])('reads the call %s', (text, want) => {
    expect(callOf(text)).toEqual(want);
  });

  it.each([
    ['t in 0..10', { name: 't', lo: '0', hi: '10' }],
    ['s in -pi..f(0..1)', { name: 's', lo: '-pi', hi: 'f(0..1)' }],
    ['t in ..10', undefined],
    ['t in 0..', undefined],
    ['2 in 0..1', undefined],
  ])('reads the range %s', (text, want) => {
    expect(rangeOf(text)).toEqual(want);
  });

  it('splits arguments outside strings and brackets and finds top-level places', () => {
    expect(splitArguments(' a , [1, 2], "x, y" ')).toEqual(['a', '[1, 2]', '"x, y"']);
    expect(splitArguments('  ')).toEqual([]);
    expect(splitArguments('a,,b')).toEqual(['a', '', 'b']);
    expect(findTopLevel('f(a, b), c', (t, i) => t[i] === ',')).toBe(7);
    expect(findTopLevel('"a, b"', (t, i) => t[i] === ',')).toBe(-1);
  });

  it.each([
    ['"it\'s \\"here\\""', 'it\'s "here"'],
    ["'one'", 'one'],
    ['"a" + "b"', '"a" + "b"'],
    ['  plain ', 'plain'],
  ])('unquotes %s', (text, want) => {
    expect(unquote(text)).toBe(want);
  });

  it('reads bracket lists only when the brackets hold the whole text', () => {
    expect(bracketList('[cat, "dog, small", [1, 2]]')).toEqual(['cat', '"dog, small"', '[1, 2]']);
    expect(bracketList('[a] + [b]')).toBeUndefined();
    expect(bracketList('a')).toBeUndefined();
  });
});
