import { describe, expect, it } from 'vitest';
import { answerOf, differsFromLast, emptyDraft, initialDraft, previewTextOf, switchMode, type Draft } from './draft';
import type { PartView } from './session-view';

const part = (answerType: string, extra: Partial<PartView> = {}): PartView => ({ id: 'p', answerType, ...extra });
const vector = part('vector', { components: 2 });
const matrix = part('matrix', { layout: { kind: 'matrix', rows: 2, cols: 2 } });
const order = part('order', {
  layout: {
    kind: 'order',
    indent: true,
    items: [{ id: 'a', indent: 2 }, { id: 'b' }, { id: 'c' }],
  },
});
const table = part('table', {
  layout: {
    kind: 'table',
    rows: [
      [
        { kind: 'given', children: [] },
        { kind: 'asked', id: 'c1', label: 'one' },
      ],
      [
        { kind: 'asked', id: 'c2', label: 'two' },
        { kind: 'given', children: [] },
      ],
    ],
  },
});
const with_ = (p: PartView, changes: Partial<Draft>): Draft => ({ ...emptyDraft(p), ...changes });

describe('the answer a draft sends', () => {
  const cases: [string, PartView, Partial<Draft>, unknown][] = [
    ['typed text, untrimmed', part('number'), { text: '  x' }, '  x'],
    ['only spaces is blank', part('expression'), { text: '   ' }, undefined],
    ['vector in one field', vector, { text: '(1, 2)' }, '(1, 2)'],
    ['vector components', vector, { mode: 'components', components: ['1', ' 2'] }, { components: ['1', ' 2'] }],
    ['vector components all blank', vector, { mode: 'components', components: ['', ' '] }, undefined],
    [
      'one component is enough to send',
      vector,
      { mode: 'components', components: ['1', ''] },
      { components: ['1', ''] },
    ],
    [
      'matrix with a blank entry is not blank',
      matrix,
      {
        rows: [
          ['1', ''],
          ['3', '4'],
        ],
      },
      {
        rows: [
          ['1', ''],
          ['3', '4'],
        ],
      },
    ],
    [
      'matrix all blank',
      matrix,
      {
        rows: [
          [' ', ''],
          ['', ''],
        ],
      },
      undefined,
    ],
    ['order untouched sends nothing', order, {}, undefined],
    [
      'order touched, with indents in order',
      order,
      { touched: true, order: ['b', 'a', 'c'], indents: { a: 1, b: 0, c: 2 } },
      { order: ['b', 'a', 'c'], indents: [0, 1, 2] },
    ],
    [
      'table with one typed cell sends every cell',
      table,
      { cells: { c1: '5', c2: '' } },
      { cells: { c1: '5', c2: '' } },
    ],
    ['table all blank', table, { cells: { c1: ' ', c2: '' } }, undefined],
    ['choice none', part('choice'), {}, undefined],
    ['choice some', part('choice'), { choices: ['b'] }, { choices: ['b'] }],
    ['position typed', part('position'), { text: '3', position: { x: 1, y: 2 } }, '3'],
    ['position placed', part('position'), { position: { x: 1, y: 2 } }, { x: 1, y: 2 }],
    ['position nothing', part('position'), {}, undefined],
  ];
  it.each(cases)('%s', (_name, p, changes, sent) => {
    expect(answerOf(p, with_(p, changes))).toEqual(sent);
  });
});

describe('the text a draft previews', () => {
  const cases: [string, PartView, Partial<Draft>, string | undefined][] = [
    ['typed text as typed', part('expression'), { text: ' x^2' }, ' x^2'],
    ['blank text', part('expression'), { text: ' ' }, undefined],
    [
      'matrix complete',
      matrix,
      {
        rows: [
          [' 1', '2 '],
          ['3', '4'],
        ],
      },
      '[[1, 2], [3, 4]]',
    ],
    [
      'matrix with a blank entry',
      matrix,
      {
        rows: [
          ['1', ''],
          ['3', '4'],
        ],
      },
      undefined,
    ],
    ['vector components complete', vector, { mode: 'components', components: [' 1', '2'] }, '(1, 2)'],
    ['vector components incomplete', vector, { mode: 'components', components: ['1', ''] }, undefined],
    ['choice never', part('choice'), { text: 'x' }, undefined],
    ['order never', order, { text: 'x' }, undefined],
    ['table never', table, { text: 'x' }, undefined],
    ['position never', part('position'), { text: '3' }, undefined],
  ];
  it.each(cases)('%s', (_name, p, changes, text) => {
    expect(previewTextOf(p, with_(p, changes))).toBe(text);
  });
});

