// Arithmetic on values: unit agreement, temperature scales, the operators
// + - * / ^, negation and comparison.

import { ExprError, ExprUndefined, lm, type LearnerMessage } from './errors';
import { inverse } from './numeric';
import { Unit, dimensionText } from './units';
import {
  kindMessage,
  kindWord,
  mat,
  num,
  quantity,
  str,
  valueWords,
  vec,
  type MatrixValue,
  type NumberValue,
  type QuantityValue,
  type Value,
  type VectorValue,
} from './values';

/** What an operator was trying to do, for messages about units that do not fit. */
export type Verb =
  | 'add'
  | 'subtract'
  | 'compare'
  | 'take the minimum of'
  | 'take the maximum of'
  | 'take atan2 of'
  | 'multiply'
  | 'divide';

const VERB_KEYS: Record<Verb, string> = {
  add: 'input.verb.add',
  subtract: 'input.verb.subtract',
  compare: 'input.verb.compare',
  'take the minimum of': 'input.verb.min',
  'take the maximum of': 'input.verb.max',
  'take atan2 of': 'input.verb.atan2',
  multiply: 'input.verb.multiply',
  divide: 'input.verb.divide',
};

/** The learner message word for what an operator was trying to do. */
export function verbMessage(verb: Verb): LearnerMessage {
  return lm(VERB_KEYS[verb]);
}

const RAD = Unit.of('rad')!;
const KELVIN = Unit.of('K')!;

/** The failure of a result that overflowed or is not a real number. */
export function notFinite(): ExprUndefined {
  return new ExprUndefined('the result is not a finite real number', lm('input.reason.notFinite'));
}
/** The failure of a division by zero. */
export function divisionByZero(): ExprUndefined {
  return new ExprUndefined('division by zero', lm('input.reason.divisionByZero'));
}

/** A finite plain number, or no value. */
export function finite(x: number): NumberValue {
  if (!Number.isFinite(x)) throw notFinite();
  return num(x);
}
/** A quantity from a number and unit, failing when the number is not finite. */
export function finiteQuantity(x: number, unit: Unit): NumberValue | QuantityValue {
  if (!Number.isFinite(x)) throw notFinite();
  return quantity(x, unit);
}
function finiteItems(xs: number[]): number[] {
  for (const x of xs) if (!Number.isFinite(x)) throw notFinite();
  return xs;
}
function finiteRows(rows: number[][]): number[][] {
  for (const r of rows) finiteItems(r);
  return rows;
}

/** Whether a value is a number, with or without a unit. */
export function isNumeric(v: Value): v is NumberValue | QuantityValue {
  return v.kind === 'number' || v.kind === 'quantity';
}

/** A quantity on an offset scale (degC, degF) in kelvin; everything else unchanged. */
export function toKelvin<T extends Value>(v: T): T | QuantityValue {
  if (v.kind === 'quantity' && v.unit.offset !== 0)
    return { kind: 'quantity', value: v.unit.toSI(v.value), unit: KELVIN };
  return v;
}

/** Value in SI units (a number as it is). */
export function siOf(v: NumberValue | QuantityValue): number {
  return v.kind === 'number' ? v.value : v.unit.toSI(v.value);
}

/**
 * Unit agreement of two numbers or quantities: a bare number next to an
 * angle is read as radians; otherwise both bare or both of one dimension.
 */
