import { execFileSync } from 'node:child_process';
import { describe, expect, it } from 'vitest';
import { ExprError } from './errors';
import { parseUnitText } from './parser';
import { Unit, dimensionText, lookupUnit } from './units';
import { convert, num, quantity, valueWords, type Value } from './values';

const q = (v: number, unit: string) => quantity(v, parseUnitText(unit));

describe('lookup', () => {
  it.each([
    ['kg', 1],
    ['g', 0.001],
    ['mg', 1e-6],
    ['µg', 1e-9],
    ['μg', 1e-9],
    ['Mg', 1000],
    ['min', 60],
    ['mi', 1609.344],
    ['mm', 0.001],
    ['ms', 0.001],
    ['Ms', 1e6],
    ['h', 3600],
    ['hm', 100],
    ['dam', 10],
    ['mmol', 0.001],
    ['kilometer', 1000],
    ['k\u03A9', 1000], // Greek capital omega
    ['k\u2126', 1000], // ohm sign: source files are normalised, so it is written as an escape
    ['\u2126', 1],
    ['kohm', 1000],
    ['kohms', 1000],
    ['kiloohm', 1000],
    ['Ω', 1],
    ['mbar', 100],
    ['kilobar', 1e8],
    ['cd', 1],
    ['Pa', 1],
    ['T', 1],
    ['°', Math.PI / 180],
  ])('%s has the factor %d', (sym, scale) => {
    const def = lookupUnit(sym);
    expect(def).not.toBeNull();
    expect(def!.scale).toBeCloseTo(scale, 12 - Math.max(0, Math.log10(scale)));
    expect(Math.abs(def!.scale - scale) / scale).toBeLessThan(1e-12);
  });

  it.each([
    'mG',
    'mdegC',
    'k°C',
    'kmeter',
    'kilom',
    'xyz',
    '',
    '2m',
    'm-',
    'kdeg2',
    'toStringm',
    'constructorg',
    'valueOfs',
  ])('%j is unknown', (sym) => {
    expect(lookupUnit(sym)).toBeNull();
  });

  it('temperature scales carry offsets and convert to kelvin', () => {
    expect(Unit.of('degC')!.toSI(20)).toBeCloseTo(293.15, 12);
    expect(Unit.of('degF')!.toSI(68)).toBeCloseTo(293.15, 12);
    expect(Unit.of('°C')!.offset).toBe(273.15);
    expect(Unit.of('degC', 2)!.offset).toBe(0);
    expect(
      Unit.fromTerms([
        ['degC', 1],
        ['s', -1],
      ]).offset,
    ).toBe(0);
  });
});

