import { describe, expect, it } from 'vitest';
import type { ContentNode } from '../reader/package/content';
import { expectShape, hintCodeProblems, reportableCodes } from './codes';
import { tableRowCells } from './table';
import { compileChapter } from './chapter';

const strip = (value: unknown): unknown =>
  JSON.parse(JSON.stringify(value, (k, v) => (k === 'position' ? undefined : v)));
/** A self-check with the given header and option and body lines. */
const check = (type: string, ...lines: string[]) =>
  compileChapter([`::::{check} ${type}`, ':id: c', ...lines, '::::'].join('\n'), 'chapters/a.md');
const found = (type: string, ...lines: string[]) =>
  check(type, ...lines).diagnostics.map((d) => [d.rule, d.line, d.message, d.fix]);
const node = (type: string, ...lines: string[]) => strip(check(type, ...lines).chapter.children[0]) as ContentNode;

describe('answer options by type', () => {
  const cases: [string, string[], unknown[]][] = [
    ['number', [':expect: 3', ':tolerance: 1%', ':units: m', ':input: numeral', ':in: km'], []],
    [
      'choice',
      [':expect: a', ':tolerance: 1', '', '- [a] A', '- [b] B'],
      [
        [
          'option-unknown',
          4,
          '":tolerance:" does not apply to choice checks: an option is right or not',
          'remove ":tolerance:"; a choice check takes :id:, :expect: and :multiple:',
        ],
      ],
    ],
    [
      'vector',
      [':expect: [1, 2]', ':units: m'],
      [
        [
          'option-unknown',
          4,
          '":units:" does not apply to vector checks: its values are plain numbers',
          'remove ":units:"; a vector check takes :id:, :expect:, :tolerance:, :mistakes:, :allow:, :view:, :colouring: and :input:',
        ],
      ],
    ],
    [
      'expression',
      [':expect: x', ':units: m', ':form: same-structur'],
      [
        [
          'option-unknown',
          4,
          '":units:" does not apply to expression checks: equivalence is checked at sample points',
          'remove ":units:"; an expression check takes :id:, :expect:, :mistakes:, :allow:, :free:, :domain:, :symbolic:, :require:, :form: and :up-to:',
        ],
        [
          'option-invalid',
          5,
          ':form: "same-structur" is not same-structure, no-evaluation or split',
          'did you mean ":form: same-structure"?',
        ],
      ],
    ],
    [
      'fraction',
      [':expect: 1/2', ':form: mixed, improper, lowst', ':input: value'],
      [
        ['option-invalid', 4, ':form: "lowst" is not lowest, mixed, improper or any', 'did you mean "lowest"?'],
        ['option-invalid', 4, ':form: asks for both mixed and improper, which exclude each other', 'keep one of them'],
        [
          'option-invalid',
          5,
          ':input: value does not apply to a fraction answer, which never reads a calculation: the learner types the fraction itself',
          'remove ":input:", or write ":input: numeral"',
        ],
      ],
    ],
    [
      'point',
      [':expect: (1, 2)', ':input: numeral'],
      [
        [
          'option-invalid',
          4,
          ':input: numeral does not apply to a point answer, whose components are values or calculations',
          'write ":input: value" (each component a number or an exact value, never a formula with a function in it), or remove ":input:"',
        ],
      ],
    ],
    [
      'number',
      [':expect: 1', ':input: numerals'],
      [
        [
          'option-invalid',
          4,
          ':input: "numerals" is not numeral, value or expression',
          'did you mean ":input: numeral"?',
        ],
      ],
    ],
    [
      'position',
      [':expect: (1, 2)'],
      [['option-missing', 1, 'a position answer needs ":view:"', 'add e.g. ":view: plane(-5..5, -5..5)"']],
    ],
    [
      'position',
      [':expect: 1', ':view: map("AB")'],
      [
        [
          'option-unknown',
          4,
          'a position answer cannot be placed on a map',
          'colour the regions with a vector answer on the map, or use a grid for a position',
        ],
      ],
    ],
    [
      'vector',
      [':expect: [1]', ':view: line(0..1)'],
      [
        [
          'option-unknown',
          4,
          'a vector answer cannot use line(...)',
          'use :view: grid(...) (shade cells) or map(...) (colour regions), or a position answer on a line',
        ],
      ],
    ],
    [
      'number',
      [':expect: 1', ':view: grid(2, 2)'],
      [
        [
          'option-unknown',
          4,
          '":view:" applies only to position answers, and to vector answers on a grid or map',
          'remove ":view:"',
        ],
      ],
    ],
    [
      'vector',
      [':expect: [1]', ':view: plane(0..1, 0..1)'],
      [['option-unknown', 4, '":view:" applies only to position answers', 'remove ":view:"']],
    ],
    [
      'vector',
      [':expect: [1]', ':colouring: propper'],
      [
        [
          'option-unknown',
          4,
          '":colouring:" applies only to a vector answer on a map view',
          'give the answer ":view: map(...)", or remove ":colouring:"',
        ],
        [
          'option-invalid',
          4,
          ':colouring: "propper" is not a colouring rule',
          'did you mean "proper"? use proper (every region coloured, no two neighbours alike) or fewest (proper, with no more colours than expect uses)',
        ],
      ],
    ],
    [
      'number',
      [':expect: 1', ':mistakes: sign = -1; halved = 0.5; halved = 2'],
      [
        [
          'mistake-reserved',
          4,
          '"sign" is a reserved code and is detected automatically',
          'remove it, or give your mistake a different name',
        ],
        ['mistake-duplicate', 4, 'mistake "halved" is declared twice', 'remove one'],
      ],
    ],
    [
      'matrix',
      [':expect: [[1]]', ':rows: 02', ':cols: 2'],
      [
        [
          'option-invalid',
          4,
          ':rows: "02" is not a positive whole number',
          'write e.g. ":rows: 2", or leave it out to take the shape from expect',
        ],
      ],
    ],
    [
      'direction',
      [':expect: [1, 0]', ':sign: positve'],
      [['option-invalid', 4, ':sign: "positve" is not one of any, positive', 'did you mean ":sign: positive"?']],
    ],
    [
      'text',
      [':expect: "yes" | no', ':case: upper', ':alphabet: z-a', ':mistakes: typo = "ye; other = "a" b'],
      [
        [
          'option-invalid',
          3,
          ':expect: no is not a closed quoted text',
          'write the text in double quotes, with \\" for a quote inside it, e.g. "HELLO"',
        ],
        [
          'option-invalid',
          4,
          ':case: "upper" is not one of insensitive, sensitive',
          'write one of ":case: insensitive", ":case: sensitive"',
        ],
        ['option-invalid', 5, ':alphabet: the range z-a is reversed', 'write a-z'],
        [
          'option-invalid',
          6,
          ':mistakes: a quoted text is not closed in "typo = "ye; other = "a" b"',
          'close it with "',
        ],
      ],
    ],
    [
      'answer',
      [':expect: 1'],
      [
        [
          'arg-invalid',
          1,
          'unknown answer type "answer"',
          'use one of: number, expression, vector, point, choice, order, position, table, matrix, direction, text, fraction',
        ],
      ],
    ],
    ['nuber', [':expect: 1'], [['arg-invalid', 1, 'unknown answer type "nuber"', 'did you mean "number"?']]],
  ];
  it.each(cases)('%s %j', (type, lines, expected) => {
    expect(found(type, ...lines)).toEqual(expected);
  });

  it('keeps the fields of a number check', () => {
    expect(
      node(
        'number',
        ':expect: 3',
        ':tolerance: 1%',
        ':units: m',
        ':allow: 3.0, f(1, 2)',
        ':in: km',
        ':reprint: true',
        ':working: algebra',
        '',
        'Why?',
      ),
    ).toEqual({
      type: 'fenn:check',
      id: 'c',
      answerType: 'number',
      expect: '3',
      mistakes: [],
      allow: ['3.0', 'f(1, 2)'],
      options: { in: 'km' },
      tolerance: '1%',
      units: 'm',
      children: [{ type: 'paragraph', children: [{ type: 'text', value: 'Why?' }] }],
      reprint: true,
      working: 'algebra',
    });
  });

  it('refuses options an answer of another kind takes, naming the nearest', () => {
    const compiled = compileChapter(
      [
        '::::{exercise} e',
        ':concepts: c',
        '',
        ':::{answer} number',
        ':id: a',
        ':expect: 1',
        ':lable: x',
        ':reprint: true',
        ':::',
        '::::',
      ].join('\n'),
      'chapters/a.md',
    );
    expect(
      compiled.diagnostics.filter((d) => d.rule === 'option-unknown').map((d) => [d.line, d.message, d.fix]),
    ).toEqual([
      [7, 'unknown option ":lable:"', 'did you mean ":label:"?'],
      [
        8,
        'unknown option ":reprint:"',
        'allowed options: id, expect, tolerance, units, mistakes, allow, view, label, input, in',
      ],
    ]);
  });
});

