// The unit system: eight base dimensions (angle is its own), the table of
// named units with their factors to SI, metric prefixes, symbol lookup and the
// unit object with its arithmetic and text forms.

import { ExprError, lm } from './errors';

/** Powers of mass, length, time, current, temperature, luminous intensity, amount, angle. */
export type Dimension = readonly number[];

/** The names of the base quantities, in the order of a dimension's exponents. */
export const BASE_NAMES = [
  'mass',
  'length',
  'time',
  'current',
  'temperature',
  'luminous intensity',
  'amount of substance',
  'angle',
] as const;
/** The SI unit of each base quantity, in the same order. */
export const SI_SYMBOLS = ['kg', 'm', 's', 'A', 'K', 'cd', 'mol', 'rad'] as const;

const DIM_TOL = 1e-9;
const POWER_TOL = 1e-12;

/** The dimension of a plain number. */
export const NO_DIMENSION: Dimension = Object.freeze([0, 0, 0, 0, 0, 0, 0, 0]);

/** Whether two dimensions are the same, allowing for round-off in fractional powers. */
export function dimensionsEqual(a: Dimension, b: Dimension): boolean {
  for (let i = 0; i < 8; i++) if (Math.abs(a[i] - b[i]) >= DIM_TOL) return false;
  return true;
}

/** Whether a dimension is that of a plain number, allowing for round-off. */
export function isNoDimension(d: Dimension): boolean {
  for (let i = 0; i < 8; i++) if (Math.abs(d[i]) >= DIM_TOL) return false;
  return true;
}

/** Which prefixes a unit takes: short ones (km), long ones (kilometre), both or none. */
export type PrefixKind = 'short' | 'long' | 'both' | 'none';

/** A unit's definition: its scale and offset to SI, dimension and the prefixes it takes. */
export interface UnitDef {
  scale: number;
  offset: number;
  dim: Dimension;
  prefixes: PrefixKind;
}

/** The scale of each short SI prefix. */
export const SHORT_PREFIXES: Record<string, number> = {
  da: 10,
  h: 100,
  k: 1e3,
  M: 1e6,
  G: 1e9,
  T: 1e12,
  P: 1e15,
  E: 1e18,
  Z: 1e21,
  Y: 1e24,
  R: 1e27,
  Q: 1e30,
  d: 0.1,
  c: 0.01,
  m: 0.001,
  u: 1e-6,
  n: 1e-9,
  p: 1e-12,
  f: 1e-15,
  a: 1e-18,
  z: 1e-21,
  y: 1e-24,
  r: 1e-27,
  q: 1e-30,
};
/** The scale of each long SI prefix. */
export const LONG_PREFIXES: Record<string, number> = {
  deca: 10,
  hecto: 100,
  kilo: 1e3,
  mega: 1e6,
  giga: 1e9,
  tera: 1e12,
  peta: 1e15,
  exa: 1e18,
  zetta: 1e21,
  yotta: 1e24,
  ronna: 1e27,
  quetta: 1e30,
  deci: 0.1,
  centi: 0.01,
  milli: 0.001,
  micro: 1e-6,
  nano: 1e-9,
  pico: 1e-12,
  femto: 1e-15,
  atto: 1e-18,
  zepto: 1e-21,
  yocto: 1e-24,
  ronto: 1e-27,
  quecto: 1e-30,
};

/** A dimension from a compact text such as "M L^2 T^-3 I^-1". */
function dim(text: string): Dimension {
  const order = ['M', 'L', 'T', 'I', 'K', 'J', 'N', 'A'];
  const out = [0, 0, 0, 0, 0, 0, 0, 0];
  for (const part of text.split(' ').filter(Boolean)) {
    const [sym, p] = part.split('^');
    out[order.indexOf(sym)] += p === undefined ? 1 : Number(p);
  }
  return Object.freeze(out);
}

