import { describe, expect, it } from 'vitest';
import type { ContentNode } from '../reader/package/content';
import { compileChapter } from './chapter';

const FILE = 'chapters/a.md';
const compile = (lines: string[]) => compileChapter(lines.join('\n'), FILE);
/** The diagnostics of a chapter as [rule, line, message, fix, directive]. */
const findings = (lines: string[]) =>
  compile(lines).diagnostics.map((d) => [d.rule, d.line, d.message, d.fix, d.directive]);
const rules = (lines: string[]) => compile(lines).diagnostics.map((d) => d.rule);
const strip = (value: unknown): unknown =>
  JSON.parse(JSON.stringify(value, (k, v) => (k === 'position' ? undefined : v)));
const nodes = (lines: string[]) => strip(compile(lines).chapter.children) as ContentNode[];

/** A declarative exercise around the given lines, with a solution. */
const exercise = (...body: string[]) => [
  '::::{exercise} ex-1',
  ':concepts: c',
  '',
  ...body,
  '',
  ':::{solution}',
  'Because.',
  ':::',
  '::::',
];

describe('placement', () => {
  it('refuses an exercise in an important box but still lowers it', () => {
    const lines = [':::::{important}', ...exercise(':::{answer} number', ':id: a', ':expect: 1', ':::'), ':::::'];
    expect(findings(lines)).toEqual([
      [
        'directive-placement',
        2,
        'an {important} box holds the key idea in words, so it cannot hold {exercise}',
        'move the {exercise} out of the box, to stand before or after it',
        'exercise ex-1',
      ],
    ]);
    expect(nodes(lines)[0]).toMatchObject({
      type: 'admonition',
      kind: 'important',
      children: [{ type: 'fenn:exercise', id: 'ex-1' }],
    });
  });

  const cases: [string, string[], unknown][] = [
    [
      'a cell in a hint',
      ['::::{check} number', ':id: c', ':expect: 1', '', ':::{hint}', '```{cell} python', 'x', '```', ':::', '::::'],
      [
        'directive-placement',
        6,
        'a {hint} is short text shown beside the question, so it cannot hold a {cell}: nothing in a hint runs',
        'show the code as a fenced code block (```python) inside the hint, or put the {cell} at the top level, before or after the exercise',
        'cell python',
      ],
    ],
    [
      'an answer at the top level',
      [':::{answer} number', ':id: a', ':expect: 1', ':::'],
      [
        'directive-placement',
        1,
        '{answer} cannot appear at the top level',
        'move it inside {exercise}',
        'answer number',
      ],
    ],
    [
      'a solution in a gate',
      ['::::{gate} g', ':certifies: c', ':requires: all of [e]', '', ':::{solution}', 'x', ':::', '::::'],
      [
        'directive-placement',
        5,
        '{solution} cannot appear inside {gate}',
        'move it inside {exercise} or {check}',
        'solution',
      ],
    ],
    [
      'a gate in an exercise',
      exercise(
        ':::{answer} number',
        ':id: a',
        ':expect: 1',
        ':::',
        '',
        ':::{gate} g',
        ':certifies: c',
        ':requires: all of [e]',
        ':::',
      ),
      [
        'directive-placement',
        9,
        '{gate} cannot appear inside {exercise}',
        'move it at the top level of a chapter',
        'gate g',
      ],
    ],
  ];
  it.each(cases)('%s', (_name, lines, expected) => {
    expect(findings(lines)).toContainEqual(expected);
  });
});