describe('choice bodies', () => {
  it('takes options with explicit and derived ids and lowers their content', () => {
    const check = node('choice', ':expect: same, it-grows', '', '- [same] Stays the *same*', '- It grows: $x^2$');
    expect(check.choices).toEqual([
      {
        id: 'same',
        label: 'Stays the same',
        children: [
          { type: 'text', value: 'Stays the ' },
          { type: 'emphasis', children: [{ type: 'text', value: 'same' }] },
        ],
      },
      {
        id: 'it-grows-x-2',
        label: 'It grows: x²',
        children: [
          { type: 'text', value: 'It grows: ' },
          { type: 'inlineMath', value: 'x^2' },
        ],
      },
    ]);
  });

  it('reports each faulty option at its line', () => {
    const lines = [
      ':expect: a',
      '',
      '- [] Yes',
      '- [Bad Id] No',
      '- [c]',
      '- [a] A {x}`n`',
      '- [a] again',
      '- ',
      '- two',
      '',
      '  paragraphs',
    ];
    expect(found('choice', ...lines)).toEqual([
      ['choice-id', 5, 'option "[] Yes" has an empty id "[]"', 'write the id in the brackets, e.g. [yes] Yes'],
      [
        'choice-id',
        6,
        'option id "Bad Id" is not kebab-case',
        'ids are lowercase letters, digits and single hyphens, and never change once learners have answered: write [bad-id]',
      ],
      [
        'choice-option',
        7,
        'option "[c]" has no text, so the learner would see an empty choice',
        'write what the option says after its id, e.g. [c] It stays the same',
      ],
      [
        'choice-interpolation',
        8,
        'option "[a] A" holds an {x} value, but options are the same in every variant',
        'put the value in the question, or ask for it as a number or vector answer',
      ],
      ['choice-duplicate', 9, 'two options have the id "a"', 'give one of them an explicit id, e.g. [other-id] label'],
      ['choice-id', 10, 'option "" has no usable id', 'start it with an explicit id, e.g. [yes] Yes'],
      [
        'choice-option',
        11,
        'option "twoparagraphs" is not one paragraph',
        'write each option on one line; math, emphasis and code are fine inside it',
      ],
    ]);
  });

  it('needs one list with two options, and an expect among them', () => {
    expect(found('choice', ':expect: b', '', '- [a] Only')).toEqual([
      ['choices-missing', 1, 'a choice needs at least two options', 'add more list items'],
      ['choice-unknown', 3, 'expect names "b", which is not one of the options', 'use one of: a'],
    ]);
    expect(found('choice', ':expect: a', '', 'No list.')).toEqual([
      [
        'choices-missing',
        1,
        'expected one list of options in the body, found 0',
        'write the options as a Markdown list: - first option',
      ],
    ]);
  });
});

