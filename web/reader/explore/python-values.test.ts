// An explore's values as its Python model takes them, and the model's typed values read back.
import { describe, expect, it } from 'vitest';
import { num, vec, type Value } from '../expr/values';
import { argsKey, modelArgs, modelValues, typedValue } from './python-values';

const params = [
  { name: 'v', defaultValue: num(4) },
  { name: 'p', defaultValue: vec([1, 2]) },
];

describe('the values a model is called with', () => {
  it('takes each parameter in order, its current value or else its default, as JSON', () => {
    const values = new Map<string, Value>([
      ['p', vec([3, 4])],
      ['extra', num(9)],
    ]);
    expect(modelArgs(params, values)).toEqual({ v: 4, p: [3, 4] });
    expect(argsKey(params, values)).toBe('[["v",4],["p",[3,4]]]');
    // A model's own value in the map changes nothing of the key.
    expect(argsKey(params, new Map([...values, ['t', num(1)]]))).toBe(argsKey(params, values));
  });
});

describe('a typed value from a model', () => {
  it.each<[string, unknown, Value | undefined]>([
    ['a number', { kind: 'number', value: 2.5 }, num(2.5)],
    ['a boolean', { kind: 'boolean', value: true }, { kind: 'boolean', value: true }],
    ['a text', { kind: 'string', value: 'fast' }, { kind: 'string', value: 'fast' }],
    ['a vector', { kind: 'vector', items: [1, 2] }, vec([1, 2])],
    [
      'a matrix',
      {
        kind: 'matrix',
        rows: [
          [1, 2],
          [3, 4],
        ],
      },
      {
        kind: 'matrix',
        rows: [
          [1, 2],
          [3, 4],
        ],
      },
    ],
    ['a list of numbers', { kind: 'list', items: [1, 2] }, { kind: 'list', items: [num(1), num(2)] }],
    ['an empty list is no value', { kind: 'list', items: [] }, undefined],
    ['a ragged matrix', { kind: 'matrix', rows: [[1, 2], [3]] }, undefined],
    ['a number that is not finite', { kind: 'number', value: null }, undefined],
    ['an unknown kind', { kind: 'set', items: [1] }, undefined],
    ['not an object', 3, undefined],
  ])('%s', (_, typed, value) => {
    expect(typedValue(typed)).toEqual(value);
  });

  it('keeps only the names the explore takes from the model, and those with a usable value', () => {
    const got = modelValues(
      { t: { kind: 'number', value: 20 }, pace: { kind: 'list', items: [] }, secret: { kind: 'number', value: 1 } },
      ['t', 'pace'],
    );
    expect([...got]).toEqual([['t', num(20)]]);
    expect(modelValues('not values', ['t']).size).toBe(0);
  });
});
