// Unit options, tolerances and the rendering of learner messages.

import { describe, expect, it } from 'vitest';
import { createWordsFactory, wordsFor, type CatalogueTable } from '../../i18n';
import { dimensionsEqual, lm, parseUnitText } from '../expr';
import { isEnglish, isKnownMessage, lowerFirst, renderMessage, sentence, upperFirst, wordsOf } from './messages';
import { OptionProblem } from './option-problem';
import {
  allowedError,
  digitsFor,
  readTolerance,
  sizeInUnit,
  toleranceAmount,
  withinTolerance,
  zeroTrap,
} from './tolerance';
import { describeRequirement, describeUnit, kindOfDimension, QUANTITY_KINDS, readUnitOption } from './unit-option';

const en = wordsFor('en');
const u = parseUnitText;

function problem(f: () => unknown): OptionProblem {
  try {
    f();
  } catch (e) {
    if (e instanceof OptionProblem) return e;
    throw e;
  }
  throw new Error('expected an OptionProblem');
}

describe('unit options', () => {
  it('reads kinds of quantity and units', () => {
    const speed = readUnitOption(' speed ');
    expect([speed.name, speed.unit, speed.example]).toEqual(['speed', undefined, 'm/s']);
    expect(dimensionsEqual(speed.dimension, u('m s^-1').dimension)).toBe(true);
    const kpa = readUnitOption('kPa');
    expect([kpa.unit?.toString(), kpa.name, kpa.example]).toEqual(['kPa', undefined, 'kPa']);
    expect(readUnitOption('rad').unit?.toString()).toBe('rad');
  });

  it.each([
    ['m/m', '"m/m" has no dimension', 'remove units for a plain number'],
    [
      'kmeter',
      '"kmeter" is not a unit or a dimension name (',
      'write a unit such as kPa or m/s^2, or one of: length, mass, time, ',
    ],
  ])('refuses %s', (text, message, fix) => {
    const e = problem(() => readUnitOption(text));
    expect([e.name, e.message.startsWith(message), e.fix.startsWith(fix)]).toEqual(['OptionProblem', true, true]);
  });

  it('lists the 28 kinds in order and finds the first kind of a dimension', () => {
    expect(QUANTITY_KINDS.map((k) => k.name)).toEqual([
      'length',
      'mass',
      'time',
      'current',
      'temperature',
      'amount of substance',
      'amount',
      'luminous intensity',
      'angle',
      'area',
      'volume',
      'speed',
      'velocity',
      'acceleration',
      'frequency',
      'force',
      'energy',
      'power',
      'pressure',
      'momentum',
      'density',
      'charge',
      'voltage',
      'resistance',
      'capacitance',
      'magnetic field',
      'concentration',
      'molar mass',
    ]);
    for (const kind of QUANTITY_KINDS) expect(en.t(kind.key)).toBe(kind.name);
    expect(kindOfDimension(u('km/h').dimension)?.name).toBe('speed');
    expect(kindOfDimension(u('mmol').dimension)?.name).toBe('amount of substance');
    expect(kindOfDimension(u('m^4').dimension)).toBeUndefined();
  });

  it.each([
    [() => describeUnit(u('kPa'), en), 'a pressure (kPa)'],
    [() => describeUnit(u('J'), en), 'an energy (J)'],
    [() => describeUnit(u('m^4'), en), 'in m^4'],
    [() => describeRequirement(readUnitOption('acceleration'), en), 'an acceleration'],
    [() => describeRequirement(readUnitOption('N'), en), 'a force (N)'],
    [() => describeRequirement({}, en), 'a quantity'],
  ])('describes %#', (describe, text) => {
    expect(describe()).toBe(text);
  });
});