export function agree(
  verb: Verb,
  a: NumberValue | QuantityValue,
  b: NumberValue | QuantityValue,
): [NumberValue | QuantityValue, NumberValue | QuantityValue] {
  if (a.kind === 'number' && b.kind === 'number') return [a, b];
  if (a.kind === 'number' && b.kind === 'quantity' && b.unit.isPlainAngle)
    return [{ kind: 'quantity', value: a.value, unit: RAD }, b];
  if (b.kind === 'number' && a.kind === 'quantity' && a.unit.isPlainAngle)
    return [a, { kind: 'quantity', value: b.value, unit: RAD }];
  const aw = valueWords(a);
  const bw = valueWords(b);
  if (a.kind === 'number' || b.kind === 'number') {
    const withUnit = a.kind === 'quantity' ? a : (b as QuantityValue);
    const bare = a.kind === 'number' ? a : b;
    const ww = valueWords(withUnit);
    const bareW = valueWords(bare);
    const unit = withUnit.unit.toString();
    throw new ExprError('wrong-units', `cannot ${verb} ${aw} and ${bw}: ${ww} has units and ${bareW} has none`, {
      fix: `give ${bareW} a unit, e.g. ${bareW} ${unit}`,
      learner: lm(
        'input.unitsMissing',
        { verb: verbMessage(verb), a: aw, b: bw, withUnit: ww, bare: bareW },
        lm('input.fix.giveUnit', { bare: bareW, unit }),
      ),
    });
  }
  const qa = a as QuantityValue;
  const qb = b as QuantityValue;
  if (qa.unit.sameDimension(qb.unit)) return [a, b];
  const ua = dimensionText(qa.unit.dimension);
  const ub = dimensionText(qb.unit.dimension);
  throw new ExprError('wrong-units', `cannot ${verb} ${aw} and ${bw}: they measure different things (${ua} vs ${ub})`, {
    learner: lm('input.unitsDiffer', { verb: verbMessage(verb), a: aw, b: bw, ua, ub }),
  });
}

function mismatch(verb: Verb, a: Value, b: Value, fix?: [string, LearnerMessage]): ExprError {
  const message =
    verb === 'divide'
      ? `cannot divide ${kindWord(a)} by ${kindWord(b)}`
      : `cannot ${verb} ${kindWord(a)} and ${kindWord(b)}`;
  return new ExprError('type', message, {
    fix: fix?.[0],
    learner: lm('input.type.mismatch', { verb: verbMessage(verb), a: kindMessage(a), b: kindMessage(b) }, fix?.[1]),
  });
}

function componentUnits(): ExprError {
  return new ExprError('type', 'vectors and matrices with units are not supported', {
    fix: 'use plain numbers for vector and matrix components',
    learner: lm('input.type.componentUnits', {}, lm('input.fix.plainComponents')),
  });
}

/** a + b or a - b. */
export function addSub(op: '+' | '-', a: Value, b: Value): Value {
  const verb: Verb = op === '+' ? 'add' : 'subtract';
  const sign = op === '+' ? 1 : -1;
  if (a.kind === 'number' && b.kind === 'number') return finite(a.value + sign * b.value);
  if (isNumeric(a) && isNumeric(b)) {
    const [x, y] = agree(verb, a, b);
    if (x.kind === 'number' || y.kind === 'number') return finite(x.value + sign * y.value);
    if (x.unit.offset !== 0 && y.unit.offset !== 0)
      return finiteQuantity(x.unit.toSI(x.value) + sign * y.unit.toSI(y.value), KELVIN);
    if (x.unit.equals(y.unit)) return finiteQuantity(x.value + sign * y.value, x.unit);
    return finiteQuantity(x.unit.fromSI(x.unit.toSI(x.value) + sign * y.unit.toSI(y.value)), x.unit);
  }
  if (a.kind === 'vector' && b.kind === 'vector') {
    if (a.items.length !== b.items.length) {
      const [aw, bw] = [valueWords(a), valueWords(b)];
      throw new ExprError('type', `cannot ${verb} vectors of different lengths (${aw} and ${bw})`, {
        learner: lm('input.type.lengths', { verb: verbMessage(verb), a: aw, b: bw }),
      });
    }
    return vec(finiteItems(a.items.map((x, i) => x + sign * b.items[i])));
  }
  if (a.kind === 'matrix' && b.kind === 'matrix') {
    if (a.rows.length !== b.rows.length || a.rows[0].length !== b.rows[0].length) {
      throw new ExprError('type', `cannot ${verb} matrices of different sizes`, {
        learner: lm('input.type.sizes', { verb: verbMessage(verb) }),
      });
    }
    return mat(finiteRows(a.rows.map((r, i) => r.map((x, j) => x + sign * b.rows[i][j]))));
  }
  if (op === '+' && a.kind === 'string' && b.kind === 'string') return str(a.value + b.value);
  const kinds = [a.kind, b.kind];
  let fix: [string, LearnerMessage] | undefined;
  if (kinds.includes('vector'))
    fix = ['add or subtract vectors of the same length, component by component', lm('input.fix.sameLength')];
  else if (kinds.includes('list'))
    fix = [
      'a list has no arithmetic: use sum(xs), or sum(x - m, x, xs) for a term per item',
      lm('input.fix.listArithmetic'),
    ];
  else if (kinds.includes('string')) fix = ['text joins only with text, as in "AB" + "C"', lm('input.fix.textJoin')];
  throw mismatch(verb, a, b, fix);
}