describe('order bodies', () => {
  const code = (...lines: string[]) => ['', '```python', ...lines, '```'];

  it('reads code lines as items with their indentation', () => {
    const check = node(
      'order',
      ':expect: line-1, line-2, line-3',
      ':indent: true',
      ...code('for x in xs:', '    y = x', '', '    print(y)'),
    );
    expect(check.language).toBe('python');
    expect(check.choices).toEqual([
      { id: 'line-1', label: 'for x in xs:', children: [{ type: 'inlineCode', value: 'for x in xs:' }], indent: 0 },
      { id: 'line-2', label: 'y = x', children: [{ type: 'inlineCode', value: 'y = x' }], indent: 1 },
      { id: 'line-3', label: 'print(y)', children: [{ type: 'inlineCode', value: 'print(y)' }], indent: 1 },
    ]);
    expect(check.children).toEqual([]);
  });

  it('reports a line off the indentation step', () => {
    expect(found('order', ':expect: line-1, line-2, line-3', ...code('a', '  b', '   c'))).toEqual([
      [
        'option-invalid',
        5,
        'line 3 of the code block ("c") is indented by 3 spaces, which is not a whole number of 2-space steps',
        'indent every line by a multiple of 2 spaces',
      ],
    ]);
  });

  it('warns about two items only without distractors or alternatives', () => {
    expect(found('order', ':expect: a, b', '', '- [a] A', '- [b] B')).toEqual([
      [
        'order-too-short',
        1,
        'an order answer with two items always shows them the wrong way round, so the learner only has to swap them',
        'add a third item or a distractor, or ask it as a choice',
      ],
    ]);
    expect(found('order', ':expect: a, b | b, a', '', '- [a] A', '- [b] B')).toEqual([]);
    expect(found('order', ':expect: a, b', ':distractors: c', '', '- [a] A', '- [b] B', '- [c] C')).toEqual([]);
  });

  it('checks expect, distractors and mistakes against the items', () => {
    const lines = [
      ':expect: a, b, d | a, a, b | >a, b, c | a, x',
      ':distractors: d, d, z',
      ':mistakes: swap = b, >a, c; twice = a, a, b, c',
      '',
      '- [a] A',
      '- [b] B',
      '- [c] C',
      '- [d] A',
    ];
    expect(found('order', ...lines)).toEqual([
      [
        'choice-duplicate',
        1,
        'distractor "d" reads the same as an item in use ("A")',
        'make the distractor differ from every line of the answer',
      ],
      [
        'option-invalid',
        3,
        ':expect: "a, b, d" leaves out c and uses the distractor d',
        'list every item that is not a distractor exactly once, in order',
      ],
      [
        'option-invalid',
        3,
        ':expect: "a, a, b" leaves out c and lists a twice',
        'list every item that is not a distractor exactly once, in order',
      ],
      [
        'option-invalid',
        3,
        ':expect: marks ">a" with ">", but only a mistake of a Parsons problem may give indentation',
        'remove the >',
      ],
      ['choice-unknown', 3, ':expect: names "x", which is not one of the items', 'use ids of the items: a, b, c, d'],
      ['option-invalid', 4, ':distractors: lists "d" twice', 'list it once'],
      [
        'choice-unknown',
        4,
        ':distractors: names "z", which is not one of the items',
        'use ids of the items: a, b, c, d',
      ],
      [
        'option-invalid',
        5,
        'mistake "swap" gives "a" an indentation with ">", but the answer does not ask for indentation',
        'add ":indent: true" (the items must be lines of one code block), or remove the >',
      ],
      ['option-invalid', 5, 'mistake "twice" lists an item twice', 'list each item once'],
    ]);
  });

  it('needs one list or one code block, and two items in use', () => {
    expect(found('order', ':expect: a', '', '- [a] A', '', 'Text.', '', '- [b] B', ...code('x'))).toEqual([
      [
        'choices-missing',
        1,
        'an order answer needs its items as one Markdown list or one code block, found 2 lists and 1 code block',
        'write the items as a list (- first item) or, for lines of code, as one fenced code block in the order they belong',
      ],
    ]);
    expect(found('order', ':distractors: b', ':indent: yes', '', '- [a] A', '- [b] B')).toEqual([
      [
        'choices-missing',
        1,
        'an order answer needs at least two items to put in order, found 1',
        'add items, or name fewer of them in :distractors:',
      ],
      ['option-invalid', 4, ':indent: "yes" is not true or false', 'write ":indent: true" or remove the line'],
    ]);
  });
});