describe('tolerances', () => {
  it.each([
    ['', {}, { kind: 'relative', fraction: 0.001 }],
    ['1%', {}, { kind: 'relative', fraction: 0.01 }],
    ['0.5 %', {}, { kind: 'relative', fraction: 0.005 }],
    ['0.01', {}, { kind: 'absolute', amount: 0.01 }],
    ['2 kPa', { unit: u('Pa') }, { kind: 'absolute', amount: 2000 }],
    ['1 degC', { unit: u('K') }, { kind: 'absolute', amount: 1 }],
    ['2', { unit: u('m'), bareAllowed: true }, { kind: 'absolute', amount: 2 }],
    ['1/4', {}, { kind: 'absolute', amount: 0.25 }],
  ])('reads %j', (text, options, tolerance) => {
    expect(readTolerance(text, options)).toEqual(tolerance);
  });

  it.each([
    [
      '2 kPa',
      {},
      'tolerance "2 kPa" has a unit, but this answer is a plain number',
      'remove the unit from the tolerance',
    ],
    [
      '2',
      { unit: u('m') },
      'tolerance "2" has no unit, but this answer has units',
      'give the tolerance a unit, such as "2 m", or make it relative, such as "0.5%"',
    ],
    ['-1', {}, 'tolerance "-1" must be a number >= 0', 'write e.g. "0.01" or "0.5%"'],
    ['-1%', {}, 'tolerance "-1%" must be a number >= 0', 'write e.g. "0.01" or "0.5%"'],
    ['1 m', { unit: u('s') }, 'tolerance "1 m" is not in the same kind of unit as the answer (s)', 'write it in s'],
    ['abc', {}, 'cannot read tolerance "abc": unknown name "abc"', 'write e.g. "0.01", "0.5%" or "0.5 kPa"'],
    ['1 m %', {}, 'tolerance "1 m %" must be a plain number before %', 'write e.g. "0.5%"'],
    ['(1, 2)', {}, 'tolerance "(1, 2)" is not a number', 'write e.g. "0.01", "0.5%" or "0.5 kPa"'],
    ['1/0', {}, 'tolerance "1/0" must be a number >= 0', 'write e.g. "0.01" or "0.5%"'],
  ])('refuses %j %j', (text, options, message, fix) => {
    const e = problem(() => readTolerance(text, options));
    expect([e.message, e.fix]).toEqual([message, fix]);
  });

  it('computes allowed errors with the 1e-9 floor and temperature scales', () => {
    const rel = readTolerance('');
    expect(allowedError(rel, 2000)).toBeCloseTo(2, 12);
    expect(allowedError(rel, 0)).toBe(1e-9);
    expect(allowedError(rel, 20, u('degC'))).toBeCloseTo(0.29315, 12);
    expect(sizeInUnit(-40, u('degF'))).toBeCloseTo(419.67, 9);
    expect(allowedError({ kind: 'absolute', amount: 3 }, 1e6)).toBe(3);
    expect(withinTolerance(rel, 2001.9, 2000)).toBe(true);
    expect(withinTolerance(rel, 2002.1, 2000)).toBe(false);
    expect(zeroTrap(rel, 1e-12)).toBe(true);
    expect(zeroTrap(rel, 0)).toBe(false);
    expect(zeroTrap({ kind: 'absolute', amount: 1 }, 1e-12)).toBe(false);
  });

  it('gives the distance for positions', () => {
    expect(toleranceAmount('', 10)).toBeCloseTo(0.2, 12);
    expect(toleranceAmount('5%', 10)).toBeCloseTo(0.5, 12);
    expect(toleranceAmount('0.3', 10)).toBe(0.3);
  });

  it.each([
    [0.001, 4],
    [0.01, 3],
    [0.05, 2],
    [0.5, 1],
    [1e-20, 15],
    [5, 1],
  ])('digitsFor(%s) is %d', (fraction, digits) => {
    expect(digitsFor(fraction)).toBe(digits);
  });
});

describe('learner messages', () => {
  it('renders nested messages in the words language', () => {
    const m = lm('input.expected', {
      token: ')',
      context: lm('input.context.parenthesis'),
      found: lm('input.found.end'),
    });
    expect(renderMessage(en, m)).toBe('Expected ")" to close the parenthesis, found the end.');
    expect(isKnownMessage(m)).toBe(true);
    expect(isKnownMessage(lm('input.expected', { context: lm('no.such.key') }))).toBe(false);
  });

  it('joins a message and its fix for working lines', () => {
    const m = lm('working.reason.exprFix', { message: lm('input.emptyParens'), fix: lm('input.fix.unitPower') });
    expect(renderMessage(en, m)).toBe('Empty parentheses: write e.g. m^2 or s^-1.');
  });

  it('renders through the words given, with their decimal mark', () => {
    const table: CatalogueTable = {
      catalogues: {
        en: { base: { 'a.b': 'Value {v} of {w}' }, informal: {} },
        uk: { base: {}, informal: {} },
        ru: { base: { 'a.b': 'Значение {v} из {w}', 'a.c': 'пяти' }, informal: {} },
      },
      levelWords: { young: {}, child: {}, teen: {}, adult: {} },
    };
    expect(renderMessage(createWordsFactory(table)('ru'), lm('a.b', { v: 2.5, w: lm('a.c') }))).toBe(
      'Значение 2,5 из пяти',
    );
  });

  it.each([
    ['Write e.g. m^2', 'write e.g. m^2'],
    ['NaN', 'NaN'],
    ['A', 'A'],
    ['already', 'already'],
    ['Ünter', 'ünter'],
    ['1st', '1st'],
    ['', ''],
  ])('lowerFirst(%j)', (text, lowered) => {
    expect(lowerFirst(text)).toBe(lowered);
  });

  it('writes sentences', () => {
    expect([sentence('  hello '), sentence('done!'), sentence(''), upperFirst('émile'), upperFirst('')]).toEqual([
      'Hello.',
      'Done!',
      '',
      'Émile',
      '',
    ]);
    expect(isEnglish(en)).toBe(true);
    expect(isEnglish(wordsFor('ru'))).toBe(false);
    expect(wordsOf(undefined)).toBe(en);
    expect(wordsOf({ words: wordsFor('ru') }).language).toBe('ru');
  });
});
