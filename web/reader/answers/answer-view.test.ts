import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../../i18n';
import { evaluateText, makeEnv } from '../expr';
import type { ContentNode } from '../package/content';
import { makeChecker, workingChecker, type CheckerContext, type FigureLayout } from '.';
import { makeCheckerWith, type CheckerTable } from './make-checker';

const context: CheckerContext = { bookId: 'book', exerciseId: 'ex', variant: 0, words: DEFAULT_WORDS };

/** A vector answer that only knows its expected entries: enough to attach a view to. */
const table: CheckerTable = {
  vector: (part, ctx) => {
    const value = evaluateText(makeEnv(), part.expect);
    const entries = value.kind === 'vector' ? value.items : [];
    return workingChecker<number[]>(part, ctx, {
      expectedValue: entries,
      mistakeValues: [],
      read: () => ({ value: entries }),
      judge: () => ({ status: 'pass' }),
      observe: (v) => v,
      expectedJson: () => entries,
    });
  },
};

const vectorOn = (view: object, expect: string): ContentNode => ({
  type: 'fenn:answer',
  id: 'v',
  answerType: 'vector',
  expect,
  mistakes: [],
  options: {},
  view,
});
const zeros = (n: number) => `(${Array.from({ length: n }, () => '0').join(', ')})`;
const grid = { kind: 'grid', args: ['5', '5'] };
const map = { kind: 'map', rows: ['AB', 'AC'], colours: 2 };

describe('vector answers on a grid or a map', () => {
  it('attach the figure of their view as the layout', () => {
    const checker = makeCheckerWith(table, vectorOn(map, '(1, 2, 2)'), context);
    expect(checker.authorError).toBeUndefined();
    expect((checker.layout as FigureLayout).figure).toMatchObject({ kind: 'map', regions: ['A', 'B', 'C'] });
    expect(checker.check('x').status).toBe('pass');
  });

  it.each([
    [
      grid,
      zeros(24),
      'expect: has 24 entries, but the grid has 25 cells (5 rows of 5). Fix: give expect one entry per cell, row by row',
    ],
    [grid, '2', 'expect: has no entries, but the grid has 25 cells (5 rows of 5)'],
    [
      map,
      '(1, 2)',
      'expect: has 2 entries, but the map has 3 regions (A, B, C). Fix: give expect one entry per region, in letter order',
    ],
    [grid, `(2, ${zeros(24).slice(1)}`, 'expect: must hold 0 (blank) or 1 (shaded) for each cell. Fix: correct expect'],
    [map, '(1, 3, 0)', 'expect: must hold colour numbers from 0 to 2'],
    [
      { kind: 'grid', args: ['0', '5'] },
      zeros(5),
      'view: the number of rows is 0; it must be a whole number from 1 to 64',
    ],
  ])('refuse %j with expect %s', (view, expect_, message) => {
    expect(makeCheckerWith(table, vectorOn(view, expect_), context).authorError?.message).toContain(message);
  });
});

describe('the vector answer on a grid', () => {
  it('shades cells: one entry per cell, row by row', () => {
    const checker = makeChecker(vectorOn({ kind: 'grid', args: ['2', '2'] }, '(1, 0, 0, 1)'), context);
    expect((checker.layout as FigureLayout).figure).toMatchObject({ kind: 'grid', rows: 2, cols: 2 });
    expect(checker.check({ components: ['1', '0', '0', '1'] }).status).toBe('pass');
    expect(makeChecker(vectorOn(grid, zeros(24)), context).authorError?.message).toContain(
      'has 24 entries, but the grid has 25 cells (5 rows of 5)',
    );
  });
});
