import { describe, expect, it } from 'vitest';
import * as g from './grammars';
import { optionResult } from './testing';
import { kebabOf, nearestName, niceStep, splitAs, splitIn, splitQuoted, splitTopLevel } from './split';

const run = optionResult;

describe('option grammars', () => {
  const cases: [string, () => unknown, unknown][] = [
    ['kebab id', () => g.kebabId('  ex-1 ', 'exercise id'), 'ex-1'],
    [
      'kebab id refused',
      () => g.kebabId('My Id', 'concept id'),
      ['concept id "My Id" is not kebab-case', 'use lowercase letters, digits and single hyphens, e.g. "my-id"'],
    ],
    [
      'kebab id of symbols',
      () => g.kebabId('--', 'cell id'),
      ['cell id "--" is not kebab-case', 'use lowercase letters, digits and single hyphens, e.g. "my-id"'],
    ],
    [
      'kebab id double hyphen',
      () => g.kebabId('a--b', 'answer id'),
      ['answer id "a--b" is not kebab-case', 'use lowercase letters, digits and single hyphens, e.g. "a-b"'],
    ],
    ['id list', () => g.idList('a, b-2 ,c', 'concept id'), ['a', 'b-2', 'c']],
    [
      'id list empty',
      () => g.idList(' , ', 'concept id'),
      ['no concept ids listed', 'list at least one concept id, separated by commas'],
    ],
    [
      'id list twice',
      () => g.idList('a, b, a', 'concept id'),
      ['concept id "a" is listed twice', 'remove the duplicate'],
    ],
    ['requires all', () => g.requires('all of [a, b]'), { kind: 'all', exercises: ['a', 'b'] }],
    ['requires k', () => g.requires('2 of [a, b, c]'), { kind: 'k-of', k: 2, exercises: ['a', 'b', 'c'] }],
    ['requires too many', () => g.requires('3 of [a, b]'), ['requires 3 of 2 exercises', 'k must be between 1 and 2']],
    ['requires zero', () => g.requires('0 of [a]'), ['requires 0 of 1 exercises', 'k must be between 1 and 1']],
    [
      'requires shape',
      () => g.requires('a, b'),
      ['cannot read requires "a, b"', 'write "all of [ex-1, ex-2]" or "2 of [ex-1, ex-2, ex-3]"'],
    ],
    ['duration s', () => g.duration('1.5 s'), 1500],
    ['duration ms', () => g.duration('500ms'), 500],
    [
      'duration min',
      () => g.duration('2 min'),
      ['cannot read duration "2 min"', 'give a number and a unit, e.g. "10 s" or "500 ms"'],
    ],
    ['positive', () => g.positiveWhole(' 8 ', 'variants'), 8],
    [
      'positive zero',
      () => g.positiveWhole('0', 'variants'),
      ['variants "0" is not a positive whole number', 'write e.g. "variants: 8"'],
    ],
    [
      'positive decimal',
      () => g.positiveWhole('2.5', 'variants'),
      ['variants "2.5" is not a positive whole number', 'write e.g. "variants: 8"'],
    ],
    ['output line', () => g.predictionOutput('Line 2'), { kind: 'line', n: 2 }],
    ['output last line', () => g.predictionOutput('LAST   LINE'), { kind: 'last-line' }],
    ['output error', () => g.predictionOutput(' error '), { kind: 'error' }],
    [
      'output line 0',
      () => g.predictionOutput('line 0'),
      [
        'cannot read "line 0"',
        'write what of the output the prediction is about: "all", "last line", "line 2", "lines" (how many) or "error" (its type)',
      ],
    ],
    ['assignment', () => g.assignment(' a = b == c ', 'mistake', 'x'), { name: 'a', value: 'b == c' }],
    [
      'assignment only ==',
      () => g.assignment('a == b', 'mistake', 'code-name = expression'),
      ['cannot read mistake "a == b"', 'write it as "code-name = expression"'],
    ],
    [
      'assignment <= in name',
      () => g.assignment('a <= b = c', 'model item', 'p = n * R * T / V'),
      ['cannot read model item "a <= b = c"', 'write it as "p = n * R * T / V"'],
    ],
    [
      'mistakes',
      () => g.mistakes('halved = a / 2; sign-flip = -a'),
      [
        { code: 'halved', value: 'a / 2' },
        { code: 'sign-flip', value: '-a' },
      ],
    ],
    [
      'mistakes bad code',
      () => g.mistakes('Halved = a'),
      ['mistake code "Halved" is not kebab-case', 'use lowercase letters, digits and single hyphens, e.g. "halved"'],
    ],
    [
      'text mistakes keep quotes and semicolons inside them',
      () => g.textMistakes('typo = "HELO; X"; other = \'a\''),
      [
        { code: 'typo', value: '"HELO; X"' },
        { code: 'other', value: "'a'" },
      ],
    ],
    [
      'text mistakes shape',
      () => g.textMistakes('"typo" = "x"'),
      ['cannot read mistake ""typo" = "x""', 'write it as "code-name = "WRONG TEXT""'],
    ],
    [
      'text mistakes open quote',
      () => g.textMistakes('typo = "x'),
      ['a quoted text is not closed in "typo = "x"', 'close it with "'],
    ],
    ['table mistakes', () => g.tableMistakes('off = r1c2: a + 1'), [{ code: 'off', value: 'a + 1', cell: 'r1c2' }]],
    [
      'table mistake no cell',
      () => g.tableMistakes('off = a + 1'),
      ['mistake "off" names no cell', 'write it as "off = cell-id: expression", naming the asked cell it is about'],
    ],
    [
      'model items',
      () => g.modelItems('p = n*R*T/V; q = f(a, b)'),
      [
        { name: 'p', expr: 'n*R*T/V' },
        { name: 'q', expr: 'f(a, b)' },
      ],
    ],
    ['model item name', () => g.modelItems('2p = 1'), ['"2p" is not a valid name', 'use letters, digits and _']],
    ['number', () => g.numberWithUnit('-1.5e3'), { value: -1500 }],
    ['number with unit', () => g.numberWithUnit('300 K'), { value: 300, unit: 'K' }],
    ['number with compound unit', () => g.numberWithUnit('9.8 m / s^s2'), { value: 9.8, unit: 'm / s^s2' }],
    [
      'number without number',
      () => g.numberWithUnit('K'),
      ['expected a number, found "K"', 'write a number with an optional unit, e.g. "300 K"'],
    ],
    [
      'number bad unit',
      () => g.numberWithUnit('3 %'),
      ['cannot read the unit in "3 %"', 'write a number then a unit, e.g. "20 L"'],
    ],
    ['range', () => g.range('-5..5'), { lo: { value: -5 }, hi: { value: 5 } }],
    ['range decimals', () => g.range('1.5..2'), { lo: { value: 1.5 }, hi: { value: 2 } }],
    ['range one unit', () => g.range('200..600 K'), { lo: { value: 200, unit: 'K' }, hi: { value: 600, unit: 'K' } }],
    ['range same unit twice', () => g.range('1 m..2 m'), { lo: { value: 1, unit: 'm' }, hi: { value: 2, unit: 'm' } }],
    [
      'range two units',
      () => g.range('1 m..2 cm'),
      ['range "1 m..2 cm" uses two units', 'write the unit once, after the upper bound'],
    ],
    ['range empty', () => g.range('5..5'), ['range "5..5" is empty or reversed', 'put the smaller bound first']],
    [
      'range none',
      () => g.range('5'),
      ['expected a range, found "5"', 'write it as "lo..hi", e.g. "-5..5" or "200..600 K"'],
    ],
  ];
  it.each(cases)('%s', (_name, read, expected) => {
    expect(run(read)).toEqual(expected);
  });
});

