import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS, wordsFor } from '../../i18n';
import { Rng } from '../expr';
import type { ContentNode } from '../package/content';
import { makeChecker, type AnswerInput, type CheckerContext } from '.';

const PIECES = [
  '1',
  '2.5',
  '-',
  '+',
  '*',
  '/',
  '^',
  '(',
  ')',
  ',',
  '.',
  ' ',
  'm',
  's',
  'kg',
  'deg',
  'x',
  'pi',
  'e',
  'sqrt(',
  'sin(',
  '1e400',
  '0',
  '|',
  '[',
  ']',
  '"',
  'km/h',
  '°',
  '1,5',
  '−',
  '⟨',
  '⟩',
  '[[',
  ']]',
  'Paris',
  '01',
  "'",
  'é',
  '¾',
  '⁄',
];

const answers: ContentNode[] = [
  {
    type: 'fenn:answer',
    id: 'part',
    answerType: 'fraction',
    expect: '1/2 + 1/3',
    mistakes: [{ code: 'half', value: '1/2' }],
    options: { form: 'mixed, lowest' },
  },
  {
    type: 'fenn:answer',
    id: 'ratio',
    answerType: 'fraction',
    expect: '7/4',
    mistakes: [],
    options: { form: 'improper', input: 'numeral' },
  },
  {
    type: 'fenn:answer',
    id: 'word',
    answerType: 'text',
    expect: '"Paris" | "Paname"',
    mistakes: [{ code: 'rome', value: '"Rome"' }],
    options: { case: 'sensitive' },
  },
  {
    type: 'fenn:answer',
    id: 'bits',
    answerType: 'text',
    expect: '"0101"',
    mistakes: [],
    options: { alphabet: 'binary', 'leading-zeros': 'keep' },
  },
  {
    type: 'fenn:answer',
    id: 'arrow',
    answerType: 'vector',
    expect: '(3, 4)',
    mistakes: [{ code: 'swap', value: '(4, 3)' }],
    options: {},
  },
  { type: 'fenn:answer', id: 'spot', answerType: 'point', expect: '(1, 2)', mistakes: [], options: { input: 'value' } },
  {
    type: 'fenn:answer',
    id: 'way',
    answerType: 'direction',
    expect: '(1, 2, 0)',
    mistakes: [],
    options: { sign: 'positive' },
  },
  { type: 'fenn:answer', id: 'grid2', answerType: 'matrix', expect: '[[1, 2], [3, 4]]', mistakes: [], options: {} },
  { type: 'fenn:answer', id: 'column', answerType: 'matrix', expect: '(1, 2)', mistakes: [], options: { cols: '1' } },
  {
    type: 'fenn:answer',
    id: 'plain',
    answerType: 'number',
    expect: '5',
    mistakes: [{ code: 'half', value: '2.5' }],
    options: {},
  },
  {
    type: 'fenn:answer',
    id: 'speed',
    answerType: 'number',
    expect: '3 m/s',
    units: 'speed',
    mistakes: [],
    options: {},
  },
  {
    type: 'fenn:answer',
    id: 'in-cm',
    answerType: 'number',
    expect: '0.25 m',
    mistakes: [],
    options: { in: 'cm', input: 'numeral' },
  },
  { type: 'fenn:answer', id: 'value', answerType: 'number', expect: 'pi/2', mistakes: [], options: { input: 'value' } },
  { type: 'fenn:answer', id: 'broken', answerType: 'number', expect: '(1, 2)', mistakes: [], options: {} },
  {
    type: 'fenn:answer',
    id: 'pick',
    answerType: 'choice',
    expect: 'a, c',
    mistakes: [],
    options: { multiple: 'true' },
    choices: [
      { id: 'a', label: 'A' },
      { id: 'b', label: 'B' },
      { id: 'c', label: 'C' },
    ],
  },
  {
    type: 'fenn:answer',
    id: 'lines',
    answerType: 'order',
    expect: '',
    mistakes: [{ code: 'late', value: 'b, >a, c' }],
    options: { indent: 'true', partial: 'true', distractors: 'd' },
    language: 'python',
    choices: [
      { id: 'a', label: 'x = 1', indent: 0 },
      { id: 'b', label: 'if x:', indent: 0 },
      { id: 'c', label: 'print(x)', indent: 1 },
      { id: 'd', label: 'x = 2', indent: 0 },
    ],
  },
  {
    type: 'fenn:answer',
    id: 'grid',
    answerType: 'table',
    expect: '',
    mistakes: [{ code: 'half', value: '2.5', cell: 'p' }],
    options: {},
    units: 'm',
    grid: {
      rows: [
        [
          { kind: 'given', children: [{ type: 'text', value: 'a' }] },
          { kind: 'given', children: [{ type: 'text', value: 'b' }] },
        ],
        [
          { kind: 'asked', id: 'p', answerType: 'number', expect: '5 m' },
          { kind: 'asked', id: 'q', answerType: 'number', expect: '2 m' },
        ],
      ],
    },
  },
  {
    type: 'fenn:answer',
    id: 'formula',
    answerType: 'expression',
    expect: 'x^2/2',
    mistakes: [{ code: 'forgot-half', value: 'x^2' }],
    options: { free: 'x', 'up-to': 'constant' },
  },
  {
    type: 'fenn:answer',
    id: 'sentence',
    answerType: 'expression',
    expect: '2*(15+7)',
    mistakes: [],
    options: { form: 'same-structure' },
  },
  {
    type: 'fenn:answer',
    id: 'split',
    answerType: 'expression',
    expect: 'sqrt(x) + x',
    mistakes: [],
    options: { free: 'x', domain: 'x in 0..4', form: 'split', require: 'sqrt' },
  },
  {
    type: 'fenn:answer',
    id: 'on-line',
    answerType: 'position',
    expect: '2.5',
    mistakes: [{ code: 'five', value: '5' }],
    options: {},
    view: { kind: 'line', axes: [{ lo: '0', hi: '10' }] },
  },
  {
    type: 'fenn:answer',
    id: 'on-plane',
    answerType: 'position',
    expect: '(1, -2)',
    tolerance: '10%',
    mistakes: [],
    options: {},
    view: { kind: 'plane', x: { lo: { value: -5 }, hi: { value: 5 } }, y: { lo: { value: -5 }, hi: { value: 5 } } },
  },
  {
    type: 'fenn:answer',
    id: 'colours',
    answerType: 'vector',
    expect: '(1, 2, 3)',
    mistakes: [{ code: 'alike', value: '(1, 1, 2)' }],
    options: { colouring: 'fewest' },
    view: { kind: 'map', rows: ['AB', 'AC'], colours: 3 },
  },
  {
    type: 'fenn:answer',
    id: 'shaded',
    answerType: 'vector',
    expect: '(1, 0, 0, 1)',
    mistakes: [],
    options: {},
    view: { kind: 'grid', args: ['2', '2'] },
  },
];