describe('values in text and formulas', () => {
  it('merges a bracketed run of values into one formula, and leaves single values', () => {
    const [paragraph] = nodes(['The point ({x}`a`, {x}`b`) moves, f({x}`c`) and [{x}`d`; {x}`e`].']);
    expect(paragraph.children).toEqual([
      { type: 'text', value: 'The point ' },
      {
        type: 'fenn:xmath',
        display: false,
        tex: ['\\left(', ', ', '\\right)'],
        children: [
          { type: 'fenn:x', expr: 'a' },
          { type: 'fenn:x', expr: 'b' },
        ],
      },
      { type: 'text', value: ' moves, f(' },
      { type: 'fenn:x', expr: 'c' },
      { type: 'text', value: ') and [' },
      { type: 'fenn:x', expr: 'd' },
      { type: 'text', value: '; ' },
      { type: 'fenn:x', expr: 'e' },
      { type: 'text', value: '].' },
    ]);
  });

  it('drops a bracket text that holds nothing else', () => {
    const [paragraph] = nodes(['({x}`a`, {x}` b `)']);
    expect(paragraph.children).toEqual([
      {
        type: 'fenn:xmath',
        display: false,
        tex: ['\\left(', ', ', '\\right)'],
        children: [
          { type: 'fenn:x', expr: 'a' },
          { type: 'fenn:x', expr: 'b' },
        ],
      },
    ]);
  });

  it('cuts formulas at their values and reports unclosed and empty roles', () => {
    const lines = ['$t = {x}`a`$ and $u = {x}`b$ and {x}`  `.', '', '$$', 'P = {x}`p` + {x}``', '$$ (eq-p)'];
    const [paragraph, display] = nodes(lines);
    expect(paragraph.children![0]).toEqual({
      type: 'fenn:xmath',
      display: false,
      tex: ['t = ', ''],
      children: [{ type: 'fenn:x', expr: 'a' }],
    });
    expect(paragraph.children![2]).toEqual({ type: 'inlineMath', value: 'u = {x}`b' });
    expect(paragraph.children![4]).toEqual({ type: 'fenn:x', expr: '' });
    expect(display).toMatchObject({
      type: 'fenn:xmath',
      display: true,
      tex: ['P = ', ' + ', ''],
      label: 'eq-p',
      identifier: 'eq-p',
    });
    expect(findings(lines)).toEqual([
      [
        'role-unclosed',
        1,
        '{x} in this formula has a backtick before its expression and none after it, so it is set as the letter x and not as a value',
        'close the role with a backtick, as in $t = {x}`a`$',
        undefined,
      ],
      ['role-empty', 1, '{x} has no expression', 'write e.g. {x}`a + b`', undefined],
      ['role-empty', 3, '{x} in this formula has no expression', 'write e.g. $P = {x}`p`$', undefined],
    ]);
  });
});

