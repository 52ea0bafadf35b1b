import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../../i18n';
import type { ContentNode } from '../package/content';
import { CELL_PREVIEW_SEPARATOR, makeChecker, type CheckerContext, type TableLayout } from '.';

const context: CheckerContext = { bookId: 'book', exerciseId: 'ex', variant: 0, words: DEFAULT_WORDS };

const text = (value: string): ContentNode => ({ type: 'text', value });
const given = (...children: ContentNode[]) => ({ kind: 'given', children });
const asked = (id: string, expect: string, answerType = 'number') => ({ kind: 'asked', id, answerType, expect });

/** Distance, time and speed of two trips: a header row, two rows below, three asked cells. */
const grid = {
  rows: [
    [given(text('Trip')), given(text('Distance')), given(text('Time')), given(text('Speed'))],
    [given(text('Walk')), given({ type: 'fenn:x', expr: 'd' }), given(text('2')), asked('v1', 'd/2')],
    [given(text('Ride')), asked('d2', '30'), given(text('3')), asked('v2', '10')],
  ],
};

const table = (fields: Partial<ContentNode> = {}): ContentNode => ({
  type: 'fenn:answer',
  id: 't',
  answerType: 'table',
  expect: '',
  mistakes: [],
  options: {},
  grid,
  ...fields,
});

const scoped: CheckerContext = {
  ...context,
  scope: new Map([['d', { kind: 'number', value: 8 }]]) as CheckerContext['scope'],
};