describe('parameters', () => {
  const cases: [string, unknown][] = [
    [
      'T = 300 K in 200..600 K',
      {
        name: 'T',
        value: { kind: 'number', value: 300, unit: 'K' },
        drag: false,
        control: 'slider',
        range: { lo: { value: 200, unit: 'K' }, hi: { value: 600, unit: 'K' } },
        step: 5,
      },
    ],
    [
      'x = 0.5 in 0..1 as "share"',
      {
        name: 'x',
        value: { kind: 'number', value: 0.5 },
        drag: false,
        control: 'slider',
        range: { lo: { value: 0 }, hi: { value: 1 } },
        step: 0.01,
        label: 'share',
      },
    ],
    [
      'k = 2 in 0..10 step 2',
      {
        name: 'k',
        value: { kind: 'number', value: 2 },
        drag: false,
        control: 'slider',
        range: { lo: { value: 0 }, hi: { value: 10 } },
        step: 2,
      },
    ],
    [
      'v = vector(1, 2) drag',
      { name: 'v', value: { kind: 'vector', components: [1, 2] }, drag: true, control: 'handle' },
    ],
    [
      'v = vector(1, 2)',
      { name: 'v', value: { kind: 'vector', components: [1, 2] }, drag: false, control: 'constant' },
    ],
    [
      'k = choose(1, 2, 3)',
      {
        name: 'k',
        value: { kind: 'choose', options: [1, 2, 3].map((value) => ({ kind: 'number', value })) },
        drag: false,
        control: 'segmented',
      },
    ],
    ['n = 3', { name: 'n', value: { kind: 'number', value: 3 }, drag: false, control: 'constant' }],
    ['x = 12 in 0..10', ['the default of "x" lies outside its range', 'move the default inside the range']],
    [
      'x = 10 in 0..10',
      {
        name: 'x',
        value: { kind: 'number', value: 10 },
        drag: false,
        control: 'slider',
        range: { lo: { value: 0 }, hi: { value: 10 } },
        step: 0.1,
      },
    ],
    ['T = 300 C in 200..600 K', ['"T" is in C but its range is in K', 'use the same unit for the value and the range']],
    [
      'T = 300 C in 200..600',
      ['"T" is in C but its range is in no unit', 'use the same unit for the value and the range'],
    ],
    ['x = 1 in 0..2 step 0', ['step must be positive in "x = 1 in 0..2 step 0"', undefined]],
    ['v = vector(1, 2) in 0..3', ['vector parameter "v" cannot have a range', 'drop "in ..." and add "drag"']],
    ['v = vector(1)', ['vector "vector(1)" needs at least two components', 'write e.g. "vector(2, 1)"']],
    ['v = vector(1 m, 2)', ['vector component "1 m" has a unit', 'write plain numbers']],
    ['k = choose(1)', ['choose "choose(1)" needs at least two options', 'write e.g. "choose(1, 2, 3)"']],
    ['k = choose(1, 2) in 0..3', ['choose parameter "k" cannot have a range', 'remove "in ..."']],
    ['k = choose(1, 2) drag', ['"drag" applies only to vectors, but "k" is a choice', 'remove "drag"']],
    [
      'a = 3 drag',
      ['"drag" applies only to vectors, but "a" is a number', 'give it a range instead, e.g. "a = 3 in 0..10"'],
    ],
    ['2a = 3', ['"2a" is not a valid parameter name', 'use letters, digits and _']],
    [
      'a = 3 as',
      [
        'parameter "a = 3" has "as" with no label after it',
        'write the label after "as", e.g. "a = 3 as jump", or remove "as"',
      ],
    ],
    ['a', ['cannot read parameter "a"', 'write it as "T = 300 K in 200..600 K"']],
  ];
  it.each(cases)('%s', (text, expected) => {
    expect(run(() => g.parameter(text))).toEqual(expected);
  });

  it('refuses a name declared twice and splits at semicolons', () => {
    expect(run(() => g.parameters('a = 1; b = 2 in 0..4'))).toHaveLength(2);
    expect(run(() => g.parameters('a = 1; a = 2'))).toEqual(['parameter "a" is declared twice', 'remove one of them']);
  });
});

