// The kinds of value a figure needs (a number, a list of numbers, points, a point, a 2 × 2 matrix,
// classes for points) checked on an evaluated value: each check gives the value in the wanted form
// or a reason that completes a sentence about it, such as "is text, not a number". The figure
// builders put the role and the expression in front.
import { convert, kindWord, type Unit, type Value } from '../expr';
import type { Point } from './numbers';

/** A value in the wanted form, or the reason it is not. */
export type KindResult<T> = { readonly ok: true; readonly value: T } | { readonly ok: false; readonly reason: string };

const ok = <T>(value: T): KindResult<T> => ({ ok: true, value });
const no = <T>(reason: string): KindResult<T> => ({ ok: false, reason });

/** A number or a quantity read in `unit` (a dimensionless quantity without one); undefined when it cannot be. */
export function numberInUnit(value: Value, unit?: Unit): number | undefined {
  if (value.kind === 'number') return value.value;
  if (value.kind !== 'quantity') return undefined;
  try {
    if (!unit) return value.unit.isDimensionless ? value.unit.toSI(value.value) : undefined;
    return convert(value, unit).value;
  } catch {
    return undefined;
  }
}

/** A number (or a quantity the reader gives a unit for) that is finite. */
export function asNumber(
  value: Value,
  read: (v: Value) => number | undefined = (v) => numberInUnit(v),
): KindResult<number> {
  if (value.kind !== 'number' && value.kind !== 'quantity') return no(`is ${kindWord(value)}, not a number`);
  const n = read(value);
  if (n === undefined) {
    return value.kind === 'quantity'
      ? no(`is in ${value.unit.toString()}, which does not fit here`)
      : no('is not a number here');
  }
  return Number.isFinite(n) ? ok(n) : no('has no real value');
}

/** A list of numbers: a vector's items, a list whose items are numbers, or one number when allowed. */
export function asNumbers(value: Value, single = false): KindResult<number[]> {
  if (value.kind === 'vector') {
    return value.items.every(Number.isFinite) ? ok(value.items.slice()) : no('has an item that has no real value');
  }
  if (value.kind === 'list') {
    const out: number[] = [];
    for (const item of value.items) {
      const got = asNumber(item);
      if (!got.ok) return no(`has an item that ${got.reason}`);
      out.push(got.value);
    }
    return ok(out);
  }
  if (value.kind === 'matrix') return no('is a matrix; give a list or vector of numbers, such as a column of it');
  if (single && (value.kind === 'number' || value.kind === 'quantity')) {
    const got = asNumber(value);
    return got.ok ? ok([got.value]) : no(got.reason);
  }
  return no(`is ${kindWord(value)}, not a list of numbers`);
}

/** Points: the rows of a matrix with two columns, or one 2-vector when allowed. */
export function asPoints(value: Value, single = false): KindResult<Point[]> {
  if (value.kind === 'matrix') {
    const cols = value.rows[0]?.length ?? 0;
    if (cols !== 2)
      return no(`is a matrix with ${cols} column${cols === 1 ? '' : 's'}; each row must be a point (x, y)`);
    return ok(value.rows.map(([x, y]) => ({ x, y })));
  }
  if (value.kind === 'vector') {
    if (single && value.items.length === 2) return ok([{ x: value.items[0], y: value.items[1] }]);
    return no(`is a vector with ${value.items.length} components, not a point (x, y) or a matrix of points`);
  }
  return no(`is ${kindWord(value)}, not a matrix whose rows are points`);
}

/** One point: a vector of two components. */
export function asPoint(value: Value): KindResult<Point> {
  if (value.kind === 'vector') {
    return value.items.length === 2
      ? ok({ x: value.items[0], y: value.items[1] })
      : no(`is a vector with ${value.items.length} components, not a point (x, y)`);
  }
  return no(`is ${kindWord(value)}, not a point (x, y)`);
}

/** A 2 × 2 matrix as its rows. */
export function asMatrix2(value: Value): KindResult<[[number, number], [number, number]]> {
  if (value.kind !== 'matrix') return no(`is ${kindWord(value)}, not a 2×2 matrix`);
  const r = value.rows.length;
  const c = value.rows[0]?.length ?? 0;
  if (r !== 2 || c !== 2) return no(`is a ${r}×${c} matrix, not a 2×2 one`);
  return ok([
    [value.rows[0][0], value.rows[0][1]],
    [value.rows[1][0], value.rows[1][1]],
  ]);
}

/** The classes of n points: texts (each new text the next class, its name kept) or whole numbers 0…5. */
export function asClasses(value: Value, n: number): KindResult<{ classes: number[]; names?: string[] }> {
  if (value.kind === 'list' && value.items.length > 0 && value.items.every((i) => i.kind === 'string')) {
    const names: string[] = [];
    const classes = value.items.map((i) => {
      const text = (i as { value: string }).value;
      let k = names.indexOf(text);
      if (k < 0) k = names.push(text) - 1;
      return k;
    });
    if (names.length > 6) return no(`has ${names.length} different classes; a figure tells at most 6 apart`);
    if (classes.length !== n) return no(`has ${classes.length} classes for ${n} points; give one per point`);
    return ok({ classes, names });
  }
  const numbers = asNumbers(value);
  if (!numbers.ok) return no(numbers.reason);
  if (numbers.value.length !== n) return no(`has ${numbers.value.length} classes for ${n} points; give one per point`);
  const bad = numbers.value.find((c) => !Number.isInteger(c) || c < 0 || c > 5);
  if (bad !== undefined) return no(`has the class ${bad}; classes are whole numbers from 0 to 5`);
  return ok({ classes: numbers.value });
}
