// The generated chapter text of the compiler benchmarks, and their anchor: the parser alone
// with the own names registered as plain Markdown-bodied directives.
import { defaultOptions, mystParse } from 'myst-parser';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { VFile } from 'vfile';
import { OWN_NAMES, VALUE_ROLE } from './parse';

/** One section of the chapter, using every own directive once or more. */
export function benchSection(n: number): string[] {
  return [
    `(sec-${n})=`,
    `## Section ${n}`,
    '',
    `We measure the gas in part ${n}. The pressure reads {x}\`p\` at ({x}\`a\`, {x}\`b\`), and $p V = {x}\`n\` R T$ holds here.`,
    'A second sentence keeps the paragraph going, with a formula $a^2 + b^2$ and some `code` in it.',
    '',
    `$$ E_${n} = {x}\`m\` c^2 $$ (eq-${n})`,
    '',
    `See {numref}\`Figure %s <fig-${n}>\` and {ref}\`sec-${n}\`.`,
    '',
    ':::{important}',
    'The key idea of this section stands in one sentence.',
    ':::',
    '',
    '```{cell} python',
    ':run: manual',
    'for i in range(3):',
    '    print(i)',
    '```',
    '',
    ':::{predict} number',
    `:id: lines-${n}`,
    ':expect: 3',
    ':output: lines',
    'How many lines does it print?',
    ':::',
    '',
    `::::{exercise} ex-${n}`,
    ':concepts: gas-law, units',
    ':variants: 3',
    ':vars: a = randint(1, 9); b = randint(1, 9)',
    ':working: algebra',
    '',
    'Find the sum and pick the right words.',
    '',
    ':::{answer} number',
    ':id: sum',
    ':label: The sum',
    ':expect: a + b',
    ':tolerance: 1%',
    ':mistakes: halved = (a + b) / 2',
    ':::',
    '',
    ':::{answer} choice',
    ':id: words',
    ':label: The words',
    ':expect: yes',
    '',
    '- [yes] It grows',
    '- [no] It shrinks',
    ':::',
    '',
    ':::{answer} order',
    ':id: steps',
    ':label: The steps',
    ':expect: line-1, line-2, line-3',
    '',
    '```python',
    'x = 1',
    'y = x + 1',
    'print(y)',
    '```',
    ':::',
    '',
    ':::{answer} table',
    ':id: grid',
    ':label: The grid',
    '',
    '| x | y |',
    '|---|---|',
    '| 1 | [y1 = 2] |',
    '| 2 | ? = 4 |',
    ':::',
    '',
    ':::{hint} halved',
    'You took half of the sum. Add the two numbers instead.',
    ':::',
    '',
    ':::{solution}',
    'Add them: {x}`a + b`.',
    ':::',
    '::::',
    '',
    `::::{exercise} code-${n}`,
    ':concepts: loops',
    ':grader: graders/loops.py::grade',
    ':runtime: python',
    ':timeout: 2 s',
    '',
    'Write the loop.',
    '',
    ':::{starter} python',
    'def f():',
    '    pass',
    ':::',
    '',
    ':::{wrong} off-by-one',
    'def f():',
    '    return 2',
    ':::',
    '',
    ':::{solution} python',
    'def f():',
    '    return 3',
    ':::',
    '::::',
    '',
    `::::{check} expression`,
    `:id: check-${n}`,
    ':expect: 2*x',
    '',
    'What is the derivative of $x^2$?',
    '',
    ':::{hint}',
    'Bring the power down.',
    ':::',
    '::::',
    '',
    `(fig-${n})=`,
    `::::{explore} gas-${n}`,
    ':params: T = 300 K in 200..600 K; n = 1',
    ':view: plot(p in kPa, V in 5..50 L)',
    ':series: T in [300 K, 500 K]',
    ':model: p = n * R * T / V',
    ':readout: p in kPa as "pressure"',
    ':seed: 7',
    '',
    'Move the temperature and watch the curve.',
    '',
    ':::{predict} choice',
    ':expect: up',
    '',
    '- [up] It rises',
    '- [down] It falls',
    ':::',
    '::::',
    '',
    `::::{gate} gate-${n}`,
    ':certifies: gas-law',
    `:requires: all of [ex-${n}, check-${n}]`,
    '',
    'Pass both to go on.',
    '::::',
    '',
    '- a loose list item',
    '',
    '- another one',
    '',
  ];
}

/** The parser alone, with the own names as plain Markdown-bodied directives. */
export function bareParse(text: string, path = 'chapters/bench.md'): unknown {
  const directives = defaultOptions.directives;
  const roles = defaultOptions.roles;
  const own = new Set(OWN_NAMES);
  const plain = OWN_NAMES.map((name) => ({
    name,
    arg: { type: String },
    body: { type: 'myst' },
    run: (data: { body?: unknown }) => (Array.isArray(data.body) ? data.body : []),
  }));
  defaultOptions.directives = [
    ...(plain as unknown as typeof directives),
    ...directives
      .filter((d) => !own.has(d.name))
      .map((d) => (d.alias ? { ...d, alias: [d.alias].flat().filter((a) => !own.has(a)) } : d)),
  ];
  defaultOptions.roles = [
    { name: VALUE_ROLE, body: { type: String }, run: () => [] } as unknown as (typeof roles)[number],
    ...roles,
  ];
  try {
    return mystParse(text, { vfile: new VFile({ path, value: text }) });
  } finally {
    defaultOptions.directives = directives;
    defaultOptions.roles = roles;
  }
}

/** Writes a generated book into `dir`: book.yml, graph.yml and the chapters of benchmark sections; gives the chapter texts. */
export function writeBenchBook(dir: string, chapters: number, sections: number): string[] {
  mkdirSync(join(dir, 'chapters'), { recursive: true });
  writeFileSync(
    join(dir, 'book.yml'),
    'id: org.example.bench\ntitle: Bench\nversion: 1.0.0\nlanguage: en\nspec: "0.7"\nauthors: [Bench]\ncapabilities: { required: [math@1] }\n',
  );
  writeFileSync(
    join(dir, 'graph.yml'),
    'concepts:\n  gas-law: { title: Gas law }\n  units: { title: Units }\n  loops: { title: Loops }\n',
  );
  const texts: string[] = [];
  let n = 1;
  for (let c = 1; c <= chapters; c++) {
    const lines = [`# Chapter ${c}`, ''];
    for (let s = 0; s < sections; s++) lines.push(...benchSection(n++));
    texts.push(lines.join('\n'));
    writeFileSync(join(dir, 'chapters', `${String(c).padStart(2, '0')}-chapter.md`), texts[c - 1]);
  }
  return texts;
}
