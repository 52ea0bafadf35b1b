// The units and in options of number answers: a unit or a named kind of
// quantity, and how a required unit is worded for learners.

import type { Words } from '../../i18n';
import { dimensionsEqual, ExprError, parseUnitText, type Dimension, type Unit } from '../expr';
import { OptionProblem } from './option-problem';

/** A kind of quantity: its name, an example unit and the key of its learner name. */
export interface QuantityKind {
  readonly name: string;
  readonly example: string;
  readonly key: string;
}

/** The kinds of quantity, in the order a dimension's kind is looked for (speed before velocity). */
export const QUANTITY_KINDS: readonly QuantityKind[] = (
  [
    ['length', 'm', 'length'],
    ['mass', 'kg', 'mass'],
    ['time', 's', 'time'],
    ['current', 'A', 'current'],
    ['temperature', 'K', 'temperature'],
    ['amount of substance', 'mol', 'amountOfSubstance'],
    ['amount', 'mol', 'amount'],
    ['luminous intensity', 'cd', 'luminousIntensity'],
    ['angle', 'rad', 'angle'],
    ['area', 'm^2', 'area'],
    ['volume', 'm^3', 'volume'],
    ['speed', 'm/s', 'speed'],
    ['velocity', 'm/s', 'velocity'],
    ['acceleration', 'm/s^2', 'acceleration'],
    ['frequency', 'Hz', 'frequency'],
    ['force', 'N', 'force'],
    ['energy', 'J', 'energy'],
    ['power', 'W', 'power'],
    ['pressure', 'Pa', 'pressure'],
    ['momentum', 'kg m/s', 'momentum'],
    ['density', 'kg/m^3', 'density'],
    ['charge', 'C', 'charge'],
    ['voltage', 'V', 'voltage'],
    ['resistance', 'ohm', 'resistance'],
    ['capacitance', 'F', 'capacitance'],
    ['magnetic field', 'T', 'magneticField'],
    ['concentration', 'mol/L', 'concentration'],
    ['molar mass', 'g/mol', 'molarMass'],
  ] as const
).map(([name, example, key]) => Object.freeze({ name, example, key: `unit.dimension.${key}` }));

let kindDimensions: readonly Dimension[] | undefined;

/** The dimension of each kind, in order, computed once from the examples. */
function dimensions(): readonly Dimension[] {
  kindDimensions ??= QUANTITY_KINDS.map((k) => parseUnitText(k.example).dimension);
  return kindDimensions;
}

/** The first kind whose dimension is `dimension`, or undefined. */
export function kindOfDimension(dimension: Dimension): QuantityKind | undefined {
  const i = dimensions().findIndex((d) => dimensionsEqual(d, dimension));
  return i < 0 ? undefined : QUANTITY_KINDS[i];
}

/** A read units option: a unit, or a kind of quantity (then without a unit). */
export interface UnitOption {
  readonly text: string;
  readonly dimension: Dimension;
  readonly unit?: Unit;
  readonly name?: string;
  readonly example: string;
}

/** Reads a units or in option. Throws OptionProblem. */
export function readUnitOption(text: string): UnitOption {
  const t = text.trim();
  const kind = QUANTITY_KINDS.findIndex((k) => k.name === t);
  if (kind >= 0)
    return Object.freeze({ text: t, dimension: dimensions()[kind], name: t, example: QUANTITY_KINDS[kind].example });
  let unit: Unit;
  try {
    unit = parseUnitText(t);
  } catch (e) {
    if (!(e instanceof ExprError)) throw e;
    throw new OptionProblem(
      `"${t}" is not a unit or a dimension name (${e.message})`,
      `write a unit such as kPa or m/s^2, or one of: ${QUANTITY_KINDS.map((k) => k.name).join(', ')}`,
    );
  }
  if (unit.isDimensionless) throw new OptionProblem(`"${t}" has no dimension`, 'remove units for a plain number');
  return Object.freeze({ text: t, dimension: unit.dimension, unit, example: unit.toString() });
}

/** A kind's learner name with its article: "a pressure", "an energy". */
function withArticle(words: Words, name: string): string {
  return words.t(/^[aeiou]/i.test(name) ? 'unit.an' : 'unit.a', { name });
}

/** A unit for learners: "a pressure (kPa)", or "in furlong/fortnight" when it has no named kind. */
export function describeUnit(unit: Unit, words: Words): string {
  const kind = kindOfDimension(unit.dimension);
  if (!kind) return words.t('unit.in', { unit: unit.toString() });
  return words.t('unit.withSymbol', { what: withArticle(words, words.t(kind.key)), unit: unit.toString() });
}

/** What a units option asks of the learner, worded for messages. */
export function describeRequirement(option: Pick<UnitOption, 'unit' | 'name'>, words: Words): string {
  if (option.name !== undefined) {
    const kind = QUANTITY_KINDS.find((k) => k.name === option.name);
    return withArticle(words, kind ? words.t(kind.key) : option.name);
  }
  if (option.unit) return describeUnit(option.unit, words);
  return withArticle(words, words.t('unit.quantity'));
}
