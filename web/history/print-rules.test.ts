import { describe, expect, it } from 'vitest';
import type { ContentNode } from '../reader/package/content';
import { SOUND_BOOK, checkFolder } from './check-fixtures';
import type { Diagnostic } from './diagnostic';
import { adaptPrompt } from './print-rules';
import { RULES } from './rules';

const PRINT = new Set(RULES.filter((r) => r.group === 'print').map((r) => r.rule));
const printOf = (list: readonly Diagnostic[]) => list.filter((d) => PRINT.has(d.rule));
const chapter = (extra: string) => ({ 'chapters/01-speed.md': `${SOUND_BOOK['chapters/01-speed.md']}\n${extra}\n` });
const POSITION = (view: string) =>
  [
    '::::{exercise} place',
    ':concepts: speed',
    '',
    'Where is the runner after 2 s?',
    '',
    ':::{answer} position',
    ':id: p',
    ':expect: 10',
    `:view: ${view}`,
    ':::',
    '',
    ':::{solution}',
    'At 10 m.',
    ':::',
    '::::',
  ].join('\n');

describe('the print rules', () => {
  it.each([
    [
      'a formula the typesetter cannot set',
      chapter('The speed is ${\\color{red} v}$ here.'),
      chapter('The speed is ${v}$ here.'),
      {
        severity: 'error',
        rule: 'print-math',
        file: 'chapters/01-speed.md',
        line: 60,
        directive: 'math',
        message: 'the formula ${\\color{red} v}$ cannot be set: \\color is not supported in print math',
        fix: 'rewrite the formula without \\color; the print converter knows the common LaTeX math commands (fractions, roots, Greek letters, accents, \\left...\\right, matrices, cases, aligned)',
      },
    ],
    [
      'a formula inside a block names the block',
      {
        'chapters/01-speed.md': SOUND_BOOK['chapters/01-speed.md'].replace(
          'Divide: $100 / 20 = 5$.',
          'Divide: $x^2^3$.',
        ),
      },
      {
        'chapters/01-speed.md': SOUND_BOOK['chapters/01-speed.md'].replace(
          'Divide: $100 / 20 = 5$.',
          'Divide: $x^{2^3}$.',
        ),
      },
      {
        severity: 'error',
        rule: 'print-math',
        file: 'chapters/01-speed.md',
        line: 15,
        directive: 'exercise runner',
        message: 'the formula $x^2^3$ cannot be set: a double superscript (x^a^b)',
        fix: 'use braces: x^{a^b} or {x^a}^b',
      },
    ],
    [
      'prose that tells a reader of paper to drag',
      chapter('Drag the point to the finish line.'),
      chapter('Move the point to the finish line in your mind.'),
      {
        severity: 'warning',
        rule: 'print-screen-words',
        file: 'chapters/01-speed.md',
        line: 60,
        message: 'the text says "Drag", which a reader of the printed book cannot do',
        fix: 'word it so it reads well on paper too, e.g. "work through" instead of "drag" or "run"',
      },
    ],
  ])('%s', async (_name, faulty, clean, expected) => {
    expect(printOf((await checkFolder(faulty)).diagnostics)).toEqual([expected]);
    expect(printOf((await checkFolder(clean)).diagnostics)).toEqual([]);
  });

  it('prints a position answer on a number line but not on a grid', async () => {
    const line = await checkFolder(chapter(POSITION('line(0..20)')));
    expect(printOf(line.diagnostics)).toEqual([]);
    const grid = await checkFolder(chapter(POSITION('grid(2, 5)')));
    expect(printOf(grid.diagnostics).map((d) => [d.rule, d.line, d.message, d.fix, d.directive])).toEqual([
      [
        'print-form-missing',
        65,
        'answer "p" of type position needs a plane view to print',
        'give the answer :view: plane(xmin..xmax, ymin..ymax)',
        'answer position',
      ],
    ]);
  });
});

const paragraph = (text: string): ContentNode => ({ type: 'paragraph', children: [{ type: 'text', value: text }] });
const textOf = (nodes: readonly ContentNode[]) =>
  nodes.map((n) => (n.children as ContentNode[]).map((c) => c.value).join('')).join(' | ');

describe('adaptPrompt', () => {
  it.each([
    ['en', ['Before you drag the slider, think: how far does it go?'], 'Think: how far does it go?'],
    ['en', ['Drag the point. Where does the graph cross zero?'], 'Where does the graph cross zero?'],
    ['en', ['How fast is it? Press Start to see.'], 'How fast is it?'],
    ['en', ['How fast is it? Press Start'], 'How fast is it? Press Start'],
    ['en', ['What does a drag coefficient do?'], 'What does a drag coefficient do?'],
    ['en', ['First line.', 'Before you drag it, stop.'], 'First line. | Before you drag it, stop.'],
    ['uk', ['Перетягніть точку. Де графік перетне нуль?'], 'Де графік перетне нуль?'],
    ['ru', ['Прежде чем вы передвинете точку, подумайте: где она окажется?'], 'Подумайте: где она окажется?'],
  ])('%s %j reads %j on paper', (language, texts, printed) => {
    const result = adaptPrompt(texts.map(paragraph), language);
    expect(textOf(result.nodes)).toBe(printed);
    expect(result.changed).toBe(printed !== texts.join(' | '));
  });
});