function mulNumeric(op: '*' | '/', a: NumberValue | QuantityValue, b: NumberValue | QuantityValue): Value {
  const x = toKelvin(a);
  const y = toKelvin(b);
  if (op === '/' && y.value === 0) throw divisionByZero();
  const value = op === '*' ? x.value * y.value : x.value / y.value;
  if (x.kind === 'number' && y.kind === 'number') return finite(value);
  if (y.kind === 'number') return finiteQuantity(value, (x as QuantityValue).unit);
  if (x.kind === 'number') return finiteQuantity(value, op === '*' ? y.unit : y.unit.pow(-1));
  const { unit, factor } = x.unit.combine(y.unit, op === '*' ? 1 : -1);
  return finiteQuantity(value * factor, unit);
}

function matVec(m: number[][], v: number[]): number[] {
  return m.map((r) => r.reduce((s, x, j) => s + x * v[j], 0));
}

/** a * b. */
export function multiply(a: Value, b: Value): Value {
  if (isNumeric(a) && isNumeric(b)) return mulNumeric('*', a, b);
  if (a.kind === 'number' && b.kind === 'vector') return vec(finiteItems(b.items.map((x) => a.value * x)));
  if (b.kind === 'number' && a.kind === 'vector') return vec(finiteItems(a.items.map((x) => x * b.value)));
  if (a.kind === 'number' && b.kind === 'matrix') return mat(finiteRows(b.rows.map((r) => r.map((x) => a.value * x))));
  if (b.kind === 'number' && a.kind === 'matrix') return mat(finiteRows(a.rows.map((r) => r.map((x) => x * b.value))));
  if (a.kind === 'matrix' && b.kind === 'vector') {
    const cols = a.rows[0].length;
    if (cols !== b.items.length) {
      throw new ExprError(
        'type',
        `cannot multiply a matrix with ${cols} columns by a vector of length ${b.items.length}`,
        {
          learner: lm('input.type.mulMatrixVector', { cols, n: b.items.length }),
        },
      );
    }
    return vec(finiteItems(matVec(a.rows, b.items)));
  }
  if (a.kind === 'vector' && b.kind === 'matrix') {
    const rows = b.rows.length;
    if (rows !== a.items.length) {
      throw new ExprError(
        'type',
        `cannot multiply a vector of length ${a.items.length} by a matrix with ${rows} rows`,
        {
          learner: lm('input.type.mulVectorMatrix', { n: a.items.length, rows }),
        },
      );
    }
    return vec(finiteItems(b.rows[0].map((_, j) => a.items.reduce((s, x, i) => s + x * b.rows[i][j], 0))));
  }
  if (a.kind === 'matrix' && b.kind === 'matrix') return mat(finiteRows(matMul(a, b)));
  if (a.kind === 'vector' && b.kind === 'vector') {
    throw new ExprError('type', 'cannot multiply two vectors with *', {
      fix: 'use dot(a, b) for the dot product or cross(a, b) for the cross product',
      learner: lm('input.type.vectorTimesVector', {}, lm('input.fix.dotCross')),
    });
  }
  if (a.kind !== 'boolean' && b.kind !== 'boolean' && (a.kind === 'quantity' || b.kind === 'quantity'))
    throw componentUnits();
  throw mismatch('multiply', a, b);
}

