import { describe, expect, it } from 'vitest';
import { readIteration, readModel, readPrint, readReadout, readSeed } from './explore-options';
import { optionResult } from './testing';

const run = optionResult;

describe('readouts, print states, models and seeds', () => {
  const cases: [string, () => unknown, unknown][] = [
    [
      'readout',
      () => readReadout('p in kPa as "pressure"; n'),
      [{ expr: 'p', unit: 'kPa', label: 'pressure' }, { expr: 'n' }],
    ],
    [
      'readout empty label',
      () => readReadout('p as'),
      ['readout "p" has "as" with no label after it', 'write the label after "as", e.g. "p as jump", or remove "as"'],
    ],
    ['print', () => readPrint('b = [(-1, 2), (1, -2)]; k = [1, 2]'), { b: ['(-1, 2)', '(1, -2)'], k: ['1', '2'] }],
    [
      'print not a list',
      () => readPrint('b = 2'),
      ['print values for "b" must be a list in [ ]', 'write "b = [value, value]"'],
    ],
    ['print twice', () => readPrint('b = [1]; b = [2]'), ['print lists "b" twice', 'merge the two lists']],
    [
      'print lengths',
      () => readPrint('b = [1]; c = [1, 2]'),
      ['print lists have different lengths', 'give every list the same number of values, one per panel'],
    ],
    [
      'print shape',
      () => readPrint('[1, 2]'),
      ['cannot read print state "[1, 2]"', 'write it as "b = [(-1, 2), (1, -2)]"'],
    ],
    [
      'model with python',
      () => readModel('a, b = python:graders/fit.py::line; c = a + b'),
      {
        model: [{ name: 'c', expr: 'a + b' }],
        python: { ref: 'graders/fit.py::line', file: 'graders/fit.py', function: 'line', names: ['a', 'b'] },
      },
    ],
    [
      'model two python',
      () => readModel('a = python:graders/a.py::f; b = python:graders/b.py::g'),
      [
        'has more than one Python item',
        'compute everything in one Python function and name all its results on the left: a, b, c = python:graders/models.py::fit',
      ],
    ],
    [
      'model python without names',
      () => readModel('python:graders/a.py::f'),
      [
        '"python:graders/a.py::f" does not say which values the Python function gives',
        'name them on the left, as the keys of the dict it returns: slope, intercept = python:graders/a.py::f',
      ],
    ],
    [
      'model python bad name',
      () => readModel('a, 2b = python:graders/a.py::f'),
      [
        '"2b" is not a valid name for a value of the Python model',
        'use letters, digits and _, separated by commas: slope, intercept = python:...',
      ],
    ],
    [
      'model python names twice',
      () => readModel('a, a = python:graders/a.py::f'),
      ['the Python model names "a" twice', 'name each value once'],
    ],
    [
      'model python bad ref',
      () => readModel('a = python:models/a.py::f'),
      [
        '"python:models/a.py::f" is not a Python model reference',
        'write it as python:graders/<file>.py::<function>, e.g. a, b = python:graders/models.py::fit',
      ],
    ],
    [
      'model python clash',
      () => readModel('a = 1; a, b = python:graders/a.py::f'),
      ['"a" is both a value of the Python model and a model item', 'give each its own name'],
    ],
    ['seed', () => readSeed(' 9007199254740991 '), 9007199254740991],
    [
      'seed too big',
      () => readSeed('9007199254740992'),
      [
        'must be a whole number from 0 to 9007199254740991, found "9007199254740992"',
        'write e.g. :seed: 7; another seed gives the explore other draws',
      ],
    ],
    [
      'seed negative',
      () => readSeed('-1'),
      [
        'must be a whole number from 0 to 9007199254740991, found "-1"',
        'write e.g. :seed: 7; another seed gives the explore other draws',
      ],
    ],
  ];
  it.each(cases)('%s', (_name, read, expected) => {
    expect(run(read)).toEqual(expected);
  });
});

describe('iteration', () => {
  const step = [{ name: 'x', expr: 'x / 2' }];
  it('gives an iteration only with step items and a repeat', () => {
    expect(readIteration({ step, repeat: 'k', sequence: [{ expr: 'x' }] })).toEqual({
      iterate: { step, repeat: 'k', sequence: [{ expr: 'x' }] },
      problems: [],
    });
    expect(readIteration({})).toEqual({ problems: [] });
  });
  it('names each missing half at its own option', () => {
    expect(readIteration({ step }).problems.map((p) => [p.rule, p.option])).toEqual([['iterate-repeat', 'step']]);
    expect(
      readIteration({ repeat: 'k', sequence: [], viewKind: 'sequence' }).problems.map((p) => [p.rule, p.option]),
    ).toEqual([
      ['iterate-step', 'repeat'],
      ['iterate-step', 'sequence'],
      ['iterate-sequence', 'view'],
    ]);
  });
});