describe('table bodies', () => {
  it('reads given and asked cells from the source lines', () => {
    const check = node(
      'table',
      ':expect: r2c3 = 7',
      ':types: expression; total = number',
      '',
      '| x | *y* | `a\\|b` |',
      '|---|:---:|--:|',
      '| 1 | [total = 2 + 3] | 4 |',
      '| 5 | 6 | ? |',
    );
    expect(check.grid).toEqual({
      rows: [
        [
          { kind: 'given', children: [{ type: 'text', value: 'x' }] },
          { kind: 'given', children: [{ type: 'emphasis', children: [{ type: 'text', value: 'y' }] }] },
          { kind: 'given', children: [{ type: 'inlineCode', value: 'a|b' }] },
        ],
        [
          { kind: 'given', children: [{ type: 'text', value: '1' }] },
          { kind: 'asked', id: 'total', answerType: 'number', expect: '2 + 3' },
          { kind: 'given', children: [{ type: 'text', value: '4' }] },
        ],
        [
          { kind: 'given', children: [{ type: 'text', value: '5' }] },
          { kind: 'given', children: [{ type: 'text', value: '6' }] },
          { kind: 'asked', id: 'r2c3', answerType: 'expression', expect: '7' },
        ],
      ],
      align: [null, 'center', 'right'],
    });
  });

  it('reports faults of cells, expect, types and mistakes', () => {
    const lines = [
      ':expect: a = 1; zz = 2; r2c2 = 3; b = "x"',
      ':types: a = text; q = number; numbr; a = boolean',
      ':mistakes: m = a: 1; m = a: 2; n = zz: 3',
      '',
      '| [x] | h |',
      '|---|---|',
      '| [a] | [A_B] |',
      '| [b = 2] | ? = 3 |',
      '| [a] | k |',
    ];
    const ids = 'use one of: a, A_B, b, r2c2';
    expect(found('table', ...lines)).toEqual([
      ['table-cell', 3, ':expect: names "zz", which is not an asked cell', ids],
      [
        'table-cell',
        3,
        'cell "r2c2" has its expected value twice',
        'give it either in the cell ([id = expression]) or in :expect:, not both',
      ],
      [
        'table-cell',
        3,
        'cell "b" has its expected value twice',
        'give it either in the cell ([id = expression]) or in :expect:, not both',
      ],
      ['table-cell', 4, ':types: names "q", which is not an asked cell', ids],
      [
        'option-invalid',
        4,
        ':types: "numbr" is not a cell type',
        'did you mean number? write number, expression or text',
      ],
      [
        'option-invalid',
        4,
        ':types: "boolean" is not a cell type',
        'write number, expression or text, as "a = number"',
      ],
      ['mistake-duplicate', 5, 'mistake "m" is declared twice for cell "a"', 'remove one'],
      ['table-cell', 5, 'mistake "n" is about "zz", which is not an asked cell', ids],
      [
        'table-grid',
        7,
        'the header cell "[x]" is marked to fill in, but the header row names the columns',
        'ask for cells in the rows below the header',
      ],
      [
        'id-format',
        7,
        'cell id "A_B" is not kebab-case',
        'use lowercase letters, digits and single hyphens, e.g. [a-b]',
      ],
      ['id-duplicate', 7, 'two cells have the id "a"', 'give each asked cell its own id'],
      [
        'table-cell',
        7,
        'cell "A_B" has no expected value',
        'write it in the cell as [A_B = expression], or add "A_B = expression" to :expect:',
      ],
    ]);
    expect(found('table', ':expect: r1c1 = "x"', '', '| h |', '|---|', '| ? |')).toEqual([
      ['table-cell', 5, 'cell "r1c1" expects the text "x", but it is a number cell', 'add "r1c1 = text" to :types:'],
    ]);
  });

  it('needs one table that asks for a cell', () => {
    expect(found('table', '', 'No table.')).toEqual([
      [
        'table-grid',
        1,
        'a table answer needs one Markdown table in its body, found 0',
        'write the grid as a table; mark each cell to fill in as [id] or ?',
      ],
    ]);
    expect(found('table', '', '| a |', '|---|', '| 1 |')).toEqual([
      ['table-grid', 4, 'the table asks for no cell', 'mark each cell to fill in as [id], [id = expression] or ?'],
    ]);
  });

  it('cuts source rows at pipes outside code spans', () => {
    expect(tableRowCells('| a | `x | y` | b \\| c |')).toEqual(['a', '`x | y`', 'b | c']);
    expect(tableRowCells('a|b\\|')).toEqual(['a', 'b|']);
    expect(tableRowCells('| ``a`b|`` |')).toEqual(['``a`b|``']);
  });
});