function matMul(a: MatrixValue, b: MatrixValue): number[][] {
  const cols = a.rows[0].length;
  if (cols !== b.rows.length) {
    throw new ExprError('type', `cannot multiply a matrix with ${cols} columns by one with ${b.rows.length} rows`, {
      learner: lm('input.type.mulMatrices', { cols, rows: b.rows.length }),
    });
  }
  const n = b.rows[0].length;
  return a.rows.map((r) => {
    const out = new Array<number>(n).fill(0);
    for (let k = 0; k < cols; k++) {
      const x = r[k];
      const br = b.rows[k];
      for (let j = 0; j < n; j++) out[j] += x * br[j];
    }
    return out;
  });
}

/** a / b. */
export function divide(a: Value, b: Value): Value {
  if (isNumeric(a) && isNumeric(b)) return mulNumeric('/', a, b);
  if (b.kind === 'number' && (a.kind === 'vector' || a.kind === 'matrix')) {
    if (b.value === 0) throw divisionByZero();
    if (a.kind === 'vector') return vec(finiteItems(a.items.map((x) => x / b.value)));
    return mat(finiteRows(a.rows.map((r) => r.map((x) => x / b.value))));
  }
  if (b.kind === 'vector' || b.kind === 'matrix') {
    throw new ExprError('type', `cannot divide by ${kindWord(b)}`, {
      fix: b.kind === 'matrix' ? 'multiply by inv(M) instead' : undefined,
      learner: lm(
        'input.type.divideBy',
        { a: kindMessage(b) },
        b.kind === 'matrix' ? lm('input.fix.inverse') : undefined,
      ),
    });
  }
  if (a.kind !== 'boolean' && b.kind !== 'boolean' && b.kind === 'quantity') throw componentUnits();
  throw mismatch('divide', a, b);
}

function identity(n: number): number[][] {
  return Array.from({ length: n }, (_, i) => Array.from({ length: n }, (_, j) => (i === j ? 1 : 0)));
}

/** a ^ b. */
export function power(a: Value, b: Value): Value {
  if (b.kind === 'quantity') {
    throw new ExprError('wrong-units', `a power must be a plain number, but ${valueWords(b)} has units`, {
      learner: lm('input.units.power', { value: valueWords(b) }),
    });
  }
  if (b.kind !== 'number') {
    throw new ExprError('type', `a power must be a number, found ${kindWord(b)}`, {
      learner: lm('input.type.powerNotNumber', { a: kindMessage(b) }),
    });
  }
  const p = b.value;
  if (a.kind === 'number') {
    const x = a.value;
    if (x < 0 && !Number.isInteger(p)) {
      throw new ExprUndefined(
        'a negative number to a fractional power is not a real number',
        lm('input.reason.fractionalPower'),
      );
    }
    if (x === 0 && p < 0) throw divisionByZero();
    return finite(x ** p);
  }
  if (a.kind === 'quantity') {
    const q = toKelvin(a) as QuantityValue;
    return finiteQuantity(q.value ** p, q.unit.pow(p));
  }
  if (a.kind === 'vector') {
    throw new ExprError('type', 'a vector cannot be raised to a power', {
      fix: 'use dot(v, v) or norm(v)^2',
      learner: lm('input.type.noPower', { a: kindMessage(a) }, lm('input.fix.normSquared')),
    });
  }
  if (a.kind === 'matrix') {
    const n = a.rows.length;
    const m = a.rows[0].length;
    if (n !== m) {
      throw new ExprError('type', `only a square matrix can be raised to a power, found ${n}×${m}`, {
        learner: lm('input.type.squarePower', { size: `${n}×${m}` }),
      });
    }
    if (!Number.isInteger(p)) {
      throw new ExprError('type', `a matrix power must be a whole number, found ${valueWords(b)}`, {
        fix: 'write A^2, A^-1 or A^0',
        learner: lm('input.type.matrixPowerWhole', { p: valueWords(b) }, lm('input.fix.matrixPower')),
      });
    }
    let base = a.rows;
    if (p < 0) {
      const inv = inverse(a.rows);
      if (!inv) {
        throw new ExprUndefined(
          'the matrix is singular (its determinant is 0), so it has no negative powers',
          lm('input.reason.singularPower'),
        );
      }
      base = inv;
    }
    let result = identity(n);
    let e = Math.abs(p);
    let sq = mat(base);
    while (e > 0) {
      if (e % 2 === 1) result = matMul(mat(result), sq);
      e = Math.floor(e / 2);
      if (e > 0) sq = mat(matMul(sq, sq));
    }
    return mat(finiteRows(result));
  }
  throw new ExprError('type', `${kindWord(a)} cannot be raised to a power`, {
    learner: lm('input.type.noPower', { a: kindMessage(a) }),
  });
}