describe('exercises', () => {
  const code = (...extra: string[]) => [
    '::::{exercise} ex-1',
    ':concepts: c',
    ...extra,
    '',
    ':::{starter} python',
    'def f(): pass',
    ':::',
    '',
    ':::{solution} python',
    'def f(): return 1',
    ':::',
    '::::',
  ];

  it('lowers a complete code exercise without findings', () => {
    const lines = code(
      ':grader: graders/sub/check_f.py::grade',
      ':runtime: python',
      ':timeout: 2 s',
      ':show-time: true',
    );
    expect(findings(lines)).toEqual([]);
    expect(nodes(lines)[0]).toMatchObject({
      type: 'fenn:exercise',
      id: 'ex-1',
      concepts: ['c'],
      variants: 1,
      grader: 'graders/sub/check_f.py::grade',
      runtime: 'python',
      timeoutMs: 2000,
      showTime: true,
      children: [
        { type: 'fenn:starter', language: 'python', code: 'def f(): pass' },
        { type: 'fenn:solution', language: 'python', code: 'def f(): return 1', children: [] },
      ],
    });
  });

  it('names what a code exercise lacks or should not have', () => {
    const lines = [
      '::::{exercise} ex-1',
      ':concepts: c',
      ':working: algebra',
      '',
      ':::{wrong} off-by-one',
      'x',
      ':::',
      '',
      ':::{answer} number',
      ':id: a',
      ':expect: 1',
      ':::',
      '',
      ':::{solution}',
      'Text.',
      ':::',
      '::::',
    ];
    expect(rules(lines)).toEqual([
      'exercise-kind',
      'option-missing',
      'option-missing',
      'starter-count',
      'working-invalid',
      'solution-kind',
    ]);
    expect(findings(lines)[3]).toEqual([
      'starter-count',
      1,
      'a code exercise needs exactly one {starter}, found 0',
      'add one {starter} block with the initial code',
      'exercise ex-1',
    ]);
    expect(findings(lines)[5]).toEqual([
      'solution-kind',
      14,
      'a code exercise needs a code solution',
      'give the solution a language: {solution} python',
      'exercise ex-1',
    ]);
  });

  it('names what a declarative exercise lacks or should not have', () => {
    const lines = [
      '::::{exercise} Ex_1',
      ':concepts: c',
      ':runtime: python',
      ':variants: 0',
      '',
      'Text.',
      '',
      ':::{solution} text',
      'x',
      ':::',
      '',
      ':::{solution}',
      'y',
      ':::',
      '::::',
    ];
    expect(findings(lines)).toEqual([
      [
        'id-format',
        1,
        'exercise id "Ex_1" is not kebab-case',
        'use lowercase letters, digits and single hyphens, e.g. "ex-1"',
        'exercise Ex_1',
      ],
      [
        'exercise-empty',
        1,
        'this exercise has no {answer} parts and no grader',
        'add at least one {answer}, or a :grader: and a {starter}',
        'exercise Ex_1',
      ],
      [
        'solution-count',
        1,
        'every exercise needs exactly one {solution}, found 2',
        'keep one {solution}; a fence may be closed with too few colons',
        'exercise Ex_1',
      ],
      [
        'exercise-kind',
        3,
        '":runtime:" applies only to code exercises',
        'remove ":runtime:" or add a grader',
        'exercise Ex_1',
      ],
      [
        'option-invalid',
        4,
        ':variants: variants "0" is not a positive whole number',
        'write e.g. "variants: 8"',
        'exercise Ex_1',
      ],
      [
        'solution-kind',
        8,
        'a declarative exercise needs a text solution',
        'remove the language from {solution}',
        'exercise Ex_1',
      ],
    ]);
  });

  it('warns about variants without vars, but not when an empty vars line is there', () => {
    const answer = [':::{answer} number', ':id: a', ':expect: 1', ':::'];
    expect(findings(['::::{exercise} e', ':concepts: c', ':variants: 3', ...exercise(...answer).slice(2)])).toEqual([
      [
        'variants-without-vars',
        1,
        '3 variants are declared, but with no "vars" they are all the same',
        'add ":vars:" or remove ":variants:"',
        'exercise e',
      ],
    ]);
    expect(
      rules(['::::{exercise} e', ':concepts: c', ':variants: 3', ':vars:', ...exercise(...answer).slice(2)]),
    ).toEqual(['option-empty']);
    expect(findings(['::::{exercise} e', ':concepts: c', ':where: a > 1', ...exercise(...answer).slice(2)])).toEqual([
      [
        'where-without-vars',
        3,
        '"where" constrains vars, but this exercise has no "vars"',
        'add ":vars:" or remove ":where:"',
        'exercise e',
      ],
    ]);
  });

  it('reports a bare option line as empty, and an answer id used twice at the second answer', () => {
    const lines = [
      '::::{exercise} e',
      ':concepts: c',
      ':reprint:',
      ...exercise(
        ':::{answer} number',
        ':id: a',
        ':expect: 1',
        ':::',
        ':::{answer} number',
        ':id: a',
        ':expect: 2',
        ':::',
      ).slice(2),
    ];
    expect(findings(lines)).toEqual([
      ['option-empty', 3, 'option ":reprint:" is empty', 'give it a value or remove the line', 'exercise e'],
      ['id-duplicate', 9, 'answer id "a" is used twice in this exercise', 'give each answer its own id', 'exercise e'],
    ]);
  });

  const graders: [string, unknown][] = [
    [
      'graders/../x.py::f',
      [
        'grader-invalid',
        'the package would not contain the grader graders/../x.py: ".." leaves graders/',
        'put the grader in graders/ as a file whose name does not start with "." (for example graders/x.py), and name that in :grader:',
      ],
    ],
    [
      'graders/m.txt::f',
      [
        'grader-invalid',
        'the grader graders/m.txt is not a Python file: a grader is a .py file, run by fenn.grade (SPEC 7.5)',
        'write ":grader: graders/m.py::f" with a .py file',
      ],
    ],
    [
      'graders/.m.py::f',
      [
        'grader-invalid',
        'the package would not contain the grader graders/.m.py: ".m.py" is hidden, and the package leaves hidden files out',
        'put the grader in graders/ as a file whose name does not start with "." (for example graders/m.py), and name that in :grader:',
      ],
    ],
    [
      'graders/a//m.py::f',
      [
        'grader-invalid',
        'the package would not contain the grader graders/a//m.py: the path has an empty segment',
        'put the grader in graders/ as a file whose name does not start with "." (for example graders/m.py), and name that in :grader:',
      ],
    ],
    [
      'lib/m.py::f',
      ['option-invalid', ':grader: cannot read grader "lib/m.py::f"', 'write "graders/<file>.py::<function>"'],
    ],
    [
      'graders/m.py::2f',
      ['option-invalid', ':grader: cannot read grader "graders/m.py::2f"', 'write "graders/<file>.py::<function>"'],
    ],
    [
      'graders/my file.py::f',
      [
        'option-invalid',
        ':grader: cannot read grader "graders/my file.py::f"',
        'write "graders/<file>.py::<function>"; file and folder names use letters, digits, ".", "_" and "-"',
      ],
    ],
  ];
  it.each(graders)('grader %s', (grader, expected) => {
    const found = compile(code(`:grader: ${grader}`, ':runtime: python')).diagnostics;
    expect(found.map((d) => [d.rule, d.message, d.fix])).toEqual([expected]);
    expect(found[0].line).toBe(3);
  });
});

