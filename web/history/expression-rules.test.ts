import { describe, expect, it } from 'vitest';
import { checkFolder, SOUND_BOOK } from './check-fixtures';

/** The sound book with the exercise's option lines and answer replaced. */
const exercise = (options: string, answer: string, prose = 'How fast?') =>
  SOUND_BOOK['chapters/01-speed.md'].replace(
    /::::\{exercise\} runner\n:concepts: speed\n\nA runner covers 100 m in 20 s\. What is her speed\?\n\n:::\{answer\} number\n:id: v\n:expect: 5 m\/s\n:units: m\/s\n:::/,
    `::::{exercise} runner\n:concepts: speed\n${options}\n${prose}\n\n${answer}`,
  );

describe('expression rules', () => {
  it('names the answer, the undeclared letter and the names in scope', async () => {
    const chapter = exercise(
      ':vars: a = randint(2, 9)\n:variants: 3\n',
      ':::{answer} expression\n:id: line\n:expect: a*x + k\n:free: x\n:::',
    );
    const result = await checkFolder({ 'chapters/01-speed.md': chapter });
    expect(result.diagnostics).toEqual([
      {
        severity: 'error',
        rule: 'expr-unknown-variable',
        file: 'chapters/01-speed.md',
        message: ':expect: of answer "line": unknown name "k"',
        line: 12,
        column: 16,
        directive: 'answer expression',
        fix: 'names in scope here: a, x; constants: pi, e, R, g, c, h, k_B, N_A',
      },
    ]);
  });

  const cases: {
    name: string;
    options: string;
    answer: string;
    prose?: string;
    expected: [string, string, string][];
  }[] = [
    {
      name: 'a vars item that is no assignment, a keyword and a name drawn twice',
      options: ':vars: n = randint(1, 6); n = 2; in = 3; 7\n:variants: 2\n',
      answer: ':::{answer} number\n:id: v\n:expect: n\n:::',
      expected: [
        ['expr-syntax', ':vars: "n" is drawn twice', 'give each variable its own name'],
        ['expr-syntax', ':vars: "in" is a keyword and cannot be a variable', 'choose another name'],
        [
          'expr-syntax',
          ':vars: "7" is not an assignment',
          'write each item as name = expression, e.g. a = randvec(2, -5..5)',
        ],
      ],
    },
    {
      name: 'a random draw outside :vars:',
      options: ':vars: a = 2\n',
      answer: ':::{answer} number\n:id: v\n:expect: randint(1, 6)\n:::',
      expected: [
        [
          'expr-unknown-function',
          ':expect: of answer "v": randint draws random values and can be used only in an exercise\'s :vars: or an explore\'s :model: and :step:',
          'draw the value in :vars: (for example r = randint(...)) and use r here; random values are drawn once per variant, only in :vars:',
        ],
      ],
    },
    {
      name: 'a var hiding a constant',
      options: ':vars: g = randint(1, 1000)\n:variants: 2\n',
      answer: ':::{answer} number\n:id: v\n:expect: g\n:::',
      expected: [
        [
          'expr-shadowed-constant',
          'the var "g" hides the constant g, which expressions here can no longer use',
          'rename "g" if you also need the constant',
        ],
      ],
    },
    {
      name: 'a free name that is also a var, and an unknown name in a mistake',
      options: ':vars: x = randint(1, 3)\n:variants: 2\n',
      answer: ':::{answer} expression\n:id: f\n:expect: 2*x\n:free: x\n:mistakes: half = y/2\n:::',
      expected: [
        [
          'expr-syntax',
          ':free: "x" is also one of the exercise\'s vars',
          'rename the free variable or the var, so the formula is not ambiguous',
        ],
        [
          'expr-unknown-variable',
          'mistake "half" of answer "f": unknown name "y"',
          'names in scope here: x; constants: pi, e, R, g, c, h, k_B, N_A',
        ],
      ],
    },
    {
      name: 'a role in the exercise using a name it does not declare',
      options: ':vars: a = randint(1, 3)\n:variants: 2\n',
      answer: ':::{answer} number\n:id: v\n:expect: a\n:::',
      prose: 'What is {x}`b`?',
      expected: [
        [
          'expr-unknown-variable',
          '{x}`b`: unknown name "b"',
          'names in scope here: a; constants: pi, e, R, g, c, h, k_B, N_A',
        ],
      ],
    },
    {
      name: "a table's cells: a letter in a number cell, a free name in an expression cell, a mistake's cell",
      options: ':vars: s = randint(2, 9)\n:variants: 2\n',
      answer: [
        ':::{answer} table',
        ':id: ride',
        ':types: d1 = number; f = expression; w = text',
        ':free: t',
        ':mistakes: slow = d1: s + q; other = f: s * t^2',
        '',
        '| time | distance |',
        '|---|---|',
        '| 1 | [d1 = s * t] |',
        '| any t | [f = s * t] |',
        '| unit | [w = "metres"] |',
        '| {x}`2 * r` | 0 |',
        ':::',
      ].join('\n'),
      expected: [
        // The :mistakes: line comes first; the cell's value is found on its own row.
        [
          'expr-unknown-variable',
          'mistake "slow" of cell "d1" of answer "ride": unknown name "q"',
          'names in scope here: s; constants: pi, e, R, g, c, h, k_B, N_A',
        ],
        [
          'expr-unknown-variable',
          'cell "d1" of answer "ride": unknown name "t"',
          'names in scope here: s; constants: pi, e, R, g, c, h, k_B, N_A',
        ],
        [
          'expr-unknown-variable',
          '{x}`2 * r`: unknown name "r"',
          'names in scope here: s; constants: pi, e, R, g, c, h, k_B, N_A',
        ],
      ],
    },
  ];
  it.each(cases)('$name', async ({ options, answer, prose, expected }) => {
    const result = await checkFolder({ 'chapters/01-speed.md': exercise(options, answer, prose) });
    expect(result.diagnostics.map((d) => [d.rule, d.message, d.fix])).toEqual(expected);
  });

  it('reports a role in prose that names a variable, and evaluates one that uses only constants', async () => {
    const prose = `${SOUND_BOOK['chapters/01-speed.md']}\nGravity pulls with {x}\`g\`, about {x}\`n\` times more.\n\nA root: {x}\`sqrt(-1)\`.\n`;
    const result = await checkFolder({ 'chapters/01-speed.md': prose });
    expect(result.diagnostics.map((d) => [d.rule, d.message, d.fix])).toEqual([
      [
        'role-outside-exercise',
        '{x}`n`: unknown name "n"',
        'move the text into the exercise or explore whose values it shows, or write the value itself; outside them {x} can use only constants',
      ],
      [
        'expr-undefined',
        expect.stringMatching(/^\{x\}`sqrt\(-1\)`: /),
        'change the expression so it has a real value; outside exercises and explores {x} shows one fixed value',
      ],
    ]);
  });

  it('evaluates the roles of an exercise in each variant and names the first variant without a value', async () => {
    const walker = (role: string) =>
      SOUND_BOOK['chapters/01-speed.md'].replace(
        'A walker covers {x}`d` m in 2 s.',
        `A walker covers {x}\`d\` m in 2 s, {x}\`${role}\` m more than the last.`,
      );
    const found = async (role: string) =>
      (await checkFolder({ 'chapters/01-speed.md': walker(role) })).diagnostics.map((d) => [
        d.rule,
        d.line,
        d.directive,
        d.message,
        d.fix,
      ]);
    // Of the walker's four variants only the last draws d above 7.
    expect(await found('sqrt(7 - d)')).toEqual([
      [
        'expr-undefined',
        31,
        'exercise walker',
        '{x}`sqrt(7 - d)` in variant 3 (d = 8): the square root of a negative number is not a real number',
        'add a :where: condition that excludes such variants, or change the expression',
      ],
    ]);
    expect(await found('sqrt(10 - d)')).toEqual([]);
  });
});
