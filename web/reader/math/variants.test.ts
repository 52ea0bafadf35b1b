// Vars texts and variant draws: errors with their prefixes and spans, retries
// within one stream, and the same draw on every run.

import { describe, expect, it } from 'vitest';
import { ExprError, type Value } from '../expr';
import { splitItems } from './items';
import { drawVariant, parseVars, VariantError } from './variants';

const KEY = { bookId: 'book', exerciseId: 'ex1', variant: 3 };

function plain(vars: ReadonlyMap<string, Value>): Record<string, unknown> {
  return Object.fromEntries([...vars].map(([k, v]) => [k, 'value' in v ? v.value : 'items' in v ? v.items : v]));
}

function thrown(f: () => unknown): unknown {
  try {
    f();
  } catch (e) {
    return e;
  }
  throw new Error('expected a throw');
}

describe('splitItems', () => {
  it('splits outside brackets and quotes, trimming and dropping empty items', () => {
    expect(splitItems(' a = (1; 2); b = 3;; ', ';')).toEqual([
      { text: 'a = (1; 2)', start: 1 },
      { text: 'b = 3', start: 13 },
    ]);
    expect(splitItems('a = "x;y"; b = [1; 2]', ';').map((i) => i.text)).toEqual(['a = "x;y"', 'b = [1; 2]']);
    expect(splitItems('a = "x\\";y"; b', ';').map((i) => i.text)).toEqual(['a = "x\\";y"', 'b']);
    expect(splitItems('a = "open; b = 2', ';').map((i) => i.text)).toEqual(['a = "open; b = 2']);
  });

  it.each([
    ['a = (1', 'unclosed bracket', 'add the missing ")"', { start: 6, end: 6 }],
    ['a = [(1]', 'unmatched "]"', 'check that every ( and [ is closed', { start: 7, end: 8 }],
    ['a = 1)', 'unmatched ")"', 'check that every ( and [ is closed', { start: 5, end: 6 }],
  ])('%s fails', (text, message, fix, span) => {
    const e = thrown(() => splitItems(text, ';')) as ExprError;
    expect([e.code, e.message, e.fix, e.span]).toEqual(['syntax', message, fix, span]);
  });

  it('refuses an empty separator', () => {
    expect(() => splitItems('a', '')).toThrow('splitItems: empty separator');
  });
});

describe('parseVars', () => {
  it.each([
    ['b = a + 1; a = randint(1, 6)', {}, 'vars: b: unknown name "a"', { start: 4, end: 5 }],
    ['a = 1; a = 2', {}, 'vars: "a" is drawn twice', { start: 7, end: 8 }],
    ['in = 3', {}, 'vars: "in" is a keyword and cannot be a variable', { start: 0, end: 2 }],
    ['a == 1', {}, 'vars: "a == 1" is not an assignment', { start: 0, end: 6 }],
    ['a = 1;  b =', {}, 'vars: "b =" has no expression', { start: 8, end: 9 }],
    ['a = 1; b = foo(a)', {}, 'vars: b: unknown function "foo"', { start: 11, end: 17 }],
    ['a = randint(1, 2)', { where: 'a > randint(1, 2)' }, 'where: randint draws random values', { start: 4, end: 17 }],
    ['a = 1', { where: 'a > b' }, 'where: unknown name "b"', { start: 4, end: 5 }],
  ])('%s (%j) fails', (vars, options, message, span) => {
    const e = thrown(() => parseVars(vars, options)) as ExprError;
    expect(e).toBeInstanceOf(ExprError);
    expect(e.message.startsWith(message)).toBe(true);
    expect(e.span).toEqual(span);
    expect(e.learner).toBeUndefined();
  });

  it('keeps the items, names and condition', () => {
    const p = parseVars(' a = randint(1, 6) ; b = a + 1', { where: '  b != 3 ', logBase: 10 });
    expect(p.names).toEqual(['a', 'b']);
    expect(p.items.map((i) => [i.name, i.text, i.start])).toEqual([
      ['a', 'randint(1, 6)', 5],
      ['b', 'a + 1', 25],
    ]);
    expect([p.whereText, p.logBase, p.where?.type]).toEqual(['b != 3', 10, 'compare']);
    expect(parseVars('a = 1', { where: '   ' }).where).toBeUndefined();
  });
});

