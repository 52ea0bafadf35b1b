// The grid of a view: cells from a matrix, a vector or a formula in row and
// col, shaded by a threshold or a scale, with marks beside rows and columns.
import { ExprError, ExprUndefined, evaluate, parseExpression, type Env, type Node, type Value } from '../expr';
import { numberText, valueText } from '../math/display';
import { ViewProblem, type GridFigure, type ViewParam } from './figure-model';
import { argumentCount, callOf, numberIn, splitLabel, valueIn, viewKind, withNames } from './view-values';

/** A grid as the content tree describes it. */
export interface GridView {
  readonly kind: 'grid';
  readonly args: readonly string[];
  readonly numbers?: boolean;
  readonly scale?: { readonly lo: string; readonly hi: string };
  readonly below?: string;
}

/** The most rows or columns a grid has. */
const MAX_CELLS_ACROSS = 64;

function count(what: string, n: number): number {
  if (!Number.isInteger(n) || n < 1 || n > MAX_CELLS_ACROSS) {
    throw new ViewProblem(
      'view',
      `${what} is ${numberText(n)}; it must be a whole number from 1 to ${MAX_CELLS_ACROSS}`,
      'write e.g. grid(5, 5)',
    );
  }
  return n;
}

const isDragged = (params: readonly ViewParam[] | undefined, name: string): boolean =>
  params?.some((p) => p.name === name && p.drag === true) ?? false;

/** The rows, columns and cell values of a grid; throws a view problem. */
function cells(
  view: GridView,
  env: Env,
  params: readonly ViewParam[] | undefined,
): { rows: number; cols: number; values: number[]; toggle?: string } {
  const [first, second, third] = view.args;
  if (first === undefined) throw new ViewProblem('view', 'a grid needs its rows and columns', 'write e.g. grid(5, 5)');
  const value = valueIn(env, 'view', 'the grid', first);
  if (value.kind === 'matrix') {
    if (view.args.length > 1) {
      throw new ViewProblem('view', 'a grid drawn from a matrix takes no other arguments', `write grid(${first})`);
    }
    const rows = count('the number of rows', value.rows.length);
    const cols = count('the number of columns', value.rows[0]?.length ?? 0);
    return { rows, cols, values: value.rows.flat() };
  }
  if (value.kind === 'vector') {
    if (second === undefined) {
      throw new ViewProblem(
        'view',
        'a grid drawn from a vector needs its number of columns',
        `write grid(${first}, 5)`,
      );
    }
    const cols = count('the number of columns', numberIn(env, 'view', 'the number of columns', second));
    const n = value.items.length;
    if (n === 0 || n % cols !== 0) {
      throw new ViewProblem(
        'view',
        `the vector "${first}" has ${n} entries, which do not fill rows of ${cols}`,
        'give it a whole number of rows of entries',
      );
    }
    const rows = count('the number of rows', n / cols);
    const name = first.trim();
    return isDragged(params, name)
      ? { rows, cols, values: [...value.items], toggle: name }
      : { rows, cols, values: [...value.items] };
  }
  if (second === undefined) throw new ViewProblem('view', 'a grid needs its rows and columns', 'write e.g. grid(5, 5)');
  const rows = count('the number of rows', numberIn(env, 'view', 'the number of rows', first));
  const cols = count('the number of columns', numberIn(env, 'view', 'the number of columns', second));
  if (third === undefined) return { rows, cols, values: new Array<number>(rows * cols).fill(0) };
  let formula: Node;
  try {
    formula = parseExpression(third);
  } catch (e) {
    if (!(e instanceof ExprError)) throw e;
    throw new ViewProblem(
      'view',
      `the cell formula "${third}" cannot be read: ${e.message}`,
      'write a formula in row and col, e.g. mod(row + col, 2)',
    );
  }
  const values: number[] = [];
  for (let r = 1; r <= rows; r++) {
    for (let c = 1; c <= cols; c++) {
      let cell: Value;
      try {
        cell = evaluate(formula, withNames(env, { row: r, col: c }));
      } catch (e) {
        if (!(e instanceof ExprError) && !(e instanceof ExprUndefined)) throw e;
        throw new ViewProblem(
          'view',
          `the cell formula "${third}" at row ${r}, col ${c}: ${e.message}`,
          'correct the formula',
        );
      }
      if (cell.kind === 'boolean') values.push(cell.value ? 1 : 0);
      else if (cell.kind === 'number') values.push(cell.value);
      else {
        throw new ViewProblem(
          'view',
          `the cell formula "${third}" is ${viewKind(cell)} at row ${r}, col ${c}, not a number`,
          'give each cell a plain number',
        );
      }
    }
  }
  return { rows, cols, values };
}

/** The marks beside each row or under each column from rows(f) or cols(f). */
function marks(text: string, env: Env, rows: number, cols: number): { which: 'row' | 'col'; marks: string[] } {
  const item = splitLabel(text);
  const call = callOf(item.body);
  if (!call || (call.name !== 'rows' && call.name !== 'cols')) {
    throw new ViewProblem(
      'show',
      `cannot draw "${item.text}" on a grid`,
      'show rows(f) with f in row, or cols(f) with f in col: a mark beside each row or under each column',
    );
  }
  const which = call.name === 'rows' ? 'row' : 'col';
  argumentCount(call.name, call.args, 1, `${call.name}(f)`);
  const out: string[] = [];
  for (let i = 1; i <= (which === 'row' ? rows : cols); i++) {
    const value = valueIn(withNames(env, { [which]: i }), 'show', `"${item.text}"`, call.args[0]);
    if (value.kind === 'number') out.push(numberText(value.value));
    else if (value.kind === 'string') out.push(value.value);
    else {
      throw new ViewProblem(
        'show',
        `"${item.text}" is ${viewKind(value)} at ${which} ${i}, not a number or a text`,
        `write a formula in ${which} that gives one value`,
      );
    }
  }
  return { which, marks: out };
}

/** The figure of a grid; throws a view problem. */
export function gridFigure(
  view: GridView,
  env: Env,
  show: readonly string[],
  params: readonly ViewParam[] | undefined,
): GridFigure {
  const { rows, cols, values, toggle } = cells(view, env, params);
  let shades: number[];
  if (view.below !== undefined) {
    const below = numberIn(env, 'view', 'the shading bound', view.below);
    shades = values.map((v) => (v < below ? 1 : 0));
  } else {
    const lo = view.scale ? numberIn(env, 'view', "the scale's white end", view.scale.lo) : 0;
    const hi = view.scale ? numberIn(env, 'view', "the scale's black end", view.scale.hi) : 1;
    if (lo === hi) throw new ViewProblem('view', "the scale's two ends are the same", 'write e.g. scale 0..255');
    shades = values.map((v) => Math.min(1, Math.max(0, (v - lo) / (hi - lo))));
  }
  const figure: { -readonly [K in keyof GridFigure]: GridFigure[K] } = { kind: 'grid', rows, cols, shades };
  if (view.numbers) figure.numbers = values.map((v) => valueText({ kind: 'number', value: v }));
  if (toggle !== undefined) figure.toggle = toggle;
  for (const text of show) {
    const m = marks(text, env, rows, cols);
    if (m.which === 'row') figure.rowMarks = m.marks;
    else figure.colMarks = m.marks;
  }
  return figure;
}
