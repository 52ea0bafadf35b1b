// The catalogue check: the gap finder on a small fixture table, the program's
// own catalogues in every language, and the Ukrainian plural forms at the
// counts where the rules change.

import { describe, expect, it } from 'vitest';
import { CATALOGUE_TABLE, wordsFor } from './catalogues';
import { catalogueGaps, placeholdersOf } from './gaps';
import { LANGUAGES, type Language } from './languages';
import type { CatalogueTable } from './words';

const fixture: CatalogueTable = {
  catalogues: {
    en: {
      base: {
        'demo.plain': 'Plain',
        'demo.named': 'Hello {name}, {{literal}}',
        'demo.count': { one: '{n} item', other: '{n} items' },
        'demo.short': { other: '{n} things' },
        'predict.commit': 'Commit prediction',
      },
      informal: {},
    },
    uk: {
      base: {
        'demo.plain': 'Просто',
        'demo.named': 'Вітаю, {nmae}',
        'demo.count': { one: '{n} елемент', few: '{n} елементи', other: '{n} елемента' },
        'demo.short': '{n} речей',
        'demo.gone': 'Забутий',
        'predict.commit': 'Зафіксувати прогноз',
      },
      informal: { 'demo.plain': 'Просто', 'demo.nowhere': 'Ніде' },
    },
    ru: {
      base: { 'demo.plain': 'Просто' },
      informal: { 'demo.named': 'Привет, {name}' },
    },
  },
  levelWords: {
    young: {},
    child: { uk: { 'demo.plain': 'Дуже просто' } },
    teen: { uk: { 'predict.commit': 'Є!' } },
    adult: {},
  },
};

describe('the gap finder', () => {
  const found = (language: Language) =>
    catalogueGaps(fixture, language)
      .map((g) => `${g.kind} ${g.key}`)
      .sort();

  it('finds each kind of gap in a language', () => {
    expect(found('uk')).toEqual([
      'informalMissing demo.named',
      'informalStray demo.nowhere',
      'levelStray demo.plain',
      'placeholders demo.named',
      'pluralForms demo.count',
      'stray demo.gone',
    ]);
  });

  it('names the missing keys, and an English plural entry short of its forms', () => {
    expect(found('ru')).toEqual([
      'informalMissing demo.nowhere',
      'informalMissing demo.plain',
      'missing demo.count',
      'missing demo.named',
      'missing demo.short',
      'missing predict.commit',
    ]);
    expect(found('en')).toEqual(['pluralForms demo.short']);
  });

  it('reads placeholders through every plural form and past literal braces', () => {
    expect(placeholdersOf('{{x}} is {x}, {a_1} and } {1x}')).toEqual(['a_1', 'x']);
    expect(placeholdersOf({ one: 'один', few: '{n} з {of}', other: '{n}' })).toEqual(['n', 'of']);
  });
});

describe('the program catalogues', () => {
  // A key added in one language only, or with other placeholders, fails here.
  it.each(LANGUAGES)('%s has every English key with its placeholders and plural forms', (language) => {
    expect(catalogueGaps(CATALOGUE_TABLE, language)).toEqual([]);
  });
});

describe('Ukrainian plural forms', () => {
  const uk = wordsFor('uk');
  const counts = [0, 1, 2, 4, 5, 11, 12, 14, 21, 22, 25, 101, 1.5];

  it('chooses the form by the count, fractions included', () => {
    expect(counts.map((n) => uk.t('days.in', { n }))).toEqual([
      'через 0 днів',
      'через 1 день',
      'через 2 дні',
      'через 4 дні',
      'через 5 днів',
      'через 11 днів',
      'через 12 днів',
      'через 14 днів',
      'через 21 день',
      'через 22 дні',
      'через 25 днів',
      'через 101 день',
      'через 1,5 дня',
    ]);
  });

  it('fills a long text with two placeholders in every form', () => {
    const text = (passed: number, n: number) => uk.t('library.checkpointsPassed', { passed, n });
    expect([text(1, 1), text(2, 3), text(3, 5), text(20, 21), text(7, 14)]).toEqual([
      'пройдено 1 з 1 контрольної точки',
      'пройдено 2 з 3 контрольних точок',
      'пройдено 3 з 5 контрольних точок',
      'пройдено 20 з 21 контрольної точки',
      'пройдено 7 з 14 контрольних точок',
    ]);
  });
});
