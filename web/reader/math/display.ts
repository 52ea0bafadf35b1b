// How numbers, units and values are shown to learners: four significant
// digits (whole numbers exactly), as text and as TeX.

import { convert, evaluateText, parseUnitText, Unit, type Env, type Value } from '../expr';

/** A number for display: a mantissa and a power of ten (0 for none). */
export interface DisplayNumber {
  readonly mantissa: string;
  readonly exponent: number;
}

function dropZeros(text: string): string {
  return text.includes('.') ? text.replace(/0+$/, '').replace(/\.$/, '') : text;
}

/** The display form of a finite number: exact whole numbers, else four significant digits. */
export function displayNumber(x: number): DisplayNumber {
  if (!Number.isFinite(x)) throw new Error(`cannot display ${x}`);
  if (x === 0) return { mantissa: '0', exponent: 0 };
  if (Number.isSafeInteger(x)) return { mantissa: String(x), exponent: 0 };
  const sign = x < 0 ? '-' : '';
  // toExponential rounds the exact binary value, halves away from zero.
  const [lead, exp] = Math.abs(x).toExponential(3).split('e');
  const e = Number(exp);
  if (e >= -4 && e < 6) {
    const digits = lead.replace('.', '');
    const text =
      e >= 3
        ? digits + '0'.repeat(e - 3)
        : e >= 0
          ? `${digits.slice(0, e + 1)}.${digits.slice(e + 1)}`
          : `0.${'0'.repeat(-e - 1)}${digits}`;
    return { mantissa: sign + dropZeros(text), exponent: 0 };
  }
  return { mantissa: sign + dropZeros(lead), exponent: e };
}

/** A number as display text: 3.142, or 1.235 × 10^6. */
export function numberText(x: number): string {
  const { mantissa, exponent } = displayNumber(x);
  return exponent ? `${mantissa} × 10^${exponent}` : mantissa;
}

/** Groups the integer digits of a number text by thin spaces when there are five or more. */
function groupDigits(mantissa: string): string {
  const m = /^(-?)(\d+)(.*)$/.exec(mantissa);
  if (!m || m[2].length < 5) return mantissa;
  return m[1] + m[2].replace(/\B(?=(\d{3})+$)/g, '\\,') + m[3];
}

/** A number as TeX: 12\,350, or 1.235 \times 10^{6}. */
export function numberTex(x: number): string {
  const { mantissa, exponent } = displayNumber(x);
  const body = groupDigits(mantissa);
  return exponent ? `${body} \\times 10^{${exponent}}` : body;
}

/** How a unit symbol is shown: degrees, Celsius, Fahrenheit and ohms by their signs. */
const SHOWN: Readonly<Record<string, string>> = {
  deg: '°',
  degree: '°',
  degrees: '°',
  degC: '°C',
  celsius: '°C',
  degF: '°F',
  fahrenheit: '°F',
  ohm: 'Ω',
  ohms: 'Ω',
};

function shownSymbol(symbol: string): string {
  return Object.hasOwn(SHOWN, symbol) ? SHOWN[symbol] : symbol;
}

/** A unit for display: m/s^2, kg/(m s), ° for degrees. */
export function unitText(unit: Unit): string {
  const term = (symbol: string, power: number): string =>
    power === 1 ? shownSymbol(symbol) : `${shownSymbol(symbol)}^${power}`;
  const pos = unit.factors.filter((f) => f.power > 0);
  const neg = unit.factors.filter((f) => f.power < 0);
  if (!pos.length) return neg.map((f) => term(f.symbol, f.power)).join(' ');
  const top = pos.map((f) => term(f.symbol, f.power)).join(' ');
  if (!neg.length) return top;
  const bottom = neg.map((f) => term(f.symbol, -f.power)).join(' ');
  return `${top}/${neg.length > 1 ? `(${bottom})` : bottom}`;
}

/** Whether a unit is shown as a bare degree sign after the number. */
export function isDegreeUnit(unit: Unit): boolean {
  return unit.factors.length === 1 && unit.factors[0].power === 1 && shownSymbol(unit.factors[0].symbol) === '°';
}

/** Display options: the unit to convert a value to first. */
export interface DisplayOptions {
  readonly unit?: Unit | string;
}

function converted(value: Value, options: DisplayOptions): Value {
  if (options.unit === undefined) return value;
  return convert(value, typeof options.unit === 'string' ? parseUnitText(options.unit) : options.unit);
}

/** A value as display text. */
export function valueText(value: Value, options: DisplayOptions = {}): string {
  const v = converted(value, options);
  switch (v.kind) {
    case 'number':
      return numberText(v.value);
    case 'quantity': {
      const unit = unitText(v.unit);
      if (!unit) return numberText(v.value);
      return isDegreeUnit(v.unit) ? `${numberText(v.value)}°` : `${numberText(v.value)} ${unit}`;
    }
    case 'vector':
      return `(${v.items.map(numberText).join(', ')})`;
    case 'matrix':
      return `[${v.rows.map((r) => `[${r.map(numberText).join(', ')}]`).join(', ')}]`;
    case 'boolean':
      return v.value ? 'true' : 'false';
    case 'string':
      return v.value;
    case 'list':
      return `[${v.items.map((item) => (item.kind === 'string' ? `“${item.value}”` : valueText(item))).join(', ')}]`;
  }
}

const TEX_ESCAPES: Readonly<Record<string, string>> = {
  '\\': '\\textbackslash{}',
  '{': '\\{',
  '}': '\\}',
  $: '\\$',
  '&': '\\&',
  '#': '\\#',
  _: '\\_',
  '%': '\\%',
  '^': '\\textasciicircum{}',
  '~': '\\textasciitilde{}',
};

/** A plain text as TeX, its special characters escaped, inside \text{...}. */
export function texText(text: string): string {
  return `\\text{${text.replace(/[\\{}$&#_%^~]/g, (c) => TEX_ESCAPES[c])}}`;
}

/** A value as TeX. */
export function valueTex(value: Value, options: DisplayOptions = {}): string {
  const v = converted(value, options);
  switch (v.kind) {
    case 'number':
      return numberTex(v.value);
    case 'quantity':
      if (!v.unit.factors.length) return numberTex(v.value);
      return isDegreeUnit(v.unit) ? `${numberTex(v.value)}^{\\circ}` : `${numberTex(v.value)}\\,${v.unit.toTex()}`;
    case 'vector':
      return `\\left(${v.items.map(numberTex).join(', ')}\\right)`;
    case 'matrix':
      return `\\begin{pmatrix}${v.rows.map((r) => r.map(numberTex).join(' & ')).join(' \\\\ ')}\\end{pmatrix}`;
    case 'boolean':
      return `\\text{${v.value}}`;
    case 'string':
      return texText(v.value);
    case 'list':
      return `\\left[${v.items.map((item) => (item.kind === 'string' ? texText(`“${item.value}”`) : valueTex(item))).join(', ')}\\right]`;
  }
}

/** The display text of an author expression evaluated in an environment. */
export function textOfExpression(text: string, env: Env, options: DisplayOptions = {}): string {
  return valueText(evaluateText(env, text), options);
}