describe('unit objects', () => {
  it('combine folds units of one dimension and returns the factor', () => {
    const m = Unit.of('m')!;
    const { unit, factor } = m.combine(Unit.of('cm')!, 1);
    expect(unit.toString()).toBe('m^2');
    expect(factor).toBeCloseTo(0.01, 15);
    const kmPerM = Unit.of('km')!.combine(Unit.of('m')!, -1);
    expect(kmPerM.unit.factors.length).toBe(0);
    expect(kmPerM.factor).toBe(1000);
    expect(m.combine(Unit.of('s')!, 1).unit.toString()).toBe('m s');
  });

  it('multiply merges without converting', () => {
    expect(Unit.of('m')!.multiply(Unit.of('cm')!).toString()).toBe('m cm');
    expect(Unit.of('m')!.divide(Unit.of('m')!).factors.length).toBe(0);
    expect(Unit.of('m')!.pow(0.5).toString()).toBe('m^0.5');
  });

  it.each([
    ['J/(mol K)', 'J/(mol K)', '\\mathrm{J/(mol\\,K)}'],
    ['s^-1', '1/s', '\\mathrm{s^{-1}}'],
    ['kg m s^-2', 'kg m/s^2', '\\mathrm{kg\\,m/s^{2}}'],
    ['degC', 'degC', '\\mathrm{{}^{\\circ}C}'],
    ['µm', 'µm', '\\mathrm{\\mu m}'],
    ['kΩ', 'kΩ', '\\mathrm{k\\Omega}'],
    ['k\u2126', 'k\u2126', '\\mathrm{k\\Omega}'],
    ['ohm', 'ohm', '\\mathrm{\\Omega}'],
    ['deg', 'deg', '\\mathrm{{}^{\\circ}}'],
  ])('%s prints as %s and %s', (text, plain, tex) => {
    const u = parseUnitText(text);
    expect(u.toString()).toBe(plain);
    expect(u.toTex()).toBe(tex);
  });

  it('si and dimension texts', () => {
    expect(Unit.si(parseUnitText('N').dimension).toString()).toBe('kg m/s^2');
    expect(dimensionText(parseUnitText('J').dimension)).toBe('kg m^2/s^2');
    expect(dimensionText([0, 0, 0, 0, 0, 0, 0, 0])).toBe('no units');
    expect(parseUnitText('rad').isAngle).toBe(true);
    expect(parseUnitText('rad^2').isPlainAngle).toBe(false);
    expect(parseUnitText('m/km').isDimensionless).toBe(true);
    expect(parseUnitText('m s').equals(parseUnitText('s m'))).toBe(true);
    expect(parseUnitText('m').equals(parseUnitText('cm'))).toBe(false);
  });

  it('zero powers leave no factor behind', () => {
    expect(
      Unit.fromTerms([
        ['km', 0],
        ['s', 1],
      ]).factors.map((f) => f.symbol),
    ).toEqual(['s']);
    expect(parseUnitText('m^0').factors.length).toBe(0);
  });

  it('fromTerms refuses unknown symbols', () => {
    expect(() => Unit.fromTerms([['qq', 1]])).toThrow('"qq" is not a known unit');
  });
});

describe('conversion', () => {
  const conv = (v: Value, unit: string) => convert(v, parseUnitText(unit));

  it('keeps the number when the units are equal', () => {
    expect(conv(q(5, 'm s'), 's m')).toMatchObject({ value: 5 });
  });

  it('reads a plain number as radians for an angle', () => {
    const r = conv(num(1), 'deg');
    expect(r.kind).toBe('quantity');
    expect(r.value).toBeCloseTo(57.29578, 5);
  });

  it.each([
    [num(1), 'm', 'wrong-units', '1 has no units, so it cannot be expressed in m', 'input.convertNoUnits'],
    [
      { kind: 'boolean', value: true } as Value,
      'm',
      'type',
      'only numbers with units can be converted, found true or false',
      'input.convertKind',
    ],
    [
      q(2, 's'),
      'm',
      'wrong-units',
      'cannot express 2 s in m: they measure different things (s vs m)',
      'input.convertDiffer',
    ],
  ])('%# refuses', (v, unit, code, message, key) => {
    try {
      conv(v, unit);
      throw new Error('no error');
    } catch (e) {
      expect(e).toBeInstanceOf(ExprError);
      expect((e as ExprError).code).toBe(code);
      expect((e as ExprError).message).toBe(message);
      expect((e as ExprError).learner?.key).toBe(key);
    }
  });

  it('value words', () => {
    expect(valueWords(num(1.5e-7))).toBe('1.5e-7');
    expect(valueWords(num(1e21))).toBe('1e+21');
    expect(valueWords(num(123456))).toBe('123456');
    expect(valueWords(q(9.8, 'm/s^2'))).toBe('9.8 m/s^2');
  });
});