describe('splitting and names', () => {
  it('splits at top-level separators only and checks brackets', () => {
    expect(splitTopLevel('f(a, [b, c]), d', ',')).toEqual(['f(a, [b, c])', 'd']);
    expect(splitTopLevel('"a, b", c', ',')).toEqual(['"a, b"', 'c']);
    expect(splitTopLevel("it's a, b", ',')).toEqual(["it's a", 'b']);
    expect(run(() => splitTopLevel('f(a', ','))).toEqual(['unclosed bracket in "f(a"', 'add the missing ")"']);
    expect(run(() => splitTopLevel('f(a]', ','))).toEqual([
      'unbalanced "]" in "f(a]"',
      'check that every ( and [ is closed',
    ]);
  });

  it('splits quoted texts where any quote opens one', () => {
    expect(splitQuoted('"a|b" | \'c\' | d', '|')).toEqual(['"a|b"', "'c'", 'd']);
    expect(splitQuoted('"say \\"hi\\"" ; x', ';')).toEqual(['"say \\"hi\\""', 'x']);
    expect(run(() => splitQuoted("it's", ';'))).toEqual(['a quoted text is not closed in "it\'s"', "close it with '"]);
  });

  it('splits at the last " in " and the first " as "', () => {
    expect(splitIn('x in f(a in b) in 0..1')).toEqual({ before: 'x in f(a in b)', after: '0..1' });
    expect(splitIn('within')).toBeUndefined();
    expect(splitAs('a + b as "the sum" as x', 'readout')).toEqual({ before: 'a + b', label: '"the sum" as x' });
    expect(splitAs('v as \u201cspeed\u201d', 'readout')).toEqual({ before: 'v', label: 'speed' });
    expect(splitAs('has', 'readout')).toEqual({ before: 'has' });
  });

  it('forms kebab ids from any script', () => {
    expect(kebabOf('  Größe & Maß! ')).toBe('größe-maß');
    expect(kebabOf('--')).toBe('');
  });

  it('finds the nearest name within two edits, the earlier one on ties', () => {
    expect(nearestName('exerise', ['explore', 'exercise'])).toBe('exercise');
    expect(nearestName('ab', ['ax', 'ay'])).toBe('ax');
    expect(nearestName('abcd', ['wxyz'])).toBeUndefined();
    expect(nearestName('abc', ['abcde'])).toBe('abcde');
    expect(nearestName('abc', ['abcdef'])).toBeUndefined();
  });

  it('picks a round slider step near a hundredth of the span', () => {
    expect([400, 1, 10, 0, -1, Infinity, 25, 3].map(niceStep)).toEqual([5, 0.01, 0.1, 1, 1, 1, 0.2, 0.05]);
  });
});
