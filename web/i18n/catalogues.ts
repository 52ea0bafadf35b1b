// The program's catalogue table and the page-wide words built over it.

import { en } from './en';
import * as enLevel from './en/level-words';
import * as ruLevel from './ru/level-words';
import { ru, ruInformal } from './ru';
import { uk, ukInformal } from './uk';
import * as ukLevel from './uk/level-words';
import { createWordsFactory, type CatalogueTable, type Words } from './words';

/** Every language's catalogues and every level's own words. */
export const CATALOGUE_TABLE: CatalogueTable = Object.freeze({
  catalogues: {
    en: { base: en, informal: {} },
    uk: { base: uk, informal: ukInformal },
    ru: { base: ru, informal: ruInformal },
  },
  levelWords: {
    young: { en: enLevel.young },
    child: { en: enLevel.child, uk: ukLevel.child, ru: ruLevel.child },
    teen: { en: enLevel.teen, uk: ukLevel.teen, ru: ruLevel.teen },
    adult: {},
  },
});

/** The page's words factory: one cached words object per language, level and mark. */
export const wordsFor = createWordsFactory(CATALOGUE_TABLE);

/** English words for adults with a decimal point: the words in force when none are given. */
export const DEFAULT_WORDS: Words = wordsFor('en', 'adult');

/** Whether a key has an English text, as a key received from elsewhere must before it is shown. */
export function isCatalogueKey(key: string): boolean {
  return Object.hasOwn(en, key);
}
