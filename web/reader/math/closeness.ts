// When two values count as the same: numbers within a relative and absolute
// tolerance, units compatible, shapes equal.

import { toSIValue, type Value } from '../expr';

/** Whether two numbers agree to 1e-12 of the scale or 1e-9 of their size. */
export function closeNumbers(a: number, b: number, scale = 1): boolean {
  const d = Math.abs(a - b);
  return d <= 1e-12 * scale || d <= 1e-9 * Math.max(Math.abs(a), Math.abs(b));
}

/** The size of a value: |SI value|, the largest component or item, 0 for true/false and texts. */
export function largestMagnitude(value: Value): number {
  switch (value.kind) {
    case 'number':
    case 'quantity':
      return Math.abs(toSIValue(value));
    case 'vector':
      return value.items.reduce((m, x) => Math.max(m, Math.abs(x)), 0);
    case 'matrix':
      return value.rows.reduce((m, row) => row.reduce((n, x) => Math.max(n, Math.abs(x)), m), 0);
    case 'list':
      return value.items.reduce((m, item) => Math.max(m, largestMagnitude(item)), 0);
    default:
      return 0;
  }
}

/** Whether two number-like values may be compared: both plain, one dimension, or plain against an angle. */
function unitsCompatible(a: Value, b: Value): boolean {
  const ua = a.kind === 'quantity' && !a.unit.isDimensionless ? a.unit : undefined;
  const ub = b.kind === 'quantity' && !b.unit.isDimensionless ? b.unit : undefined;
  if (!ua && !ub) return true;
  if (ua && ub) return ua.sameDimension(ub);
  return (ua ?? ub)!.isAngle;
}

/** Whether two values are close at the given scale. */
export function valuesClose(a: Value, b: Value, scale = 1): boolean {
  const numeric = (v: Value): boolean => v.kind === 'number' || v.kind === 'quantity';
  if (numeric(a) && numeric(b)) return unitsCompatible(a, b) && closeNumbers(toSIValue(a), toSIValue(b), scale);
  if (a.kind === 'vector' && b.kind === 'vector') {
    return a.items.length === b.items.length && a.items.every((x, i) => closeNumbers(x, b.items[i], scale));
  }
  if (a.kind === 'matrix' && b.kind === 'matrix') {
    return (
      a.rows.length === b.rows.length &&
      a.rows.every(
        (row, i) => row.length === b.rows[i].length && row.every((x, j) => closeNumbers(x, b.rows[i][j], scale)),
      )
    );
  }
  if ((a.kind === 'boolean' && b.kind === 'boolean') || (a.kind === 'string' && b.kind === 'string'))
    return a.value === b.value;
  if (a.kind === 'list' && b.kind === 'list') {
    return a.items.length === b.items.length && a.items.every((x, i) => valuesClose(x, b.items[i], scale));
  }
  return false;
}