const IDS = ['a', 'b', 'c', 'd', 'p', 'q', 'z', ' a'];

/** A random input of one of the shapes a page may send, most of them texts. */
function randomInput(rng: Rng, text: string, i: number): unknown {
  const ids = () => Array.from({ length: rng.below(5) }, () => IDS[rng.below(IDS.length)]);
  switch (i % 10) {
    case 0:
      return { components: [text] };
    case 1:
      return { choices: ids() };
    case 2:
      return rng.below(2) ? { order: ids() } : { order: ids(), indents: ids().map(() => rng.randint(-1, 9)) };
    case 3:
      return { cells: Object.fromEntries(ids().map((id) => [id, rng.below(2) ? text : '5 m'])) };
    case 4:
      return { x: rng.uniform(-10, 10), y: 0 };
    case 5:
      return { components: [text, rng.below(2) ? '1' : text] };
    case 6:
      return { rows: [[text, '1'], rng.below(2) ? ['2', text] : [text]] };
    default:
      return text;
  }
}

describe('random submissions', () => {
  // Several thousand checks, each made twice: a second or two on a quiet machine, over half a
  // minute on a small busy one, so the test's own bound is sized to end a hang only.
  it('always end in a verdict, never an exception, and the same input gives the same verdict', () => {
    const rng = new Rng(7n, 11n);
    const contexts: CheckerContext[] = [
      { bookId: 'b', exerciseId: 'e', variant: 0, words: DEFAULT_WORDS },
      { bookId: 'b', exerciseId: 'e', variant: 0, words: wordsFor('uk'), decimalComma: true },
    ];
    const statuses = new Set<string>();
    for (const context of contexts) {
      for (const node of answers) {
        const checker = makeChecker(node, context);
        for (let i = 0; i < 300; i++) {
          const length = rng.randint(1, 6);
          const text = Array.from({ length }, () => PIECES[rng.below(PIECES.length)]).join('');
          const input = (
            i % 50 === 1 ? (checker.probes?.expectedInput ?? text) : randomInput(rng, text, i)
          ) as AnswerInput;
          const verdict = checker.check(input);
          statuses.add(verdict.status);
          expect(['pass', 'fail', 'grader-error']).toContain(verdict.status);
          expect(verdict.part).toBe(node.id);
          if (verdict.status === 'fail') expect(typeof verdict.code).toBe('string');
          expect(JSON.stringify(checker.check(input))).toBe(JSON.stringify(verdict));
          checker.preview(text);
        }
      }
    }
    expect([...statuses].sort()).toEqual(['fail', 'grader-error', 'pass']);
  }, 300_000);
});