describe('reportable codes', () => {
  const answer = (answerType: string, options: Record<string, string> = {}, extra: Record<string, unknown> = {}) => ({
    type: 'fenn:answer',
    answerType,
    options,
    ...extra,
  });
  const cases: [string, ContentNode, string[]][] = [
    [
      'number',
      answer('number'),
      ['syntax', 'unknown-variable', 'missing-units', 'wrong-units', 'sign', 'magnitude', 'precision', 'wrong-value'],
    ],
    [
      'number in km',
      answer('number', { in: 'km' }),
      ['syntax', 'unknown-variable', 'wrong-units', 'sign', 'magnitude', 'precision', 'wrong-value'],
    ],
    [
      'expression with form',
      answer('expression', { form: 'split' }),
      ['syntax', 'unknown-variable', 'missing-units', 'wrong-units', 'sign', 'wrong-value', 'wrong-form'],
    ],
    [
      'vector fewest',
      answer('vector', { colouring: 'fewest' }),
      [
        'syntax',
        'unknown-variable',
        'missing-units',
        'wrong-units',
        'uncoloured',
        'neighbours-share',
        'too-many-colours',
        'wrong-value',
      ],
    ],
    [
      'vector proper',
      answer('vector', { colouring: 'proper' }),
      ['syntax', 'unknown-variable', 'missing-units', 'wrong-units', 'uncoloured', 'neighbours-share', 'wrong-value'],
    ],
    [
      'point',
      answer('point'),
      ['syntax', 'unknown-variable', 'missing-units', 'wrong-units', 'swapped-components', 'wrong-value'],
    ],
    [
      'choice with declared',
      answer('choice', {}, { mistakes: [{ code: 'mine', value: 'x' }] }),
      ['mine', 'syntax', 'wrong-value'],
    ],
    [
      'matrix symmetric',
      answer('matrix', {}, { expect: '[[1, 2], [2, 1]]' }),
      [
        'syntax',
        'unknown-variable',
        'missing-units',
        'wrong-units',
        'sign',
        'swapped-rows',
        'swapped-columns',
        'wrong-value',
      ],
    ],
    [
      'matrix square',
      answer('matrix', {}, { expect: '[[1, 2], [3, 4]]' }),
      [
        'syntax',
        'unknown-variable',
        'missing-units',
        'wrong-units',
        'sign',
        'swapped-rows',
        'swapped-columns',
        'wrong-value',
        'transposed',
      ],
    ],
    [
      'matrix one entry',
      answer('matrix', {}, { expect: '[[5]]' }),
      [
        'syntax',
        'unknown-variable',
        'missing-units',
        'wrong-units',
        'sign',
        'swapped-rows',
        'swapped-columns',
        'wrong-value',
      ],
    ],
    [
      'matrix unreadable',
      answer('matrix', {}, { expect: 'A' }),
      [
        'syntax',
        'unknown-variable',
        'missing-units',
        'wrong-units',
        'sign',
        'swapped-rows',
        'swapped-columns',
        'wrong-value',
        'transposed',
      ],
    ],
    [
      'matrix 2 by 3 declared',
      answer('matrix', { rows: '2', cols: '3' }, { expect: 'A' }),
      [
        'syntax',
        'unknown-variable',
        'missing-units',
        'wrong-units',
        'sign',
        'swapped-rows',
        'swapped-columns',
        'wrong-value',
      ],
    ],
    [
      'direction positive',
      answer('direction', { sign: 'positive' }),
      [
        'syntax',
        'unknown-variable',
        'missing-units',
        'wrong-units',
        'precision',
        'swapped-components',
        'wrong-value',
        'sign',
      ],
    ],
    [
      'text',
      answer('text', { case: 'sensitive', normalize: 'all', 'leading-zeros': 'keep' }),
      ['syntax', 'wrong-value', 'wrong-case', 'leading-zeros'],
    ],
    [
      'order',
      answer('order', { distractors: 'c', indent: 'true' }, { choices: [{ id: 'a' }, { id: 'b' }, { id: 'c' }] }),
      ['syntax', 'missing-item', 'adjacent-swap', 'wrong-value', 'distractor-used', 'wrong-indent'],
    ],
    [
      'order of three',
      answer('order', {}, { choices: [{ id: 'a' }, { id: 'b' }, { id: 'c' }] }),
      ['syntax', 'missing-item', 'adjacent-swap', 'wrong-value', 'reversed-order'],
    ],
    [
      'table',
      answer(
        'table',
        {},
        {
          grid: {
            rows: [
              [
                { kind: 'asked', id: 'a', answerType: 'text', expect: '"x"' },
                { kind: 'asked', id: 'b', answerType: 'expression', expect: 'x' },
              ],
            ],
          },
        },
      ),
      ['syntax', 'wrong-value', 'spacing', 'unknown-variable', 'missing-units', 'wrong-units', 'sign'],
    ],
    [
      'fraction',
      answer('fraction', { form: 'mixed, lowest' }),
      [
        'syntax',
        'wrong-form',
        'sign',
        'reciprocal',
        'added-across',
        'subtracted-across',
        'wrong-value',
        'not-lowest-terms',
        'not-mixed',
      ],
    ],
    ['position', answer('position'), ['syntax', 'wrong-value']],
  ];
  it.each(cases)('%s', (_name, answerNode, expected) => {
    expect([...reportableCodes(answerNode)]).toEqual(expected);
  });

  it('reads the shape of a matrix', () => {
    expect(expectShape('[[1, 2], [2, 1]]')).toEqual({ rows: 2, cols: 2, symmetric: true });
    expect(expectShape('[[1, 2, 3], [4, 5, 6]]')).toEqual({ rows: 2, cols: 3, symmetric: false });
    expect(expectShape('[[1], [2, 3]]')).toBeUndefined();
    expect(expectShape('[1, 2]')).toBeUndefined();
  });
});

