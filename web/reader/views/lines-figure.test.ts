import { describe, expect, it } from 'vitest';
import { num, vec, type Value } from '../expr';
import { buildLinesFigure, positionSize, type AnswerView, type ViewParam } from '.';

const scope = new Map<string, Value>([
  ['a', num(3)],
  ['n', num(4)],
  ['v', vec([1, 0, 1, 0, 0, 1])],
  ['c', vec([1, 2, 2])],
]);

const sliders: ViewParam[] = [
  { name: 'a', control: 'slider', defaultValue: num(2), min: 0, max: 10, label: 'Start' },
  { name: 'v', control: 'handle', drag: true },
  { name: 'c', control: 'handle', drag: true },
  { name: 'w', control: 'slider', defaultValue: num(1), min: 0, max: 5, unitText: 'm' },
];

const line = (extra: Partial<Extract<AnswerView, { kind: 'line' }>> = {}): AnswerView => ({
  kind: 'line',
  axes: [{ lo: '0', hi: '10' }],
  ...extra,
});

describe('number lines', () => {
  it('draws markers, points, jumps and intervals on one or two axes', () => {
    const built = buildLinesFigure(
      line({
        axes: [
          { lo: '0', hi: '10', label: 'km' },
          { lo: '0', hi: 'n*60' },
        ],
        ticks: '0.5',
      }),
      scope,
      {
        show: ['marker(a)', 'point(a + 1) as "here"', 'jump(1, 3, bottom)', 'interval(0, n) as width'],
        params: sliders,
      },
    );
    expect(built).toEqual({
      problems: [],
      figure: {
        kind: 'line',
        axes: [
          { lo: 0, hi: 10, label: 'km' },
          { lo: 0, hi: 240 },
        ],
        tickStep: 0.5,
        items: [
          {
            kind: 'marker',
            at: 3,
            axis: 0,
            label: 'Start',
            param: { name: 'a', min: 0, max: 10, step: 0.1, origin: 0, defaultValue: 2, label: 'Start' },
          },
          { kind: 'point', at: 4, axis: 0, label: 'here' },
          { kind: 'jump', from: 1, to: 3, axis: 1 },
          { kind: 'interval', from: 0, to: 4, axis: 0, label: 'width' },
        ],
      },
    });
    expect(positionSize(built.figure!)).toEqual({ dims: 1, width: 10 });
  });

  it.each([
    [line({ axes: [{ lo: '10', hi: '0' }] }), [], 'the line runs from 10 to 0', 'write the smaller end first'],
    [
      line({
        axes: [
          { lo: '0', hi: '1' },
          { lo: '5', hi: '5' },
        ],
      }),
      [],
      'the second line runs from 5 to 5',
      'write the smaller end first',
    ],
    [line({ ticks: '-1' }), [], 'ticks -1 must be positive', 'write e.g. ticks 0.1'],
    [
      line({ fractions: '0' }),
      [],
      'fractions 0 must be a whole number from 1 to 100',
      'write e.g. fractions 4 for quarters',
    ],
    [
      line({ axes: [{ lo: '0', hi: '(1, 2)' }] }),
      [],
      'the line\'s upper end "(1, 2)" is a vector with 2 components, not a plain number',
      'give a number without units',
    ],
    [
      line({ axes: [{ lo: '0', hi: '2 m' }] }),
      [],
      'the line\'s upper end "2 m" is a number with a unit, not a plain number',
      'give a number without units',
    ],
    [
      line(),
      ['point(1, bottom)'],
      'point(1, bottom): "bottom" needs a double number line',
      'give the view a second range, line(0..100, 0..240), or remove bottom',
    ],
    [line(), ['marker(2*a)'], 'marker takes the name of a slider parameter, not "2*a"', 'write marker(a)'],
    [line(), ['marker(w)'], 'marker(w): "w" has a unit, and these views draw plain numbers', 'drop the unit of w'],
    [
      line(),
      ['marker(n)'],
      'marker(n): "n" must be a slider parameter, such as "n = 1 in 0..10"',
      'declare n in :params: with a range',
    ],
    [line(), ['jump(1)'], 'jump(...) takes 2 arguments, found 1', 'write jump(a, b)'],
    [
      line(),
      ['arrow(1, 2)'],
      '"arrow" is not an item of a number line',
      'show marker(a), point(x), jump(a, b) or interval(a, b)',
    ],
    [
      line(),
      ['1 + 2'],
      'cannot draw "1 + 2" on a number line',
      'show marker(a), point(x), jump(a, b) or interval(a, b)',
    ],
  ])('refuses %j with %j', (view, show, message, fix) => {
    expect(buildLinesFigure(view, scope, { show, params: sliders })).toEqual({
      problems: [{ option: show.length ? 'show' : 'view', message, fix }],
    });
  });

  it('flags a value with no real value, since other parameters may bring it back', () => {
    const built = buildLinesFigure(line({ axes: [{ lo: '0', hi: 'sqrt(a - 5)' }] }), scope);
    expect(built.problems[0]).toMatchObject({ option: 'view', undefinedValue: true });
    expect(built.problems[0]?.message).toMatch(/^the line's upper end "sqrt\(a - 5\)" has no value: /);
  });
});

describe('tapes', () => {
  const tape: AnswerView = { kind: 'tape', lo: '0', hi: '40' };

  it('lays bar parts end to end from 0, with braces under the last bar', () => {
    const built = buildLinesFigure(tape, scope, {
      show: ['bar(15, a as "x", 7) as Ann', 'brace(0, 18) as total', 'bar(n)'],
      params: sliders,
    });
    expect(built.figure).toEqual({
      kind: 'tape',
      lo: 0,
      hi: 40,
      rows: [
        {
          label: 'Ann',
          segments: [
            { from: 0, to: 15, label: '15' },
            {
              from: 15,
              to: 18,
              label: 'x',
              param: { name: 'a', min: 0, max: 10, step: 0.1, origin: 0, defaultValue: 2, label: 'Start' },
            },
            { from: 18, to: 25, label: '7' },
          ],
          braces: [{ from: 0, to: 18, label: 'total' }],
        },
        { segments: [{ from: 0, to: 4, label: '4' }], braces: [] },
      ],
    });
    expect(positionSize(built.figure!)).toEqual({ dims: 1, width: 40 });
  });

  it.each([
    [{ kind: 'tape', lo: '5', hi: '1' }, [], 'the tape runs from 5 to 1'],
    [tape, ['bar()'], 'bar() needs at least one part'],
    [tape, ['bar(3, -2)'], 'the bar part "-2" is -2, and a bar part cannot be negative'],
    [tape, ['brace(0, 1)'], 'brace(...) goes under a bar, and there is none before it'],
    [tape, ['point(1)'], 'cannot draw "point(1)" on a tape'],
  ])('refuses %j with %j', (view, show, message) => {
    expect(buildLinesFigure(view as AnswerView, scope, { show }).problems[0]?.message).toBe(message);
  });
});

describe('grids', () => {
  const grid = (args: string[], extra: object = {}): AnswerView => ({ kind: 'grid', args, ...extra });

  it('shades the cells of a formula in row and col on a scale, with marks and numbers', () => {
    const built = buildLinesFigure(
      grid(['2', '3', 'row * col'], { scale: { lo: '0', hi: '6' }, numbers: true }),
      scope,
      {
        show: ['rows(row * 10)', 'cols(if(col > 1, "b", "a"))'],
      },
    );
    expect(built.figure).toEqual({
      kind: 'grid',
      rows: 2,
      cols: 3,
      shades: [1 / 6, 2 / 6, 3 / 6, 2 / 6, 4 / 6, 1],
      numbers: ['1', '2', '3', '2', '4', '6'],
      rowMarks: ['10', '20'],
      colMarks: ['a', 'b', 'b'],
    });
    expect(positionSize(built.figure!)).toEqual({ dims: 2, width: 3, radius: 0.5 });
  });

  it('takes a matrix whole, a dragged vector as the toggle, and shades below a bound', () => {
    expect(buildLinesFigure(grid(['[[1, 5], [9, 2]]'], { below: '3' }), scope).figure).toMatchObject({
      rows: 2,
      cols: 2,
      shades: [1, 0, 0, 1],
    });
    expect(buildLinesFigure(grid(['v', '3']), scope, { params: sliders }).figure).toEqual({
      kind: 'grid',
      rows: 2,
      cols: 3,
      shades: [1, 0, 1, 0, 0, 1],
      toggle: 'v',
    });
    expect(buildLinesFigure(grid(['3', '2']), scope).figure).toMatchObject({ shades: [0, 0, 0, 0, 0, 0] });
  });

  it.each([
    [['65', '2'], {}, 'the number of rows is 65; it must be a whole number from 1 to 64'],
    [['2.5', '2'], {}, 'the number of rows is 2.5; it must be a whole number from 1 to 64'],
    [['[[1, 2]]', '2'], {}, 'a grid drawn from a matrix takes no other arguments'],
    [['v'], {}, 'a grid drawn from a vector needs its number of columns'],
    [['v', '4'], {}, 'the vector "v" has 6 entries, which do not fill rows of 4'],
    [['3'], {}, 'a grid needs its rows and columns'],
    [['2', '2', 'row +'], {}, 'the cell formula "row +" cannot be read: '],
    [['2', '2', '1/(row - 2)'], {}, 'the cell formula "1/(row - 2)" at row 2, col 1: '],
    [
      ['2', '2', '(row, col)'],
      {},
      'the cell formula "(row, col)" is a vector with 2 components at row 1, col 1, not a number',
    ],
    [['2', '2'], { scale: { lo: '1', hi: '1' } }, "the scale's two ends are the same"],
  ])('refuses grid(%j) %j', (args, extra, message) => {
    expect(buildLinesFigure(grid(args, extra), scope).problems[0]?.message.startsWith(message)).toBe(true);
  });

  it('refuses other show items and marks that are no number or text', () => {
    expect(buildLinesFigure(grid(['2', '2']), scope, { show: ['point(1)'] }).problems[0]).toEqual({
      option: 'show',
      message: 'cannot draw "point(1)" on a grid',
      fix: 'show rows(f) with f in row, or cols(f) with f in col: a mark beside each row or under each column',
    });
    expect(buildLinesFigure(grid(['2', '2']), scope, { show: ['cols((col, 1))'] }).problems[0]?.message).toBe(
      '"cols((col, 1))" is a vector with 2 components at col 1, not a number or a text',
    );
  });
});

describe('maps', () => {
  const map = (value?: string): AnswerView => ({
    kind: 'map',
    rows: ['AB', 'AC'],
    colours: 3,
    ...(value ? { value } : {}),
  });

  it('finds the regions, their neighbours and the neighbours that share a colour', () => {
    expect(buildLinesFigure(map('c'), scope, { params: sliders }).figure).toEqual({
      kind: 'map',
      cells: ['AB', 'AC'],
      regions: ['A', 'B', 'C'],
      colours: 3,
      values: [1, 2, 2],
      toggle: 'c',
      clashes: [['B', 'C']],
    });
    expect(buildLinesFigure(map(), scope).figure).toMatchObject({ values: [0, 0, 0], clashes: [] });
    expect(positionSize(buildLinesFigure(map(), scope).figure!)).toBeUndefined();
  });

  it.each([
    [
      map('v'),
      [],
      'the map\'s colouring "v" must be a vector with one entry per region (3: A, B, C), but is a vector with 6 components',
      'write e.g. v = vector(0, 0, 0) drag',
    ],
    [
      map('(1, 4, 0)'),
      [],
      'the map\'s colouring "(1, 4, 0)" must hold whole numbers from 0 (no colour) to 3',
      'use 0 for an uncoloured region and 1 to the number of colours for the rest',
    ],
    [
      map(),
      ['point(1)'],
      'a map draws its regions only; it has no show items',
      'remove :show:, and use readouts for counts',
    ],
  ])('refuses %j', (view, show, message, fix) => {
    expect(buildLinesFigure(view, scope, { show }).problems[0]).toMatchObject({ message, fix });
  });
});

it('lets errors that are not view problems pass through', () => {
  expect(() => buildLinesFigure({ kind: 'line', axes: [null as never] }, scope)).toThrow(TypeError);
});