/** -a. */
export function negate(a: Value): Value {
  switch (a.kind) {
    case 'number':
      return num(-a.value);
    case 'quantity':
      return { kind: 'quantity', value: -a.value, unit: a.unit };
    case 'vector':
      return vec(a.items.map((x) => -x));
    case 'matrix':
      return mat(a.rows.map((r) => r.map((x) => -x)));
    case 'boolean':
      throw new ExprError('type', 'cannot negate true or false', {
        fix: 'use not',
        learner: lm('input.type.negate', { a: kindMessage(a) }, lm('input.fix.useNot')),
      });
    case 'string':
      throw new ExprError('type', 'cannot negate text', { learner: lm('input.type.negate', { a: kindMessage(a) }) });
    case 'list':
      throw new ExprError('type', 'cannot negate a list', {
        fix: 'write sum(-x, x, xs) for a term per item',
        learner: lm('input.type.negate', { a: kindMessage(a) }, lm('input.fix.listTerm')),
      });
  }
}

function sameItems(a: Value, b: Value): boolean {
  if (a.kind === 'string' || b.kind === 'string')
    return a.kind === 'string' && b.kind === 'string' && a.value === b.value;
  return compare('==', a, b);
}

/** The comparison operators. */
export type CompareOp = '<' | '<=' | '>' | '>=' | '==' | '!=';

/** One comparison of a pair. */
export function compare(op: CompareOp, a: Value, b: Value): boolean {
  if (isNumeric(a) && isNumeric(b)) {
    const [x, y] = agree('compare', a, b);
    const xs = siOf(x);
    const ys = siOf(y);
    switch (op) {
      case '<':
        return xs < ys;
      case '<=':
        return xs <= ys;
      case '>':
        return xs > ys;
      case '>=':
        return xs >= ys;
      case '==':
        return xs === ys;
      case '!=':
        return xs !== ys;
    }
  }
  if (op === '==' || op === '!=') {
    const eq = (() => {
      if (a.kind === 'boolean' && b.kind === 'boolean') return a.value === b.value;
      if (a.kind === 'string' && b.kind === 'string') return a.value === b.value;
      if (a.kind === 'list' && b.kind === 'list')
        return a.items.length === b.items.length && a.items.every((x, i) => sameItems(x, b.items[i]));
      if (a.kind === 'vector' && b.kind === 'vector') {
        if (a.items.length !== b.items.length) {
          const [aw, bw] = [valueWords(a), valueWords(b)];
          throw new ExprError('type', `cannot compare vectors of different lengths (${aw} and ${bw})`, {
            learner: lm('input.type.lengths', { verb: verbMessage('compare'), a: aw, b: bw }),
          });
        }
        return a.items.every((x, i) => x === b.items[i]);
      }
      if (a.kind === 'matrix' && b.kind === 'matrix') {
        if (a.rows.length !== b.rows.length || a.rows[0].length !== b.rows[0].length) {
          throw new ExprError('type', 'cannot compare matrices of different sizes', {
            learner: lm('input.type.sizes', { verb: verbMessage('compare') }),
          });
        }
        return a.rows.every((r, i) => r.every((x, j) => x === b.rows[i][j]));
      }
      return null;
    })();
    if (eq !== null) return op === '==' ? eq : !eq;
  }
  const vector = a.kind === 'vector' || b.kind === 'vector';
  throw new ExprError('type', `cannot compare ${kindWord(a)} and ${kindWord(b)} with ${op}`, {
    fix: vector ? 'compare lengths with norm(v), or components one by one' : undefined,
    learner: lm(
      'input.type.mismatch',
      { verb: verbMessage('compare'), a: kindMessage(a), b: kindMessage(b) },
      vector ? lm('input.fix.compareNorm') : undefined,
    ),
  });
}

/** A vector value, re-exported for the modules that build vectors from arithmetic results. */
export type { VectorValue };