// names, factor to SI, dimension, prefix kind, offset
const TABLE: Array<[string, number, string, PrefixKind, number?]> = [
  ['m', 1, 'L', 'short'],
  ['meter meters', 1, 'L', 'long'],
  ['inch inches', 0.0254, 'L', 'none'],
  ['ft foot feet', 0.3048, 'L', 'none'],
  ['yd yard yards', 0.9144, 'L', 'none'],
  ['mi mile miles', 1609.344, 'L', 'none'],
  ['angstrom', 1e-10, 'L', 'none'],
  ['hectare', 1e4, 'L^2', 'none'],
  ['L l', 0.001, 'L^3', 'short'],
  ['litre litres liter liters', 0.001, 'L^3', 'long'],
  ['g', 0.001, 'M', 'short'],
  ['gram grams', 0.001, 'M', 'long'],
  ['tonne tonnes', 1000, 'M', 'long'],
  ['lb lbs lbm', 0.45359237, 'M', 'none'],
  ['oz ounce ounces', 0.45359237 / 16, 'M', 'none'],
  ['s', 1, 'T', 'short'],
  ['sec secs second seconds', 1, 'T', 'long'],
  ['min mins minute minutes', 60, 'T', 'none'],
  ['h hr hrs hour hours', 3600, 'T', 'none'],
  ['day days', 86400, 'T', 'none'],
  ['week weeks', 604800, 'T', 'none'],
  ['year years', 31557600, 'T', 'none'],
  ['Hz', 1, 'T^-1', 'short'],
  ['hertz', 1, 'T^-1', 'long'],
  ['rad', 1, 'A', 'short'],
  ['radian radians', 1, 'A', 'long'],
  ['deg', Math.PI / 180, 'A', 'short'],
  ['degree degrees', Math.PI / 180, 'A', 'long'],
  ['arcmin arcminute arcminutes', Math.PI / 10800, 'A', 'none'],
  ['arcsec arcsecond arcseconds', Math.PI / 648000, 'A', 'none'],
  ['A', 1, 'I', 'short'],
  ['ampere amperes amp amps', 1, 'I', 'long'],
  ['C', 1, 'T I', 'short'],
  ['coulomb coulombs', 1, 'T I', 'long'],
  ['V', 1, 'M L^2 T^-3 I^-1', 'short'],
  ['volt volts', 1, 'M L^2 T^-3 I^-1', 'long'],
  ['ohm ohms', 1, 'M L^2 T^-3 I^-2', 'both'],
  ['F', 1, 'M^-1 L^-2 T^4 I^2', 'short'],
  ['farad farads', 1, 'M^-1 L^-2 T^4 I^2', 'long'],
  ['H', 1, 'M L^2 T^-2 I^-2', 'short'],
  ['henry', 1, 'M L^2 T^-2 I^-2', 'long'],
  ['S', 1, 'M^-1 L^-2 T^3 I^2', 'short'],
  ['siemens', 1, 'M^-1 L^-2 T^3 I^2', 'long'],
  ['Wb', 1, 'M L^2 T^-2 I^-1', 'short'],
  ['weber webers', 1, 'M L^2 T^-2 I^-1', 'long'],
  ['T', 1, 'M T^-2 I^-1', 'short'],
  ['tesla teslas', 1, 'M T^-2 I^-1', 'long'],
  ['K', 1, 'K', 'short'],
  ['kelvin', 1, 'K', 'long'],
  ['degC', 1, 'K', 'short', 273.15],
  ['celsius', 1, 'K', 'long', 273.15],
  ['degF', 5 / 9, 'K', 'short', 459.67],
  ['fahrenheit', 5 / 9, 'K', 'long', 459.67],
  ['mol', 1, 'N', 'short'],
  ['mole moles', 1, 'N', 'long'],
  ['cd', 1, 'J', 'short'],
  ['candela', 1, 'J', 'long'],
  ['N', 1, 'M L T^-2', 'short'],
  ['newton', 1, 'M L T^-2', 'long'],
  ['lbf', 4.4482216152605, 'M L T^-2', 'none'],
  ['J', 1, 'M L^2 T^-2', 'short'],
  ['joule joules', 1, 'M L^2 T^-2', 'long'],
  ['eV', 1.602176634e-19, 'M L^2 T^-2', 'short'],
  ['electronvolt electronvolts', 1.602176634e-19, 'M L^2 T^-2', 'long'],
  ['Wh', 3600, 'M L^2 T^-2', 'short'],
  ['W', 1, 'M L^2 T^-3', 'short'],
  ['watt watts', 1, 'M L^2 T^-3', 'long'],
  ['hp', 745.6998715822702, 'M L^2 T^-3', 'none'],
  ['Pa', 1, 'M L^-1 T^-2', 'short'],
  ['psi', 6894.757293168362, 'M L^-1 T^-2', 'none'],
  ['atm', 101325, 'M L^-1 T^-2', 'none'],
  ['bar', 1e5, 'M L^-1 T^-2', 'both'],
  ['torr', 101325 / 760, 'M L^-1 T^-2', 'none'],
  ['mmHg', 133.322387415, 'M L^-1 T^-2', 'none'],
];