describe('cells and predictions', () => {
  it('binds predictions to the cell before them, across comments', () => {
    const lines = [
      '```{cell} python',
      ':run: auto',
      'print(1)   ',
      '```',
      '',
      '% a comment',
      '',
      ':::{predict} number',
      ':id: n',
      ':expect: 1',
      ':::',
      '',
      '<!-- more -->',
      '',
      ':::{predict} text',
      ':expect: "a"',
      ':::',
    ];
    const [cell, ...rest] = nodes(lines);
    expect(cell).toMatchObject({
      type: 'fenn:cell',
      runtime: 'python',
      run: 'auto',
      code: 'print(1)',
      predicts: [{ id: 'n', answerType: 'number', expect: '1' }, { answerType: 'text' }],
    });
    expect(rest.map((n) => n.type)).toEqual(['comment', 'html']);
    expect(findings(lines)).toEqual([
      [
        'option-missing',
        15,
        "a prediction about a {cell} needs an id: the learner's prediction is stored under it",
        'add an ":id:" line under the directive header, e.g. ":id: how-many-lines"',
        'predict text',
      ],
    ]);
  });

  it('drops a prediction with no cell before it', () => {
    const lines = [
      '```{cell} python',
      'x',
      '```',
      '',
      'Some text.',
      '',
      ':::{predict} choice',
      ':id: p',
      ':expect: yes',
      '',
      '- Yes',
      '- No',
      ':::',
    ];
    expect(nodes(lines).map((n) => n.type)).toEqual(['fenn:cell', 'paragraph']);
    expect(findings(lines)).toEqual([
      [
        'predict-cell',
        7,
        'a {predict} outside an {explore} asks about the {cell} written right before it, and there is none here',
        'put the {predict} directly after the {cell} it asks about (only other {predict} blocks between), or inside an {explore}',
        'predict choice',
      ],
    ]);
  });

  it('checks options against the prediction type', () => {
    const lines = [
      '```{cell} python',
      'x',
      '```',
      ':::{predict} text',
      ':id: p',
      ':expect: "a"',
      ':tolerance: 1',
      ':working: algebra',
      ':input: value',
      ':case: sensitive',
      ':::',
      ':::{predict} position',
      ':id: q',
      ':expect: (1, 2)',
      ':::',
    ];
    expect(findings(lines)).toEqual([
      [
        'option-unknown',
        7,
        '":tolerance:" does not apply to text predictions: a text matches exactly, after normalizing',
        'remove ":tolerance:"; a text prediction about a cell takes :id:, :expect:, :output:, :case: and :normalize:',
        'predict text',
      ],
      [
        'working-invalid',
        8,
        '":working:" applies only to number predictions: a text prediction has nothing to work out in rows',
        'remove ":working:"',
        'predict text',
      ],
      ['option-unknown', 9, '":input:" applies only to number predictions', 'remove ":input:"', 'predict text'],
      [
        'predict-cell-type',
        12,
        "a prediction about a {cell} is a choice, a number or a text: the cell's output has no plane to place a marker on",
        'write {predict} choice, {predict} number or {predict} text, or put a position prediction inside an {explore}',
        'predict position',
      ],
    ]);
    expect((nodes(lines)[0].predicts as ContentNode[])[0]).toMatchObject({ case: 'sensitive', answerType: 'text' });
  });
});