// Every row: value, our unit, our target; GNU units reads the same names
// unless a row gives its own texts (temperatures use its tempC/tempF functions).
const ORACLE: Array<[number, string, string, string?, string?]> = [
  [1, 'm', 'ft'],
  [1, 'meter', 'inch'],
  [12, 'inches', 'cm'],
  [3, 'ft', 'm'],
  [1, 'foot', 'yd'],
  [10, 'feet', 'mm'],
  [1, 'yd', 'm'],
  [2, 'yard', 'ft'],
  [100, 'yards', 'm'],
  [1, 'mi', 'km'],
  [26.2, 'miles', 'km'],
  [1, 'mile', 'ft'],
  [5, 'angstrom', 'nm'],
  [1, 'hectare', 'm^2'],
  [2.5, 'hectare', 'km^2'],
  [1, 'L', 'cm^3'],
  [2, 'l', 'm^3'],
  [750, 'mL', 'L'],
  [1, 'litre', 'dm^3'],
  [3, 'litres', 'mL'],
  [1, 'liter', 'inch^3'],
  [0.5, 'liters', 'cL'],
  [1, 'kg', 'lb'],
  [500, 'g', 'oz'],
  [1, 'gram', 'mg'],
  [3, 'grams', 'kg'],
  [2, 'tonne', 'kg'],
  [1, 'tonnes', 'lb'],
  [1, 'lb', 'g'],
  [10, 'lbs', 'kg', '10 lb', 'kg'],
  [2, 'lbm', 'oz', '2 lb', 'oz'],
  [1, 'oz', 'g'],
  [16, 'ounce', 'lb'],
  [3, 'ounces', 'kg'],
  [1, 's', 'ms'],
  [2, 'sec', 'min'],
  [90, 'secs', 'min', '90 sec', 'min'],
  [1, 'second', 'us'],
  [30, 'seconds', 'h', '30 s', 'hr'],
  [1, 'min', 's'],
  [5, 'mins', 'h', '5 min', 'hr'],
  [2, 'minute', 'day', '2 minute', 'day'],
  [45, 'minutes', 'h', '45 min', 'hr'],
  [1, 'h', 'min'],
  [1.5, 'hr', 's'],
  [3, 'hrs', 'min', '3 hr', 'min'],
  [1, 'hour', 'week'],
  [24, 'hours', 'day'],
  [1, 'day', 's'],
  [7, 'days', 'week'],
  [1, 'week', 'h'],
  [2, 'weeks', 'day', '2 week', 'day'],
  [1, 'year', 'day', '1 julianyear', 'day'],
  [2, 'years', 's', '2 julianyear', 's'],
  [50, 'Hz', 'kHz'],
  [2, 'MHz', 'Hz'],
  [1, 'hertz', '1/min', '1 Hz', '1/min'],
  [1, 'rad', 'deg'],
  [2, 'radian', 'degree'],
  [1, 'radians', 'arcmin', '1 radian', 'arcmin'],
  [90, 'deg', 'rad'],
  [45, 'degree', 'arcsec'],
  [180, 'degrees', 'rad', '180 degree', 'radian'],
  [30, 'arcmin', 'deg'],
  [1, 'arcminute', 'arcsec'],
  [90, 'arcminutes', 'degree', '90 arcmin', 'degree'],
  [3600, 'arcsec', 'deg'],
  [1, 'arcsecond', 'rad'],
  [60, 'arcseconds', 'arcmin', '60 arcsec', 'arcmin'],
  [1, 'A', 'mA'],
  [2, 'ampere', 'kA'],
  [3, 'amperes', 'uA', '3 ampere', 'uA'],
  [1, 'amp', 'A'],
  [4, 'amps', 'mA', '4 amp', 'mA'],
  [1, 'C', 'mA h'],
  [1, 'coulomb', 'A s'],
  [5, 'coulombs', 'uC', '5 coulomb', 'uC'],
  [1, 'V', 'mV'],
  [230, 'volt', 'kV'],
  [1, 'volts', 'W/A', '1 volt', 'W/A'],
  [1, 'kohm', 'ohm'],
  [4.7, 'kΩ', 'ohm', '4.7 kohm', 'ohm'],
  [1, 'ohms', 'V/A', '1 ohm', 'V/A'],
  [1, 'Mohm', 'kohm'],
  [100, 'nF', 'uF'],
  [1, 'farad', 'C/V'],
  [2, 'farads', 'pF', '2 farad', 'pF'],
  [1, 'mH', 'H'],
  [1, 'henry', 'Wb/A'],
  [1, 'S', '1/ohm'],
  [3, 'siemens', 'mS'],
  [1, 'Wb', 'V s'],
  [1, 'weber', 'T m^2'],
  [2, 'webers', 'mWb', '2 weber', 'mWb'],
  [1, 'T', 'Wb/m^2'],
  [1, 'tesla', 'mT'],
  [3, 'teslas', 'uT', '3 tesla', 'uT'],
  [1, 'K', 'mK'],
  [5, 'kelvin', 'K'],
  [1, 'mol', 'mmol'],
  [2, 'mole', 'kmol'],
  [3, 'moles', 'mol', '3 mole', 'mol'],
  [1, 'cd', 'mcd'],
  [2, 'candela', 'cd'],
  [1, 'N', 'kg m/s^2'],
  [1, 'kN', 'lbf'],
  [10, 'newton', 'N'],
  [1, 'lbf', 'N'],
  [1, 'J', 'eV'],
  [1, 'joule', 'Wh'],
  [3, 'joules', 'mJ', '3 joule', 'mJ'],
  [1, 'keV', 'J'],
  [1, 'electronvolt', 'J'],
  [2, 'electronvolts', 'meV', '2 electronvolt', 'meV'],
  [1, 'kWh', 'MJ'],
  [1, 'Wh', 'J'],
  [1, 'W', 'hp'],
  [60, 'watt', 'J/min'],
  [1, 'watts', 'mW', '1 watt', 'mW'],
  [1, 'hp', 'kW'],
  [1, 'Pa', 'N/m^2'],
  [1, 'kPa', 'psi'],
  [1, 'psi', 'Pa'],
  [1, 'atm', 'kPa'],
  [1, 'atm', 'torr'],
  [1, 'bar', 'atm'],
  [1, 'mbar', 'Pa'],
  [760, 'torr', 'atm'],
  [1, 'mmHg', 'Pa'],
  [1, 'mmHg', 'torr'],
  [1, 'km/h', 'm/s'],
  [60, 'mi/h', 'km/h'],
  [9.81, 'm/s^2', 'ft/s^2'],
  [1, 'g/cm^3', 'kg/m^3'],
  [1, 'kg m^2 s^-2', 'J'],
  [8.314, 'J/(mol K)', 'kJ/(kmol K)'],
  [1, 'N m', 'J'],
  [1, 'W h', 'kJ'],
  [1, 'L/min', 'm^3/s'],
  [1, 'ms^-1', 'Hz', '1 ms^-1', 'Hz'],
  [20, 'degC', 'degF', 'tempC(20)', 'tempF'],
  [68, 'degF', 'degC', 'tempF(68)', 'tempC'],
  [0, 'degC', 'K', 'tempC(0)', 'K'],
  [300, 'K', 'celsius', '300 K', 'tempC'],
  [-40, 'fahrenheit', 'celsius', 'tempF(-40)', 'tempC'],
  [100, '°C', 'degF', 'tempC(100)', 'tempF'],
  [37, '℃', 'K', 'tempC(37)', 'K'],
  [451, '℉', 'degC', 'tempF(451)', 'tempC'],
];

