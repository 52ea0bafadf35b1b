import { describe, expect, it } from 'vitest';
import { canonicalCopy, canonicalJson, compareCodePoints, plainData, sortedPlain } from './canonical';
import { StoreError } from './errors';

describe('canonicalJson', () => {
  it.each([
    [{ b: 1, a: [true, null] }, '{"a":[true,null],"b":1}'],
    [{ z: 1, é: 2 }, '{"z":1,"é":2}'],
    // An astral character sorts after U+FFFD by code point, though its first UTF-16 unit is lower.
    [{ '\u{1F600}': 1, '\uFFFD': 2 }, '{"\uFFFD":2,"\u{1F600}":1}'],
    [{ a: undefined, b: 'x"y' }, '{"b":"x\\"y"}'],
    [[0.1, -0, 1e21, 5e-7, 123456789012345680000], '[0.1,0,1e+21,5e-7,123456789012345680000]'],
    [{ n: { m: { a: 2, A: 1 } } }, '{"n":{"m":{"A":1,"a":2}}}'],
  ])('writes %j as %s', (value, text) => {
    expect(canonicalJson(value, 'x')).toBe(text);
  });

  it('orders keys differently from the default sort where they differ', () => {
    const keys = ['\uFF21', '\u{10000}', 'a'];
    expect([...keys].sort()).toEqual(['a', '\u{10000}', '\uFF21']);
    expect([...keys].sort(compareCodePoints)).toEqual(['a', '\uFF21', '\u{10000}']);
  });

  const cyclic: Record<string, unknown> = { a: 1 };
  cyclic.self = { again: cyclic };
  class Point {
    x = 1;
  }
  it.each([
    [{ v: NaN }, 'attempt.submission.v is NaN, which JSON cannot hold; store null or a finite number'],
    [[1, Infinity], 'attempt.submission[1] is Infinity, which JSON cannot hold; store null or a finite number'],
    [{ f: () => 1 }, 'attempt.submission.f is a function, which JSON cannot hold; convert it to plain data'],
    [{ b: 10n }, 'attempt.submission.b is a bigint, which JSON cannot hold; convert it to plain data'],
    // eslint-disable-next-line no-sparse-arrays
    [[1, , 3], 'attempt.submission[1] is undefined or a hole; use null'],
    [[undefined], 'attempt.submission[0] is undefined or a hole; use null'],
    [{ p: new Point() }, 'attempt.submission.p is a Point, not a plain object; convert it to plain data'],
    [{ d: new Date(0) }, 'attempt.submission.d is a Date, not a plain object; convert it to plain data'],
    [cyclic, 'attempt.submission.self.again refers to itself; JSON cannot hold cycles'],
  ])('refuses %o', (value, message) => {
    let error: unknown;
    try {
      canonicalJson(value, 'attempt.submission');
    } catch (e) {
      error = e;
    }
    expect(error).toBeInstanceOf(StoreError);
    expect((error as StoreError).code).toBe('invalid-record');
    expect((error as StoreError).message).toBe(message);
  });

  it('accepts a value shared twice without a cycle', () => {
    const shared = { k: 1 };
    expect(canonicalJson({ a: shared, b: shared })).toBe('{"a":{"k":1},"b":{"k":1}}');
  });

  it('reads back a deep, normalised copy', () => {
    const value = { b: [1, { d: 2, c: undefined }], a: 'x' };
    const copy = canonicalCopy<typeof value>(value);
    expect(copy).toEqual({ a: 'x', b: [1, { d: 2 }] });
    expect(Object.keys(copy)).toEqual(['a', 'b']);
    expect(copy.b).not.toBe(value.b);
  });
});

describe('plainData', () => {
  it('keeps what a verdict said in a form JSON holds', () => {
    const loop: Record<string, unknown> = { n: 1 };
    loop.loop = loop;
    const value = {
      nan: NaN,
      inf: Infinity,
      ninf: -Infinity,
      big: 12345678901234567890n,
      fn: () => 1,
      sym: Symbol('s'),
      undef: undefined,
      list: [1, undefined, () => 2, NaN],
      when: new Date('2026-01-02T03:04:05.000Z'),
      loop,
    };
    expect(plainData(value)).toEqual({
      nan: { $number: 'NaN' },
      inf: { $number: 'Infinity' },
      ninf: { $number: '-Infinity' },
      big: { $bigint: '12345678901234567890' },
      list: [1, null, null, { $number: 'NaN' }],
      when: '2026-01-02T03:04:05.000Z',
      loop: { n: 1, loop: null },
    });
  });

  it('keeps a member named __proto__ as data (a grader may report any dict)', () => {
    const observed = JSON.parse('{"__proto__": {"x": 1}, "y": 2}');
    const out = plainData({ part: 'a', observed }) as { observed: object };
    expect(Object.getPrototypeOf(out.observed)).toBe(Object.prototype);
    expect(canonicalJson(out)).toBe('{"observed":{"__proto__":{"x":1},"y":2},"part":"a"}');
  });
});

describe('sortedPlain', () => {
  // Each value as read back from the store; the export text must not change.
  it.each([
    ['members out of order, nested', { b: 1, a: { d: [{ z: 1, y: 2 }], c: null } }],
    ['undefined members dropped', { b: undefined, a: 1, c: [1, { e: undefined, d: 'x' }] }],
    ['integer-like keys', { '10': 1, '9': 2, a: 3 }],
    ['astral keys above private-use ones', { '\u{1F600}': 1, '\uE000': 2, Z: 3 }],
    ['a member named __proto__', JSON.parse('{"y": 2, "__proto__": {"x": 1}}')],
    ['numbers and texts', { n: -0, f: 0.1, big: 1e21, s: 'a"b\n' }],
  ])('writes as the canonical copy does: %s', (_what, value) => {
    const sorted = sortedPlain(value);
    expect(JSON.stringify(sorted, null, 2)).toBe(JSON.stringify(canonicalCopy(value), null, 2));
    expect(Object.getPrototypeOf(sorted)).toBe(Object.prototype);
  });

  it('keeps what is in order already and leaves its input unchanged', () => {
    const inOrder = { a: [1, { b: 2 }], c: 'x' };
    expect(sortedPlain(inOrder)).toBe(inOrder);
    const mixed = { a: inOrder, b: { d: 1, c: 2 } };
    const out = sortedPlain(mixed);
    expect(out.a).toBe(inOrder);
    expect(Object.keys(out.b)).toEqual(['c', 'd']);
    expect(Object.keys(mixed.b)).toEqual(['d', 'c']);
  });
});