describe('hint codes', () => {
  const hint = (mistake: string): ContentNode => ({ type: 'fenn:hint', mistake });
  it('warns about standard codes the answer cannot report and refuses unknown ones', () => {
    const number = {
      type: 'fenn:answer',
      answerType: 'number',
      options: { in: 'km' },
      mistakes: [{ code: 'halved', value: 'x / 2' }],
    };
    const problems = hintCodeProblems([number], [hint('missing-units'), hint('halfed'), hint('sign'), hint('runaway')]);
    expect(problems.map((p) => [p.rule, p.severity, p.hint.mistake, p.message, p.fix])).toEqual([
      [
        'hint-unreachable-code',
        'warning',
        'missing-units',
        'hint is for "missing-units", which this number answer cannot report with its options, so the hint never shows',
        "key the hint to a code the answer reports (sign, magnitude, precision, wrong-value), change the answer's options, or remove the hint",
      ],
      [
        'hint-unknown-code',
        'error',
        'halfed',
        'hint is for mistake "halfed", which no answer declares',
        'did you mean "halved"? declare it in an answer\'s :mistakes:, or use a code a number answer reports (sign, magnitude, precision, wrong-value)',
      ],
      [
        'hint-unknown-code',
        'error',
        'runaway',
        'hint is for mistake "runaway", which no answer declares',
        "declare it in an answer's :mistakes:, or use a code a number answer reports (sign, magnitude, precision, wrong-value)",
      ],
    ]);
    expect(
      hintCodeProblems(
        [number, { type: 'fenn:answer', answerType: 'expression', options: {} }],
        [hint('magnitud'), hint('transposed')],
      ).map((p) => [p.message, p.fix]),
    ).toEqual([
      [
        'hint is for mistake "magnitud", which no answer declares',
        'did you mean "magnitude"? declare it in an answer\'s :mistakes:, or use a code these answers report (sign, magnitude, precision, wrong-value)',
      ],
      [
        'hint is for "transposed", which no answer here can report with its options, so the hint never shows',
        "key the hint to a code the answer reports (sign, magnitude, precision, wrong-value), change the answer's options, or remove the hint",
      ],
    ]);
  });

  it('reports at the hint in an exercise, and not in a code exercise', () => {
    const text = [
      '::::{exercise} e',
      ':concepts: c',
      '',
      ':::{answer} number',
      ':id: a',
      ':expect: 1',
      ':in: km',
      ':::',
      '',
      ':::{hint} missing-units',
      'Units.',
      ':::',
      '',
      ':::{solution}',
      'S.',
      ':::',
      '::::',
    ].join('\n');
    expect(compileChapter(text, 'chapters/a.md').diagnostics.map((d) => [d.rule, d.line, d.directive])).toEqual([
      ['hint-unreachable-code', 10, 'exercise e'],
    ]);
  });
});
