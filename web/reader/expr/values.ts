// Values of the expression language, their words in messages, the list rules
// and the conversion of a value to a unit.

import { ExprError, lm, type LearnerMessage } from './errors';
import { Unit, dimensionText, dimensionsEqual } from './units';

/** A plain number. */
export interface NumberValue {
  kind: 'number';
  value: number;
}
/** A number with a unit that measures something. */
export interface QuantityValue {
  kind: 'quantity';
  value: number;
  unit: Unit;
}
/** A vector of plain numbers. */
export interface VectorValue {
  kind: 'vector';
  items: number[];
}
/** A matrix of plain numbers, row by row. */
export interface MatrixValue {
  kind: 'matrix';
  rows: number[][];
}
/** The result of a comparison or a logical operator. */
export interface BooleanValue {
  kind: 'boolean';
  value: boolean;
}
/** A text, such as a data file name or a column. */
export interface StringValue {
  kind: 'string';
  value: string;
}
/** What a list may hold: numbers, quantities or texts. */
export type ListItem = NumberValue | QuantityValue | StringValue;
/** A list of numbers, quantities or texts, as the aggregates and data columns give. */
export interface ListValue {
  kind: 'list';
  items: ListItem[];
}
/** Any value an expression can have. */
export type Value = NumberValue | QuantityValue | VectorValue | MatrixValue | BooleanValue | StringValue | ListValue;
/** The tag that tells the kinds of value apart. */
export type ValueKind = Value['kind'];

/** Wraps a plain number as a value. */
export const num = (value: number): NumberValue => ({ kind: 'number', value });
/** Wraps a truth value as a value. */
export const bool = (value: boolean): BooleanValue => ({ kind: 'boolean', value });
/** Wraps a text as a value. */
export const str = (value: string): StringValue => ({ kind: 'string', value });
/** Wraps numbers as a vector value. */
export const vec = (items: number[]): VectorValue => ({ kind: 'vector', items });
/** Wraps rows of numbers as a matrix value. */
export const mat = (rows: number[][]): MatrixValue => ({ kind: 'matrix', rows });

/** A quantity, or a plain number when the unit measures nothing. */
export function quantity(value: number, unit: Unit): NumberValue | QuantityValue {
  if (unit.isDimensionless) return num(value * unit.scale);
  return { kind: 'quantity', value, unit };
}

/** How messages name each kind of value. */
export const KIND_WORDS: Record<ValueKind, string> = {
  number: 'a number',
  quantity: 'a number with units',
  vector: 'a vector',
  matrix: 'a matrix',
  boolean: 'true or false',
  string: 'text',
  list: 'a list',
};

/** How a message names a value's kind, or a kind itself. */
export function kindWord(v: Value | ValueKind): string {
  return KIND_WORDS[typeof v === 'string' ? v : v.kind];
}

/** The learner key of a kind word. */
export function kindMessage(v: Value | ValueKind): LearnerMessage {
  return lm(`input.kind.${typeof v === 'string' ? v : v.kind}`);
}

/** Shortest round-trip text; exponent form below 1e-6 and from 1e21 up. */
export function numberText(x: number): string {
  return String(x);
}

/** A value as a message shows it to the author. */
export function valueWords(v: Value): string {
  switch (v.kind) {
    case 'number':
      return numberText(v.value);
    case 'quantity': {
      const u = v.unit.toString();
      return u ? `${numberText(v.value)} ${u}` : numberText(v.value);
    }
    case 'vector':
      return `(${v.items.map(numberText).join(', ')})`;
    case 'matrix':
      return `[${v.rows.map((r) => `[${r.map(numberText).join(', ')}]`).join(', ')}]`;
    case 'boolean':
      return v.value ? 'true' : 'false';
    case 'string':
      return `"${v.value}"`;
    case 'list':
      return `list(${v.items.map(valueWords).join(', ')})`;
  }
}

function dimensionOf(v: NumberValue | QuantityValue) {
  return v.kind === 'quantity' ? v.unit.dimension : null;
}

/** Makes a list value by the list rules. */
export function makeList(values: Value[]): ListValue {
  if (values.length === 0) {
    throw new ExprError('type', 'a list needs at least one item');
  }
  const first = values[0];
  values.forEach((v, i) => {
    if (v.kind !== 'number' && v.kind !== 'quantity' && v.kind !== 'string') {
      throw new ExprError('type', `a list holds numbers or text, but item ${i + 1} is ${kindWord(v)}`, {
        fix: 'use a vector for a tuple of numbers, or a matrix',
      });
    }
  });
  values.forEach((v, i) => {
    if ((v.kind === 'string') !== (first.kind === 'string')) {
      throw new ExprError(
        'type',
        `a list holds either numbers or text, not both: item ${i + 1} is ${kindWord(v)} and item 1 is ${kindWord(first)}`,
      );
    }
  });
  if (first.kind !== 'string') {
    const d1 = dimensionOf(first as NumberValue | QuantityValue);
    values.forEach((v, i) => {
      const d = dimensionOf(v as NumberValue | QuantityValue);
      const same = d1 === null ? d === null : d !== null && dimensionsEqual(d1, d);
      if (!same) {
        throw new ExprError(
          'wrong-units',
          `every number in a list must measure the same thing: item ${i + 1} is ${valueWords(v)}, item 1 is ${valueWords(first)}`,
        );
      }
    });
  }
  return { kind: 'list', items: values as ListItem[] };
}

/** Expresses a number or quantity in a unit (the conversion `x in unit`). */
export function convert(v: Value, unit: Unit): NumberValue | QuantityValue {
  const target = unit.toString();
  if (v.kind === 'number') {
    if (unit.isPlainAngle) return quantity(unit.fromSI(v.value), unit);
    const value = valueWords(v);
    throw new ExprError('wrong-units', `${value} has no units, so it cannot be expressed in ${target}`, {
      fix: `give the value a unit, e.g. ${value} ${target}`,
      learner: lm(
        'input.convertNoUnits',
        { value, unit: target },
        lm('input.fix.giveUnit', { bare: value, unit: target }),
      ),
    });
  }
  if (v.kind !== 'quantity') {
    throw new ExprError('type', `only numbers with units can be converted, found ${kindWord(v)}`, {
      learner: lm('input.convertKind', { a: kindMessage(v) }),
    });
  }
  if (!v.unit.sameDimension(unit)) {
    const value = valueWords(v);
    const ua = dimensionText(v.unit.dimension);
    const ub = dimensionText(unit.dimension);
    throw new ExprError(
      'wrong-units',
      `cannot express ${value} in ${target}: they measure different things (${ua} vs ${ub})`,
      {
        learner: lm('input.convertDiffer', { value, unit: target, ua, ub }),
      },
    );
  }
  if (v.unit.equals(unit)) return quantity(v.value, unit);
  return quantity(unit.fromSI(v.unit.toSI(v.value)), unit);
}