/** The unit table by name. */
export const UNIT_TABLE: ReadonlyMap<string, UnitDef> = (() => {
  const map = new Map<string, UnitDef>();
  for (const [names, scale, d, prefixes, offset] of TABLE) {
    const def: UnitDef = Object.freeze({ scale, offset: offset ?? 0, dim: dim(d), prefixes });
    for (const name of names.split(' ')) map.set(name, def);
  }
  return map;
})();

const ENDINGS: Array<[string, string]> = [
  ['°C', 'degC'],
  ['℃', 'degC'],
  ['°F', 'degF'],
  ['℉', 'degF'],
  ['°', 'deg'],
  // Written as escapes: Unicode normalisation turns a literal ohm sign into
  // the Greek capital omega, and learners' keyboards type either.
  ['\u03A9', 'ohm'], // Greek capital omega
  ['\u2126', 'ohm'], // ohm sign
];

const lookupCache = new Map<string, UnitDef | null>();

function lookupUncached(symbol: string): UnitDef | null {
  let s = symbol;
  for (const [ending, repl] of ENDINGS) {
    if (s.endsWith(ending)) {
      s = s.slice(0, s.length - ending.length) + repl;
      break;
    }
  }
  if ((s[0] === 'µ' || s[0] === 'μ') && s.length > 1) s = 'u' + s.slice(1);
  if (!/^[A-Za-z][A-Za-z0-9]*$/.test(s)) return null;
  const direct = UNIT_TABLE.get(s);
  if (direct) return direct;
  for (let len = 1; len < s.length; len++) {
    const prefix = s.slice(0, len);
    const entry = UNIT_TABLE.get(s.slice(len));
    if (!entry || entry.offset !== 0) continue;
    let factor: number | undefined;
    // Own members only: a prefix such as "toString" must not find Object's methods.
    const short = Object.hasOwn(SHORT_PREFIXES, prefix) ? SHORT_PREFIXES[prefix] : undefined;
    const long = Object.hasOwn(LONG_PREFIXES, prefix) ? LONG_PREFIXES[prefix] : undefined;
    if ((entry.prefixes === 'short' || entry.prefixes === 'both') && short !== undefined) factor = short;
    else if ((entry.prefixes === 'long' || entry.prefixes === 'both') && long !== undefined) factor = long;
    if (factor === undefined) continue;
    return Object.freeze({ scale: entry.scale * factor, offset: 0, dim: entry.dim, prefixes: 'none' as PrefixKind });
  }
  return null;
}

/** The definition of a unit symbol (prefixes included), or null. */
export function lookupUnit(symbol: string): UnitDef | null {
  let hit = lookupCache.get(symbol);
  if (hit === undefined) {
    hit = lookupUncached(symbol);
    lookupCache.set(symbol, hit);
  }
  return hit;
}

/** Whether a text names a unit, prefixed or not. */
export function isUnitSymbol(symbol: string): boolean {
  return lookupUnit(symbol) !== null;
}

