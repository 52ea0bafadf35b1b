// Words objects over small fixture catalogues: lookup order, plural forms,
// placeholders, decimal commas, lists, labels and the cache.

import { describe, expect, it } from 'vitest';
import type { Catalogue } from './catalogue';
import { CATALOGUE_TABLE, DEFAULT_WORDS, wordsFor } from './catalogues';
import { isDecimalComma, firstSupportedLanguage, baseLanguage, isSupportedLanguage } from './languages';
import { stepLevel, isLevel, isLevelStep, LEVEL_RECORDS } from './levels';
import { createWordsFactory, editionLabel, seriesLabel, type CatalogueTable } from './words';

const enBase: Catalogue = {
  'list.and': ' and ',
  'list.or': ' or ',
  'edition.2': 'Second edition',
  'edition.3': 'Third edition',
  'edition.n': 'Edition {n}',
  'series.bookOf': 'Book {n} of {series}',
  'lines.count': { one: '{n} line', other: '{n} lines' },
  'demo.braces': '{{x}} is {x}, {missing} and } {1x}',
  'demo.reason': 'It failed: {reason}.',
  'demo.number': 'Value {v}',
  'demo.where': 'base',
  'demo.informal': 'base',
  'demo.childOnly': 'base',
  'demo.youngOnly': 'base',
};
const ruBase: Catalogue = {
  'list.and': ' и ',
  'lines.count': { one: '{n} строка', few: '{n} строки', many: '{n} строк', other: '{n} строки' },
  'demo.where': 'ru base',
  'demo.informal': 'ru base',
  'demo.childOnly': 'ru base',
};
const fixture: CatalogueTable = {
  catalogues: {
    en: { base: enBase, informal: {} },
    uk: {
      base: { 'demo.where': 'uk base', 'demo.informal': 'uk base', 'demo.childOnly': 'uk base' },
      informal: { 'demo.where': 'uk informal', 'demo.informal': 'uk informal' },
    },
    ru: { base: ruBase, informal: { 'demo.informal': 'ru informal' } },
  },
  levelWords: {
    young: { en: { 'demo.youngOnly': 'young' } },
    child: { en: { 'demo.childOnly': 'child', 'demo.youngOnly': 'child' }, uk: { 'demo.where': 'uk child' } },
    teen: { en: { 'demo.where': 'teen' } },
    adult: {},
  },
};

describe('words', () => {
  const words = createWordsFactory(fixture);

  it.each([
    ['ru', 21, '21 строка'],
    ['ru', 5, '5 строк'],
    ['ru', 2.5, '2,5 строки'],
    ['ru', undefined, '{n} строк'],
    ['en', undefined, '{n} lines'],
    ['en', 1, '1 line'],
    ['en', '3', '3 lines'],
  ] as const)('plural forms: %s with n = %s', (lang, n, text) => {
    expect(words(lang).t('lines.count', n === undefined ? {} : { n })).toBe(text);
  });

  it.each([
    ['braces and missing placeholders stay', 'demo.braces', { x: 'y' }, '{x} is y, {missing} and } {1x}'],
    [
      'one full stop after a text that ends a sentence',
      'demo.reason',
      { reason: 'it was empty.' },
      'It failed: it was empty.',
    ],
    ['a question mark also ends it', 'demo.reason', { reason: 'why?' }, 'It failed: why?'],
    ['otherwise the stop stays', 'demo.reason', { reason: 'empty' }, 'It failed: empty.'],
    ['numbers without grouping', 'demo.number', { v: 1234.5 }, 'Value 1234.5'],
    ['numbers to 12 significant digits', 'demo.number', { v: 0.1 + 0.2 }, 'Value 0.3'],
    ['a key no catalogue knows is shown as itself', 'no.such', {}, 'no.such'],
  ] as const)('%s', (_, key, params, text) => {
    expect(words('en').t(key, params)).toBe(text);
  });

  it.each([
    ['de-CH', false],
    ['de_ch', false],
    ['de-AT', true],
    ['fr', true],
    ['pt-BR', true],
    ['en-US', false],
    [undefined, false],
    ['de', true],
    ['  RU ', true],
  ] as const)('decimal mark of %s', (tag, comma) => {
    expect(isDecimalComma(tag)).toBe(comma);
    expect(words(tag).decimalComma).toBe(comma);
  });

  it('writes numbers and numeric texts in the decimal form', () => {
    const fr = words('fr');
    expect(fr.number(1234.5)).toBe('1234,5');
    expect(fr.number('(1.5, 2)')).toBe('(1,5; 2)');
    expect(fr.number('1.5, 2')).toBe('1,5, 2');
    expect(fr.number('[1.5, (2.25, 3)]')).toBe('[1,5; (2,25; 3)]');
    expect(fr.tex('\\left(1.5, 2\\right)')).toBe('\\left(1{,}5; 2\\right)');
    expect(fr.tex('1{,}5')).toBe('1{,}5');
    expect(fr.t('demo.number', { v: 2.5 })).toBe('Value 2,5');
    expect(words('en').number('(1.5, 2)')).toBe('(1.5, 2)');
    expect(words('en').number(-0)).toBe('0');
  });

  it('French at teen: English texts with the teen wording and a decimal comma', () => {
    const w = words('fr-FR', 'teen');
    expect([w.language, w.level, w.decimalComma, w.t('demo.where')]).toEqual(['en', 'teen', true, 'teen']);
  });

  it.each([
    ['uk', 'child', 'demo.where', 'uk child'],
    ['uk', 'child', 'demo.informal', 'uk informal'],
    ['uk', 'child', 'demo.childOnly', 'uk base'],
    ['uk', 'adult', 'demo.where', 'uk base'],
    ['ru', 'teen', 'demo.informal', 'ru informal'],
    ['ru', 'adult', 'demo.informal', 'ru base'],
    ['en', 'child', 'demo.childOnly', 'child'],
    ['en', 'young', 'demo.childOnly', 'child'],
    ['en', 'young', 'demo.youngOnly', 'young'],
    ['ru', 'adult', 'series.bookOf', 'Book {n} of {series}'],
  ] as const)('lookup: %s at %s finds %s in %s', (lang, level, key, text) => {
    expect(words(lang, level).t(key)).toBe(text);
  });

  it.each([
    [[], 'and', ''],
    [['a'], 'and', 'a'],
    [['a', 'b'], 'or', 'a or b'],
    [['a', 'b', 'c'], 'and', 'a, b and c'],
    [['a', 'b', 'c'], 'or', 'a, b or c'],
  ] as const)('list of %j with %s', (items, kind, text) => {
    expect(words('en').list(items, kind)).toBe(text);
  });

  it('joins lists with the language own word', () => {
    expect(words('ru').list(['a', 'b'])).toBe('a и b');
  });

  it.each([
    [undefined, undefined],
    [1, undefined],
    [2.5, undefined],
    [0, undefined],
    [2, 'Second edition'],
    [3, 'Third edition'],
    [11, 'Edition 11'],
  ] as const)('edition label of %s', (n, label) => {
    expect(editionLabel(words('en'), n)).toBe(label);
  });

  it('writes the series label', () => {
    expect(seriesLabel(words('en'), { number: 2, title: 'Motion' })).toBe('Book 2 of Motion');
  });

  it('caches words by base language, level and decimal mark', () => {
    const own = createWordsFactory(fixture);
    expect(own('fr', 'teen')).toBe(own('it-IT', 'teen'));
    expect(own('fr', 'teen')).not.toBe(own('en', 'teen'));
    expect(own('en-GB')).toBe(own(undefined, 'adult'));
    expect([...own.cache.keys()]).toEqual(['en|teen|,', 'en|teen|.', 'en|adult|.']);
    expect(own('uk-UA', 'child')).toBe(own('uk', 'child'));
    expect(own.cache.has('uk|child|,')).toBe(true);
  });
});

