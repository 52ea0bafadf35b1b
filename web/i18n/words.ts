// The words object: every learner-facing text for one language, audience level
// and decimal mark, looked up through the level's own words, the informal
// catalogue and the base catalogue.

import { PLURAL_PARAMETER, type Catalogue, type CatalogueText, type WordParams } from './catalogue';
import { formatValue, plainNumber, toDecimalComma } from './format';
import { isDecimalComma, languageOf, type Language } from './languages';
import { DEFAULT_LEVEL, LEVEL_RECORDS, type Level, type Presentation } from './levels';

/** One language's catalogues: the base (polite) one and the informal overrides. */
export interface LanguageCatalogues {
  readonly base: Catalogue;
  readonly informal: Catalogue;
}

/** Everything a words object reads: per language its catalogues, per level its own words. */
export interface CatalogueTable {
  readonly catalogues: Readonly<Record<Language, LanguageCatalogues>>;
  readonly levelWords: Readonly<Record<Level, Readonly<Partial<Record<Language, Catalogue>>>>>;
}

/** How a list is joined before its last item. */
export type ListKind = 'and' | 'or';

/** The texts of one language, level and decimal mark. */
export interface Words {
  readonly language: Language;
  readonly level: Level;
  readonly presentation: Presentation;
  readonly decimalComma: boolean;
  /** The text of a key with its parameters filled in. */
  t(key: string, params?: WordParams): string;
  /** A number (or a numeric text) in this object's decimal form. */
  number(value: number | string): string;
  /** A numeric TeX text in this object's decimal form. */
  tex(text: string): string;
  /** Items joined as a list, the last one after "and" or "or". */
  list(items: readonly string[], kind?: ListKind): string;
}

/** The cache key of a words object: base language, level and decimal mark. */
export function wordsKey(language: Language, level: Level, decimalComma: boolean): string {
  return `${language}|${level}|${decimalComma ? ',' : '.'}`;
}

/** Finds the catalogue value of a key for a language and level, or undefined. */
function lookup(table: CatalogueTable, language: Language, level: Level, key: string): CatalogueText | undefined {
  for (let at: Level | null = level; at; at = LEVEL_RECORDS[at].from) {
    const own = table.levelWords[at][language];
    if (own && Object.hasOwn(own, key)) return own[key];
  }
  const { base, informal } = table.catalogues[language];
  if (LEVEL_RECORDS[level].address === 'informal' && Object.hasOwn(informal, key)) return informal[key];
  if (Object.hasOwn(base, key)) return base[key];
  // A language whose catalogue lacks a key shows the English text rather than
  // a bare key; only a key no catalogue knows is shown as itself.
  const english = table.catalogues.en.base;
  return language !== 'en' && Object.hasOwn(english, key) ? english[key] : undefined;
}

/** The parameter whose number chooses a key's plural form. */
function pluralParameter(key: string): string {
  return Object.hasOwn(PLURAL_PARAMETER, key) ? PLURAL_PARAMETER[key] : 'n';
}

function makeWords(table: CatalogueTable, language: Language, level: Level, decimalComma: boolean): Words {
  const found = new Map<string, CatalogueText | undefined>();
  const writeNumber = (x: number): string => (decimalComma ? toDecimalComma(plainNumber(x)) : plainNumber(x));
  const words: Words = {
    language,
    level,
    presentation: LEVEL_RECORDS[level].presentation,
    decimalComma,
    t(key, params) {
      let value = found.get(key);
      if (value === undefined && !found.has(key)) {
        value = lookup(table, language, level, key);
        found.set(key, value);
      }
      return value === undefined ? key : formatValue(language, value, params, writeNumber, pluralParameter(key));
    },
    number(value) {
      if (typeof value === 'number') return writeNumber(value);
      return decimalComma ? toDecimalComma(value) : value;
    },
    tex(text) {
      return decimalComma ? toDecimalComma(text, true) : text;
    },
    list(items, kind = 'and') {
      if (items.length < 2) return items.join('');
      return items.slice(0, -1).join(', ') + words.t(`list.${kind}`) + items[items.length - 1];
    },
  };
  return Object.freeze(words);
}

/** A words factory over a catalogue table, with its own page-long cache. */
export type WordsFactory = ((language?: string | null, level?: Level | null) => Words) & {
  readonly cache: ReadonlyMap<string, Words>;
};

/** Makes a words factory whose objects are cached by base language, level and decimal mark. */
export function createWordsFactory(table: CatalogueTable): WordsFactory {
  const cache = new Map<string, Words>();
  const factory = (tag?: string | null, level?: Level | null): Words => {
    const language = languageOf(tag);
    const at = level ?? DEFAULT_LEVEL;
    const comma = isDecimalComma(tag);
    const key = wordsKey(language, at, comma);
    let words = cache.get(key);
    if (!words) {
      words = makeWords(table, language, at, comma);
      cache.set(key, words);
    }
    return words;
  };
  return Object.assign(factory, { cache });
}

/** The edition label of a book's edition number: none up to 1 or when not whole. */
export function editionLabel(words: Words, edition: number | null | undefined): string | undefined {
  if (edition == null || !Number.isInteger(edition) || edition <= 1) return undefined;
  return edition <= 10 ? words.t(`edition.${edition}`) : words.t('edition.n', { n: edition });
}

/** The series label of a book: its number within the named series. */
export function seriesLabel(words: Words, series: { readonly title: string; readonly number: number }): string {
  return words.t('series.bookOf', { n: series.number, series: series.title });
}