describe('switching a vector between one field and separate fields', () => {
  const cases: [string, number, Partial<Draft>, 'text' | 'components', Partial<Draft>][] = [
    ['brackets go', 2, { text: '[1, 2]' }, 'components', { components: ['1', '2'], mode: 'components' }],
    ['angle brackets and spaces', 3, { text: ' ⟨ a ,b, c ⟩ ' }, 'components', { components: ['a', 'b', 'c'] }],
    [
      'wrong count keeps the old',
      2,
      { text: '(1, 2, 3)', components: ['7', '8'] },
      'components',
      { components: ['7', '8'] },
    ],
    ['back to text', 2, { mode: 'components', components: [' 1', '2 '] }, 'text', { text: '(1, 2)', mode: 'text' }],
    [
      'back to text with nothing filled keeps the text',
      2,
      { mode: 'components', text: 'old' },
      'text',
      { text: 'old' },
    ],
  ];
  it.each(cases)('%s', (_name, n, changes, mode, expected) => {
    const p = part('vector', { components: n });
    expect(switchMode(with_(p, changes), mode)).toMatchObject(expected);
  });
});

describe('the draft from the last input', () => {
  const cases: [string, PartView, Partial<Draft>][] = [
    ['nothing', part('number'), { text: '', mode: 'text', components: ['', ''] }],
    ['a text', part('number', { lastInput: '4.2' }), { text: '4.2' }],
    [
      'components',
      part('vector', { components: 3, lastInput: { components: ['1', '2', '3'] } }),
      { components: ['1', '2', '3'], mode: 'components' },
    ],
    ['choices', part('choice', { lastInput: { choices: ['a', 'c'] } }), { choices: ['a', 'c'] }],
    ['a position', part('position', { lastInput: { x: 1, y: -2 } }), { position: { x: 1, y: -2 } }],
    ['matrix rows copied', part('matrix', { lastInput: { rows: [['1', '2']] } }), { rows: [['1', '2']] }],
    [
      'an order: left-out items and indents',
      { ...order, lastInput: { order: ['c', 'a'], indents: [1, 3] } },
      { order: ['c', 'a'], left: ['b'], indents: { a: 3, b: 0, c: 1 }, touched: true },
    ],
    [
      'an order naming an unknown item is ignored',
      { ...order, lastInput: { order: ['z'] } },
      { order: ['a', 'b', 'c'], touched: false },
    ],
    ['table cells', { ...table, lastInput: { cells: { c1: '7', other: 'x' } } }, { cells: { c1: '7', c2: '' } }],
  ];
  it.each(cases)('%s', (_name, p, expected) => {
    expect(initialDraft(p)).toMatchObject(expected);
  });

  it('starts an untouched order from the items, indents 0 when the learner may indent', () => {
    expect(emptyDraft(order)).toMatchObject({ order: ['a', 'b', 'c'], indents: { a: 0, b: 0, c: 0 } });
    const fixed = part('order', { layout: { kind: 'order', items: [{ id: 'a', indent: 2 }] } });
    expect(emptyDraft(fixed).indents).toEqual({ a: 2 });
  });

  it('calls a draft stale only when its answer differs from the last input', () => {
    const p = part('number', { lastInput: '4' });
    expect(differsFromLast(p, initialDraft(p))).toBe(false);
    expect(differsFromLast(p, { ...initialDraft(p), text: '5' })).toBe(true);
  });

  it('compares a table by its cells, not by the order the store wrote them in', () => {
    // A stored record comes back with its members sorted: "d12" before "d5".
    const asked = part('table', {
      layout: {
        kind: 'table',
        rows: [[{ kind: 'asked', id: 'd5', label: '5 s' }], [{ kind: 'asked', id: 'd12', label: '12 s' }]],
      },
      lastInput: { cells: { d12: '62', d5: '30' } },
    });
    const typed = { ...initialDraft(asked), cells: { d5: '30', d12: '62' } };
    expect(differsFromLast(asked, typed)).toBe(false);
    expect(differsFromLast(asked, { ...typed, cells: { d5: '30', d12: '72' } })).toBe(true);
  });
});