describe('explores', () => {
  const explore = (...extra: string[]) => [
    '::::{explore} gas',
    ':params: T = 300 K in 200..600 K; n = 1',
    ...extra,
    '',
    'Text.',
    '',
    '::::',
  ];

  it('lowers its options into the node', () => {
    const lines = explore(
      ':view: plot(p in kPa, V in 5..50 L)',
      ':series: T in [300 K, 500 K]',
      ':model: p = n*T/V; a, b = python:graders/m.py::fit',
      ':readout: p in kPa as "pressure"',
      ':print: T = [300, 400]',
      ':seed: 7',
      ':show: f(x); g',
    );
    expect(findings(lines)).toEqual([]);
    expect(nodes(lines)[0]).toMatchObject({
      type: 'fenn:explore',
      id: 'gas',
      view: { kind: 'plot', series: { name: 'T', values: ['300 K', '500 K'] } },
      model: [{ name: 'p', expr: 'n*T/V' }],
      python: { file: 'graders/m.py', function: 'fit', names: ['a', 'b'] },
      readout: [{ expr: 'p', unit: 'kPa', label: 'pressure' }],
      print: { T: ['300', '400'] },
      seed: 7,
      show: ['f(x)', 'g'],
      children: [{ type: 'paragraph' }],
    });
  });

  it('falls back to a unit plane and reports what is wrong', () => {
    const lines = explore(
      ':view: spiral()',
      ':print: k = [1]',
      ':model: T = python:graders/m.py::f',
      ':repeat: 3',
      ':seed: x',
    );
    const [node] = nodes(lines);
    expect(node.view).toEqual({
      kind: 'plane',
      x: { lo: { value: 0 }, hi: { value: 1 } },
      y: { lo: { value: 0 }, hi: { value: 1 } },
    });
    expect(rules(lines)).toEqual([
      'option-invalid',
      'print-unknown',
      'option-invalid',
      'iterate-step',
      'option-invalid',
    ]);
    expect(findings(lines)[1]).toEqual([
      'print-unknown',
      4,
      'print sets "k", which is not a parameter',
      'use one of: T, n',
      'explore gas',
    ]);
    expect(findings(lines)[2]).toEqual([
      'option-invalid',
      5,
      ':model: "T" is both a parameter and a value of the Python model',
      'give each its own name',
      'explore gas',
    ]);
  });

  it('takes one prediction, which needs a plane for a position', () => {
    const lines = [
      '::::{explore} e',
      ':params: a = 1',
      ':view: tape(10)',
      '',
      ':::{predict} position',
      ':expect: 3',
      ':::',
      ':::{predict} number',
      ':expect: 3',
      ':::',
      '::::',
    ];
    const [node] = nodes(lines);
    expect(node.predict).toMatchObject({ answerType: 'position', expect: '3' });
    expect(node.children).toEqual([]);
    expect(rules(lines)).toEqual(['predict-count']);
    const barchart = [...lines.slice(0, 2), ':view: barchart(v)', ...lines.slice(3, 7), '::::'];
    expect(findings(barchart)).toEqual([
      [
        'predict-view',
        5,
        'a position prediction needs a plane view',
        'use ":view: plane(...)" or a choice or number prediction',
        'explore e',
      ],
    ]);
  });
});