describe('conversions against GNU units', () => {
  it(`agrees on ${ORACLE.length} conversions`, () => {
    expect(ORACLE.length).toBeGreaterThanOrEqual(100);
    // GNU units reads h as Planck's constant and rad as the dose unit.
    const gnuName = (text: string) =>
      text
        .replace(/kΩ/g, 'kohm')
        .replace(/µ/g, 'u')
        .replace(/\bh\b/g, 'hr')
        .replace(/\brad\b/g, 'radian');
    const pairs = ORACLE.map(([v, from, to, gFrom, gTo]) => [gFrom ?? `${v} ${gnuName(from)}`, gTo ?? gnuName(to)]);
    let out: string;
    try {
      out = execFileSync('units', ['-t', '-d', '15'], {
        input: pairs.map((p) => p.join('\n')).join('\n') + '\n',
        encoding: 'utf8',
      });
    } catch (e) {
      throw new Error(`GNU units (Debian package "units") must be installed for this test: ${(e as Error).message}`);
    }
    const results = out.trim().split('\n').map(Number);
    expect(results.length).toBe(ORACLE.length);
    ORACLE.forEach(([v, from, target], i) => {
      const ours = convert(q(v, from), parseUnitText(target)).value;
      const theirs = results[i];
      const tol = Math.max(Math.abs(theirs) * 1e-12, 1e-12);
      if (Math.abs(ours - theirs) > Math.max(tol, Math.abs(theirs) * 1e-13)) {
        throw new Error(`${v} ${from} in ${target}: ours ${ours}, GNU units ${theirs}`);
      }
    });
  });
});