describe('drawVariant', () => {
  it('draws each var from the ones before it', () => {
    const d = drawVariant(parseVars('a = randint(1, 6); b = a + 1'), KEY);
    const v = plain(d.vars);
    expect(v.b).toBe((v.a as number) + 1);
    expect([...d.env.vars.keys()]).toEqual(['a', 'b']);
    expect(d.env.rng).toBeUndefined();
  });

  it('gives the same values, tries and rejections for the same key on every run', () => {
    const parsed = parseVars('a = randint(-1, 1); b = 1 / a; c = randvec(2, -5..5)', { where: 'a > 0' });
    const first = drawVariant(parsed, { ...KEY, variant: 0 });
    const again = drawVariant(parseVars('a = randint(-1, 1); b = 1 / a; c = randvec(2, -5..5)', { where: 'a > 0' }), {
      ...KEY,
      variant: 0,
    });
    expect(plain(again.vars)).toEqual(plain(first.vars));
    expect(again.tries).toBe(first.tries);
    expect(again.rejected.map((r) => [r.reason, 'detail' in r ? r.detail : '', plain(r.vars)])).toEqual(
      first.rejected.map((r) => [r.reason, 'detail' in r ? r.detail : '', plain(r.vars)]),
    );
    expect(first.tries).toBe(first.rejected.length + 1);
    expect(first.rejected.length).toBeGreaterThan(0);
  });

  it('draws differently for another variant, exercise or book', () => {
    const parsed = parseVars('a = randint(1, 1000000000)');
    const a = plain(drawVariant(parsed, KEY).vars).a;
    for (const other of [
      { ...KEY, variant: 4 },
      { ...KEY, exerciseId: 'ex2' },
      { ...KEY, bookId: 'other' },
    ]) {
      expect(plain(drawVariant(parsed, other).vars).a).not.toBe(a);
    }
  });

  it('rejects draws without a value and draws again', () => {
    const d = drawVariant(parseVars('a = randint(-1, 1); b = 1 / a'), { ...KEY, variant: 0 });
    expect(plain(d.vars).a).not.toBe(0);
    for (const r of d.rejected) expect(r).toMatchObject({ reason: 'undefined', detail: 'b: division by zero' });
  });

  it.each([
    ['a = randint(1, 2)', 'a == 3', 'exercise "ex1", variant 3: no draw of vars satisfied where in 100 tries'],
    [
      'a = randint(0, 0); b = 1 / a',
      undefined,
      'exercise "ex1", variant 3: no draw of vars satisfied where in 100 tries (last: b: division by zero)',
    ],
    [
      'a = 0',
      '1 / a > 0',
      'exercise "ex1", variant 3: no draw of vars satisfied where in 100 tries (last: where: division by zero)',
    ],
  ])('%s where %s is never satisfied', (vars, where, message) => {
    const e = thrown(() => drawVariant(parseVars(vars, { where }), KEY)) as VariantError;
    expect(e).toBeInstanceOf(VariantError);
    expect([e.name, e.message, e.tries, e.bookId, e.exerciseId, e.variant]).toEqual([
      'VariantError',
      message,
      100,
      'book',
      'ex1',
      3,
    ]);
    expect(e.fix).toBe('widen the ranges in vars or relax where, so that most draws pass');
  });

  it('reports a condition that is not true or false', () => {
    const e = thrown(() => drawVariant(parseVars('a = 2', { where: 'a + 1' }), KEY)) as ExprError;
    expect([e.code, e.message, e.fix]).toEqual([
      'type',
      'exercise "ex1", variant 3, where: a condition must be true or false, but this is a number',
      'compare values, e.g. norm(a) > 0',
    ]);
  });

  it('reports a var that is wrong for every draw with the label and the span in the vars text', () => {
    const e = thrown(() => drawVariant(parseVars('a = 2; b = (1, 2) + a'), KEY)) as ExprError;
    expect(e.message.startsWith('exercise "ex1", variant 3, vars: b: ')).toBe(true);
    expect(e.span!.start).toBeGreaterThanOrEqual(11);
  });

  it('draws nothing from an empty vars text unless the condition refuses', () => {
    const d = drawVariant(parseVars('  '), KEY);
    expect([d.vars.size, d.tries, d.rejected.length]).toEqual([0, 1, 0]);
    expect(() => drawVariant(parseVars('', { where: '1 > 2' }), KEY)).toThrow(VariantError);
  });

  it.each([-1, 1.5, 2 ** 53, NaN])('refuses variant %s', (variant) => {
    expect(() => drawVariant(parseVars('a = 1'), { ...KEY, variant })).toThrow(
      new RangeError(`variant must be a whole number >= 0, found ${variant}`),
    );
  });
});