/** One unit raised to a power within a compound unit. */
export interface UnitFactor {
  symbol: string;
  power: number;
  def: UnitDef;
}

/** A unit symbol and its power, as compound units are written down. */
export type UnitTerm = [symbol: string, power: number];

/** Shortest decimal text of a power. */
function powerText(p: number): string {
  return String(p);
}

/** A compound unit: its factors, scale to SI and dimension, with conversion and display. */
export class Unit {
  readonly factors: readonly UnitFactor[];
  readonly scale: number;
  readonly dimension: Dimension;
  readonly offset: number;

  constructor(factors: readonly UnitFactor[]) {
    this.factors = factors;
    let scale = 1;
    const d = [0, 0, 0, 0, 0, 0, 0, 0];
    for (const f of factors) {
      scale *= f.power === 1 ? f.def.scale : f.def.scale ** f.power;
      for (let i = 0; i < 8; i++) d[i] += f.def.dim[i] * f.power;
    }
    this.scale = scale;
    this.dimension = d;
    this.offset = factors.length === 1 && factors[0].power === 1 ? factors[0].def.offset : 0;
  }

  get terms(): UnitTerm[] {
    return this.factors.map((f) => [f.symbol, f.power]);
  }

  /** The one-factor unit of a known symbol, or null. */
  static of(symbol: string, power = 1): Unit | null {
    const def = lookupUnit(symbol);
    return def ? new Unit([{ symbol, power, def }]) : null;
  }

  /** The product of known (symbol, power) terms; an unknown symbol is a syntax error. */
  static fromTerms(terms: ReadonlyArray<readonly [string, number]>): Unit {
    let u = DIMENSIONLESS;
    for (const [symbol, power] of terms) {
      const one = Unit.of(symbol, power);
      if (one && Math.abs(power) <= POWER_TOL) continue;
      if (!one) {
        throw new ExprError('syntax', `"${symbol}" is not a known unit`, {
          learner: lm('input.unknownUnit', { unit: symbol }),
        });
      }
      u = u.multiply(one);
    }
    return u;
  }

  static dimensionless(): Unit {
    return DIMENSIONLESS;
  }

  /** The unit of SI base symbols with the dimension's powers. */
  static si(dimension: Dimension): Unit {
    const terms: UnitTerm[] = [];
    for (let i = 0; i < 8; i++) if (Math.abs(dimension[i]) >= DIM_TOL) terms.push([SI_SYMBOLS[i], dimension[i]]);
    return Unit.fromTerms(terms);
  }

  get isDimensionless(): boolean {
    return isNoDimension(this.dimension);
  }

  /** Only the angle component is non-zero. */
  get isAngle(): boolean {
    const d = this.dimension;
    if (Math.abs(d[7]) < DIM_TOL) return false;
    for (let i = 0; i < 7; i++) if (Math.abs(d[i]) >= DIM_TOL) return false;
    return true;
  }

  /** Exactly an angle to the power 1 (deg, rad, arcmin ...). */
  get isPlainAngle(): boolean {
    return this.isAngle && Math.abs(this.dimension[7] - 1) < DIM_TOL;
  }

  sameDimension(u: Unit): boolean {
    return dimensionsEqual(this.dimension, u.dimension);
  }

  equals(u: Unit): boolean {
    if (this.factors.length !== u.factors.length) return false;
    return this.factors.every((f) =>
      u.factors.some((g) => g.symbol === f.symbol && Math.abs(g.power - f.power) <= POWER_TOL),
    );
  }

  toSI(v: number): number {
    return (v + this.offset) * this.scale;
  }

  fromSI(v: number): number {
    return v / this.scale - this.offset;
  }

  private merge(u: Unit, sign: number): Unit {
    const out = this.factors.map((f) => ({ ...f }));
    for (const g of u.factors) {
      const same = out.find((f) => f.symbol === g.symbol);
      if (same) same.power += g.power * sign;
      else out.push({ symbol: g.symbol, power: g.power * sign, def: g.def });
    }
    return new Unit(out.filter((f) => Math.abs(f.power) > POWER_TOL));
  }