describe('figures, lists and boxes', () => {
  it('makes the first real paragraph of a figure its caption and the rest its legend', () => {
    const [figure] = nodes([
      ':::{figure} a.png',
      ':label: fig-a',
      'The caption.',
      '',
      'A legend.',
      '',
      'More legend.',
      ':::',
    ]);
    expect(figure).toMatchObject({
      type: 'container',
      kind: 'figure',
      children: [
        { type: 'image', url: 'a.png' },
        { type: 'caption', children: [{ type: 'paragraph' }] },
        { type: 'legend', children: [{ type: 'paragraph' }, { type: 'paragraph' }] },
      ],
    });
  });

  it('reads list looseness from blank source lines', () => {
    const lists = nodes([
      '- a',
      '- b',
      '',
      'Text.',
      '',
      '- c',
      '',
      '- d',
      '',
      'Text.',
      '',
      '- e',
      '  - nested',
      '',
      '  - nested 2',
      '- f',
      '',
      'Text.',
      '',
      '- g',
      '',
      '  more',
    ]);
    expect(lists.filter((n) => n.type === 'list').map((n) => n.spread)).toEqual([false, true, false, true]);
  });

  it('warns once per section with several important boxes', () => {
    const box = (word: string) => [':::{important}', word, ':::', ''];
    const lines = [
      '# Title',
      '',
      ...box('one'),
      ...box('two'),
      '## Speed of light ##',
      '',
      ...box('three'),
      '## Next',
      '',
      ...box('four'),
      ...box('five'),
      ...box('six'),
    ];
    expect(findings(lines)).toEqual([
      [
        'important-many',
        7,
        'the opening of this chapter, before its first section, has 2 {important} boxes, and a box marks the one sentence a section turns on',
        'keep the sentence that matters most in the box and let the others stand as prose, or give the second idea a section of its own (STYLE 15)',
        'important',
      ],
      [
        'important-many',
        23,
        'the section "Next" has 3 {important} boxes, and a box marks the one sentence a section turns on',
        'keep the sentence that matters most in the box and let the others stand as prose, or give the second idea a section of its own (STYLE 15)',
        'important',
      ],
    ]);
  });
});

describe('gates, hints, wrongs and starters', () => {
  it('lowers a gate and defaults what is missing', () => {
    const ok = nodes([
      '::::{gate} g-1',
      ':certifies: a, b',
      ':requires: 2 of [e1, e2, e3]',
      '',
      'Pass two.',
      '::::',
    ])[0];
    expect(ok).toMatchObject({
      type: 'fenn:gate',
      id: 'g-1',
      certifies: ['a', 'b'],
      requires: { kind: 'k-of', k: 2, exercises: ['e1', 'e2', 'e3'] },
    });
    const lines = [':::{gate}', ':::'];
    expect(nodes(lines)[0]).toMatchObject({ id: '', certifies: [], requires: { kind: 'all', exercises: [] } });
    expect(findings(lines)).toEqual([
      ['arg-missing', 1, '{gate} needs a gate id', 'write {gate} my-gate', 'gate'],
      [
        'option-missing',
        1,
        'missing required option ":certifies:"',
        'add a ":certifies:" line under the directive header',
        'gate',
      ],
      [
        'option-missing',
        1,
        'missing required option ":requires:"',
        'add a ":requires:" line under the directive header',
        'gate',
      ],
    ]);
  });

  it('reports empty hints and solutions, reserved wrongs, starters without a language and options where none are taken', () => {
    const lines = [
      '::::{exercise} e',
      ':concepts: c',
      ':grader: graders/g.py::f',
      ':runtime: python',
      '',
      ':::{starter}',
      ':tries: 2',
      'x',
      ':::',
      ':::{wrong} sign',
      'y',
      ':::',
      ':::{wrong}',
      'z',
      ':::',
      ':::{hint}',
      ':::',
      ':::{solution}',
      ':::',
      '::::',
    ];
    expect(findings(lines)).toEqual([
      ['arg-missing', 6, '{starter} needs a language', 'write {starter} python', 'starter'],
      ['option-unknown', 7, 'unknown option ":tries:"', 'this directive takes no options', 'starter'],
      [
        'mistake-reserved',
        10,
        '"sign" is a reserved code',
        'name the mistake your grader reports instead',
        'wrong sign',
      ],
      ['arg-missing', 13, '{wrong} needs a mistake code', 'write {wrong} my-mistake', 'wrong'],
      ['hint-empty', 16, 'the hint is empty', 'write the hint in the body', 'hint'],
      ['solution-empty', 18, 'the solution is empty', 'write the worked solution in the body', 'solution'],
      [
        'solution-kind',
        18,
        'a code exercise needs a code solution',
        'give the solution a language: {solution} python',
        'exercise e',
      ],
    ]);
  });
});