describe('table answers', () => {
  const checker = makeChecker(table(), scoped);

  it('passes when every asked cell passes, marking each cell', () => {
    const verdict = checker.check({ cells: { v1: '4', d2: ' 30 ', v2: '10' } });
    expect(verdict).toEqual({
      part: 't',
      status: 'pass',
      observed: {
        cells: { v1: 4, d2: 30, v2: 10 },
        marks: { v1: { status: 'pass' }, d2: { status: 'pass' }, v2: { status: 'pass' } },
      },
      expected: { v1: 4, d2: 30, v2: 10 },
    });
  });

  it('fails with the first failing cell and counts the wrong cells', () => {
    const verdict = checker.check({ cells: { v1: '4', d2: '-30', v2: '11' } });
    expect(verdict).toMatchObject({
      status: 'fail',
      code: 'sign',
      message: 'Not right yet: 2 of 3 cells are wrong. They are marked in the table.',
    });
    expect((verdict.observed as { marks: unknown }).marks).toEqual({
      v1: { status: 'pass' },
      d2: { status: 'fail', code: 'sign', message: 'Check the sign of your answer.' },
      v2: { status: 'fail', code: 'wrong-value', message: 'Not right yet. Check your working.' },
    });
  });

  it('stops at the first cell that cannot be read, prefixed with its label, before any wrong value', () => {
    const verdict = checker.check({ cells: { v1: '5', d2: '30 +', v2: '11' } });
    expect(verdict.status).toBe('fail');
    expect(verdict.code).toBe('syntax');
    expect(verdict.message?.startsWith('Ride, Distance: ')).toBe(true);
    expect(verdict.observed).toEqual({ cells: { v1: '5', d2: '30 +', v2: '11' } });
  });

  it.each([
    ['no input', undefined, 'Fill in the table before checking.', false],
    ['a text', '4', 'Fill in the table before checking.', false],
    ['all cells blank', { cells: { v1: ' ' } }, 'Fill in the table before checking.', false],
    ['one cell blank', { cells: { v1: '4', d2: '30' } }, 'Fill in every cell of the table.', true],
  ])('refuses %s as syntax', (_, input, message, observed) => {
    const verdict = checker.check(input);
    expect([verdict.status, verdict.code, verdict.message]).toEqual(['fail', 'syntax', message]);
    expect('observed' in verdict).toBe(observed);
  });

  it('counts a mistake declared for two cells only when both give it', () => {
    const shared = makeChecker(
      table({
        mistakes: [
          { code: 'halved', value: 'd/4', cell: 'v1' },
          { code: 'halved', value: '5', cell: 'v2' },
        ],
      }),
      scoped,
    );
    expect(shared.check({ cells: { v1: '2', d2: '30', v2: '5' } }).code).toBe('halved');
    const alone = shared.check({ cells: { v1: '2', d2: '30', v2: '10' } });
    expect(alone.code).toBe('wrong-value');
    expect((alone.observed as { marks: unknown }).marks).toMatchObject({ v1: { status: 'fail', code: 'wrong-value' } });
    expect((alone.observed as { marks: { v1: object } }).marks.v1).not.toHaveProperty('message');
  });

  it('labels cells by their headers, their row or their place', () => {
    const bare = {
      rows: [
        [given(text('x')), asked('top', '1'), given(text(' the   z '))],
        [asked('first', '2'), given(text('')), asked('mid', '3')],
        [given(text('row')), asked('inner', '4'), asked('both', '5')],
        [asked('a3', '6'), asked('b3', '7'), given(text(''))],
      ],
    };
    const layout = makeChecker(table({ grid: bare }), context).layout as TableLayout;
    const labels = layout.rows.flat().flatMap((c) => (c.kind === 'asked' ? [[c.id, c.label]] : []));
    expect(labels).toEqual([
      ['top', 'x, column 2'],
      ['first', 'Row 1, x'],
      ['mid', 'Row 1, the z'],
      ['inner', 'row, column 2'],
      ['both', 'row, the z'],
      ['a3', 'Row 3, x'],
      ['b3', 'Row 3, column 2'],
    ]);
  });

  it('lays out given cells with the values of their inline expressions', () => {
    const layout = makeChecker(table({ units: 'm' }), scoped).layout as TableLayout;
    expect(layout.values).toEqual({ d: { text: '8', tex: '8', ok: true } });
    expect(layout.rows[0][0]).toMatchObject({ kind: 'given', header: true });
    expect(layout.rows[1][3]).toEqual({
      kind: 'asked',
      id: 'v1',
      answerType: 'number',
      label: 'Walk, Speed',
      units: 'm',
    });
    const unknown = makeChecker(table({ expect: '' }), context);
    expect(unknown.authorError?.message).toContain('answer "t/v1"');
  });

  it('previews a cell through its own checker', () => {
    expect(checker.preview(`d2${CELL_PREVIEW_SEPARATOR}30 +`)?.problem?.code).toBe('syntax');
    expect(checker.preview('no separator')).toBeUndefined();
  });

  it.each([
    [
      'a grid of one row',
      { grid: { rows: [grid.rows[0]] } },
      'grid: a table answer needs a Markdown table with a header row',
    ],
    ['no asked cell', { grid: { rows: [grid.rows[0], grid.rows[0]] } }, 'grid: the table asks for no cell'],
    [
      'a mistake for a given cell',
      { mistakes: [{ code: 'm', value: '1', cell: 'Walk' }] },
      'mistakes: m: names no asked cell ("Walk"). Fix: write it as "m = cell-id: expression"',
    ],
    [
      'a broken cell',
      { grid: { rows: [grid.rows[0], [asked('q', '(1, 2)')]] } },
      'answer "t/q", expect: is a vector, but this is a number answer',
    ],
  ])('is broken by %s', (_, fields, message) => {
    const broken = makeChecker(table(fields), scoped);
    expect(broken.authorError?.message).toContain(message);
    expect(broken.check({ cells: { q: '1' } }).status).toBe('grader-error');
  });

  it('probes its cells for the author checks', () => {
    const probed = makeChecker(table({ mistakes: [{ code: 'same', value: 'd/2', cell: 'v1' }] }), scoped);
    const probes = probed.probes!;
    expect(probes.expected().status).toBe('pass');
    expect(probes.expectedInput).toEqual({ cells: { v1: '4', d2: '30', v2: '10' } });
    expect(probes.defaults.map((d) => d.label)).toEqual(['a blank submission', 'an empty table', 'blank cells']);
    const [same] = probes.mistakes;
    expect(same.verdict().status).toBe('pass');
    expect(same.collision()).toEqual({
      why: 'gives cell "v1" its own expected value',
      fix: "correct the mistake's value for that cell, or remove it from the mistake",
    });
  });
});