describe('languages and levels', () => {
  it('reads language tags', () => {
    expect(baseLanguage(' uk_UA ')).toBe('uk');
    expect(isSupportedLanguage('RU-ru')).toBe(true);
    expect(isSupportedLanguage('de')).toBe(false);
    expect(firstSupportedLanguage(['de-DE', 'ru-RU', 'en'])).toBe('ru');
    expect(firstSupportedLanguage(['de'])).toBe('en');
    expect(firstSupportedLanguage([])).toBe('en');
  });

  it.each([
    ['teen', 1, 'adult'],
    ['adult', 1, 'adult'],
    ['young', -1, 'young'],
    ['child', -1, 'young'],
    ['teen', 0, 'teen'],
    ['young', 5, 'adult'],
  ] as const)('stepping %s by %d gives %s', (level, step, to) => {
    expect(stepLevel(level, step)).toBe(to);
  });

  it('checks levels and steps', () => {
    expect(['young', 'adult', 'Adult', 'old', 3].map(isLevel)).toEqual([true, true, false, false, false]);
    expect([-1, 0, 1, 2, 0.5].map(isLevelStep)).toEqual([true, true, true, false, false]);
  });

  it('gives each level its presentation', () => {
    expect(wordsFor('en', 'young').presentation).toBe(LEVEL_RECORDS.young.presentation);
    expect(LEVEL_RECORDS.young.presentation.targetSize).toBe(52);
    expect(DEFAULT_WORDS).toBe(wordsFor());
    expect(DEFAULT_WORDS.presentation.fractionForm).toBe('improper');
  });

  it('the program catalogue names every language in itself, and its level words follow the levels', () => {
    for (const lang of ['en', 'uk', 'ru'] as const) expect(wordsFor(lang).t('language.uk')).toBe('Українська');
    expect(wordsFor('en', 'young').t('predict.commit')).toBe("That's my guess");
    expect(wordsFor('en', 'teen').t('predict.commit')).toBe('Lock it in');
    expect(wordsFor('en', 'young').t('explore.locked')).toBe('Guess first. Then try it.');
  });
});

describe('level words of the program catalogue', () => {
  it('keep every placeholder of the text they replace', () => {
    const placeholders = (t: string): string[] =>
      [...t.matchAll(/\{([A-Za-z][A-Za-z0-9_]*)\}/g)].map((m) => m[1]).sort();
    const base = CATALOGUE_TABLE.catalogues.en.base;
    for (const level of ['young', 'child', 'teen'] as const) {
      for (const [key, text] of Object.entries(CATALOGUE_TABLE.levelWords[level].en ?? {})) {
        const own = base[key];
        if (own === undefined || typeof own !== 'string' || typeof text !== 'string') continue;
        expect(placeholders(text), `${level} ${key}`).toEqual(placeholders(own));
      }
    }
    expect(wordsFor('en', 'young').t('input.missingOperator', { a: '2', b: 'x' })).toBe(
      'Put a sign between "2" and "x".',
    );
    expect(wordsFor('en', 'teen').t('input.missingOperator', { a: '2', b: 'x' })).toBe(
      'Missing operator between "2" and "x".',
    );
  });
});