  multiply(u: Unit): Unit {
    if (u.factors.length === 0) return this;
    if (this.factors.length === 0) return u;
    return this.merge(u, 1);
  }

  divide(u: Unit): Unit {
    if (u.factors.length === 0) return this;
    return this.merge(u, -1);
  }

  pow(p: number): Unit {
    if (p === 1) return this;
    return new Unit(
      this.factors.map((f) => ({ ...f, power: f.power * p })).filter((f) => Math.abs(f.power) > POWER_TOL),
    );
  }

  /**
   * The merge of quantity products (sign 1) and quotients (sign -1): a new
   * symbol of the same dimension as a factor already present folds into it,
   * and the returned factor carries the ratio of their scales.
   */
  combine(u: Unit, sign: 1 | -1): { unit: Unit; factor: number } {
    const out = this.factors.map((f) => ({ ...f }));
    let factor = 1;
    for (const g of u.factors) {
      const p = g.power * sign;
      const same = out.find((f) => f.symbol === g.symbol);
      if (same) {
        same.power += p;
        continue;
      }
      if (!isNoDimension(g.def.dim)) {
        const fold = out.find((f) => dimensionsEqual(f.def.dim, g.def.dim));
        if (fold) {
          fold.power += p;
          factor *= (g.def.scale / fold.def.scale) ** p;
          continue;
        }
      }
      out.push({ symbol: g.symbol, power: p, def: g.def });
    }
    return { unit: new Unit(out.filter((f) => Math.abs(f.power) > POWER_TOL)), factor };
  }

  toString(): string {
    const pos = this.factors
      .filter((f) => f.power > 0)
      .map((f) => (f.power === 1 ? f.symbol : `${f.symbol}^${powerText(f.power)}`));
    const neg = this.factors
      .filter((f) => f.power < 0)
      .map((f) => (f.power === -1 ? f.symbol : `${f.symbol}^${powerText(-f.power)}`));
    if (!neg.length) return pos.join(' ');
    const den = neg.length > 1 ? `(${neg.join(' ')})` : neg[0];
    return `${pos.length ? pos.join(' ') : '1'}/${den}`;
  }

  toTex(): string {
    const texTerm = (f: UnitFactor, power: number) => {
      const sym = texSymbol(f.symbol);
      return power === 1 ? sym : `${sym}^{${powerText(power)}}`;
    };
    const pos = this.factors.filter((f) => f.power > 0);
    const neg = this.factors.filter((f) => f.power < 0);
    if (!neg.length) return `\\mathrm{${pos.map((f) => texTerm(f, f.power)).join('\\,')}}`;
    if (!pos.length) return `\\mathrm{${neg.map((f) => texTerm(f, f.power)).join('\\,')}}`;
    const num = pos.map((f) => texTerm(f, f.power)).join('\\,');
    const den = neg.map((f) => texTerm(f, -f.power)).join('\\,');
    return `\\mathrm{${num}/${neg.length > 1 ? `(${den})` : den}}`;
  }
}

const DIMENSIONLESS = new Unit([]);

function texSymbol(sym: string): string {
  if (sym === 'degC' || sym === '°C' || sym === '℃') return '{}^{\\circ}C';
  if (sym === 'degF' || sym === '°F' || sym === '℉') return '{}^{\\circ}F';
  if (sym === 'deg' || sym === '°') return '{}^{\\circ}';
  if (sym === 'ohm') return '\\Omega';
  let s = sym;
  if (s[0] === 'µ' || s[0] === 'μ') s = '\\mu ' + s.slice(1);
  return s
    .replace(/[\u03A9\u2126]/g, '\\Omega')
    .replace(/°/g, '^{\\circ}')
    .replace(/_/g, '\\_');
}

/** "no units" or the SI text of a dimension (for "they measure different things"). */
export function dimensionText(d: Dimension): string {
  return isNoDimension(d) ? 'no units' : Unit.si(d).toString();
}
