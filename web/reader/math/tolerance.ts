// Answer tolerances: reading the author's option (a number, a percentage or a
// quantity), the error it allows at an expected value, and the digits a
// relative tolerance asks for.

import { ExprError, ExprUndefined, evaluateText, makeEnv, type Unit, type Value } from '../expr';
import { OptionProblem } from './option-problem';

/** How far an answer may be from the expected value. */
export type Tolerance =
  { readonly kind: 'relative'; readonly fraction: number } | { readonly kind: 'absolute'; readonly amount: number };

/** The tolerance when the author gives none: 0.1 %. */
export const DEFAULT_TOLERANCE: Tolerance = Object.freeze({ kind: 'relative', fraction: 0.001 });

/** Below this size a relative tolerance stops shrinking. */
export const TOLERANCE_FLOOR = 1e-9;

const EXAMPLES = 'write e.g. "0.01", "0.5%" or "0.5 kPa"';

/** Evaluates an option text in an empty environment; expression errors become option problems. */
function evaluateOption(text: string, whole: string): Value | undefined {
  try {
    return evaluateText(makeEnv(), text);
  } catch (e) {
    if (e instanceof ExprUndefined) return undefined;
    if (e instanceof ExprError) throw new OptionProblem(`cannot read tolerance "${whole}": ${e.message}`, EXAMPLES);
    throw e;
  }
}

function nonNegative(x: number, text: string): number {
  if (!Number.isFinite(x) || x < 0)
    throw new OptionProblem(`tolerance "${text}" must be a number >= 0`, 'write e.g. "0.01" or "0.5%"');
  return x;
}

/** Reads a tolerance option for an answer in `unit` (absent for a plain answer). Throws OptionProblem. */
export function readTolerance(
  text: string | null | undefined,
  options: { unit?: Unit; bareAllowed?: boolean } = {},
): Tolerance {
  const t = (text ?? '').trim();
  if (!t) return DEFAULT_TOLERANCE;
  const { unit } = options;
  const percent = /^(.*?)\s*%$/s.exec(t);
  if (percent) {
    const v = evaluateOption(percent[1], t);
    if (v !== undefined && v.kind !== 'number')
      throw new OptionProblem(`tolerance "${t}" must be a plain number before %`, 'write e.g. "0.5%"');
    return { kind: 'relative', fraction: nonNegative(v ? v.value : NaN, t) / 100 };
  }
  const v = evaluateOption(t, t);
  if (v === undefined) nonNegative(NaN, t);
  if (v!.kind === 'number') {
    if (unit && !options.bareAllowed) {
      throw new OptionProblem(
        `tolerance "${t}" has no unit, but this answer has units`,
        `give the tolerance a unit, such as "${t} ${unit.toString()}", or make it relative, such as "0.5%"`,
      );
    }
    return { kind: 'absolute', amount: nonNegative(v!.value, t) };
  }
  if (v!.kind === 'quantity') {
    if (!unit)
      throw new OptionProblem(
        `tolerance "${t}" has a unit, but this answer is a plain number`,
        'remove the unit from the tolerance',
      );
    if (!v!.unit.sameDimension(unit)) {
      throw new OptionProblem(
        `tolerance "${t}" is not in the same kind of unit as the answer (${unit.toString()})`,
        `write it in ${unit.toString()}`,
      );
    }
    // Offsets play no part: a tolerance of 1 degC on an answer in K is 1 K.
    return { kind: 'absolute', amount: nonNegative(v!.value, t) * (v!.unit.scale / unit.scale) };
  }
  throw new OptionProblem(`tolerance "${t}" is not a number`, EXAMPLES);
}

/** The allowed distance for position answers: 2 % of the reference when blank. */
export function toleranceAmount(text: string | null | undefined, reference: number): number {
  if (!(text ?? '').trim()) return 0.02 * reference;
  const tolerance = readTolerance(text, { bareAllowed: true });
  return tolerance.kind === 'relative' ? tolerance.fraction * reference : tolerance.amount;
}

/** The size of a value in its unit: from absolute zero, in the unit's steps, for temperature scales. */
export function sizeInUnit(value: number, unit?: Unit): number {
  if (!unit || unit.offset === 0) return Math.abs(value);
  return Math.abs(unit.toSI(value)) / unit.scale;
}

/** The largest distance from `expected` that a tolerance accepts. */
export function allowedError(tolerance: Tolerance, expected: number, unit?: Unit): number {
  if (tolerance.kind === 'absolute') return tolerance.amount;
  const size = sizeInUnit(expected, unit);
  return size < TOLERANCE_FLOOR ? TOLERANCE_FLOOR : tolerance.fraction * size;
}

/** Whether `given` is within the tolerance of `expected`, both in the answer's unit. */
export function withinTolerance(tolerance: Tolerance, given: number, expected: number, unit?: Unit): boolean {
  return Math.abs(given - expected) <= allowedError(tolerance, expected, unit);
}

/** Whether a relative tolerance cannot tell a tiny non-zero expected value from 0. */
export function zeroTrap(tolerance: Tolerance, expected: number, unit?: Unit): boolean {
  return tolerance.kind === 'relative' && expected !== 0 && sizeInUnit(expected, unit) < TOLERANCE_FLOOR;
}

/** How many significant digits keep a rounded answer within a relative tolerance (1 to 15). */
export function digitsFor(fraction: number): number {
  for (let d = 1; d <= 15; d++) if (fraction * 10 ** d >= 5 * (1 - 1e-12)) return d;
  return 15;
}
