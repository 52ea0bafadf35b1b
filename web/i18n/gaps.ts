// Where a language's catalogues fall short of the English base: keys it lacks,
// placeholders that differ, plural entries short of the forms its plural rules
// select, informal texts only one language has, and level words for keys no
// catalogue knows. The catalogue report prints these; the catalogue test fails
// on any of them.

import type { Catalogue, CatalogueText } from './catalogue';
import { LANGUAGES, type Language } from './languages';
import { levelKeys } from './level-keys';
import { LEVELS, type Level } from './levels';
import type { CatalogueTable } from './words';

/** What is wrong with one key in one language. */
export type GapKind =
  'missing' | 'stray' | 'placeholders' | 'pluralForms' | 'informalMissing' | 'informalStray' | 'levelStray';

/** One shortfall of one language's catalogues. */
export interface CatalogueGap {
  readonly language: Language;
  readonly key: string;
  readonly kind: GapKind;
  /** What was expected and what was found, for the reader of a failing test. */
  readonly detail: string;
}

/** The family of a dotted key: the part before its first dot. */
export function familyOf(key: string): string {
  return key.slice(0, key.indexOf('.'));
}

/** The placeholder names of a text (every form of a plural one), sorted, without repeats. */
export function placeholdersOf(text: CatalogueText): string[] {
  const forms = typeof text === 'string' ? [text] : Object.values(text);
  const names = new Set<string>();
  for (const form of forms) {
    const plain = (form ?? '').replaceAll('{{', '').replaceAll('}}', '');
    for (const m of plain.matchAll(/\{([A-Za-z][A-Za-z0-9_]*)\}/g)) names.add(m[1]);
  }
  return [...names].sort();
}

/** The plural forms a language's rules can select for some count, integers and fractions alike. */
export function pluralFormsOf(language: Language): string[] {
  return [...new Intl.PluralRules(language).resolvedOptions().pluralCategories];
}

function sameNames(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((n, i) => n === b[i]);
}

function pluralGap(language: Language, key: string, text: CatalogueText): CatalogueGap | null {
  if (typeof text === 'string') return null;
  const lacking = pluralFormsOf(language).filter((form) => !(form in text));
  return lacking.length === 0
    ? null
    : { language, key, kind: 'pluralForms', detail: `lacks the form(s) ${lacking.join(', ')}` };
}

function placeholderGap(language: Language, key: string, english: CatalogueText, text: CatalogueText) {
  const want = placeholdersOf(english);
  const got = placeholdersOf(text);
  return sameNames(want, got)
    ? null
    : {
        language,
        key,
        kind: 'placeholders' as const,
        detail: `{${want.join('}, {')}} in English, {${got.join('}, {')}} here`,
      };
}

/** Every gap of one language's base and informal catalogues and level words against English. */
export function catalogueGaps(table: CatalogueTable, language: Language): CatalogueGap[] {
  const english = table.catalogues.en.base;
  const { base, informal } = table.catalogues[language];
  const gaps: (CatalogueGap | null)[] = [];
  for (const [key, text] of Object.entries(english)) {
    if (language === 'en') gaps.push(pluralGap(language, key, text));
    else if (!Object.hasOwn(base, key))
      gaps.push({ language, key, kind: 'missing', detail: 'no text for an English key' });
    else gaps.push(placeholderGap(language, key, text, base[key]), pluralGap(language, key, base[key]));
  }
  for (const key of Object.keys(base)) {
    if (!Object.hasOwn(english, key))
      gaps.push({ language, key, kind: 'stray', detail: 'no English text has this key' });
  }
  gaps.push(...informalGaps(english, informal, language));
  // English speaks to everyone alike; the other languages share one set of informal keys.
  for (const other of language === 'en' ? [] : LANGUAGES) {
    if (other === language || other === 'en') continue;
    for (const key of Object.keys(table.catalogues[other].informal)) {
      if (!Object.hasOwn(informal, key))
        gaps.push({ language, key, kind: 'informalMissing', detail: `informal in ${other} but not here` });
    }
  }
  for (const level of LEVELS) {
    const own = table.levelWords[level][language];
    if (own) gaps.push(...levelWordsGaps(english, own, language, level));
  }
  return gaps.filter((g): g is CatalogueGap => g !== null);
}

/** Gaps of informal texts: each stands in for an English key, with the same placeholders. */
function informalGaps(english: Catalogue, informal: Catalogue, language: Language): (CatalogueGap | null)[] {
  return Object.entries(informal).flatMap(([key, text]) => {
    if (!Object.hasOwn(english, key))
      return [{ language, key, kind: 'informalStray' as const, detail: 'no English key (informal)' }];
    const gap = placeholderGap(language, key, english[key], text);
    return [gap && { ...gap, detail: `${gap.detail} (informal)` }, pluralGap(language, key, text)];
  });
}

/**
 * Gaps of a level's own words: each key is one the level rewrites for this
 * language, with the English base text's placeholders once that text exists
 * (some rewrite keys of screens still to be built).
 */
function levelWordsGaps(english: Catalogue, own: Catalogue, language: Language, level: Level): (CatalogueGap | null)[] {
  const rewrites = new Set(levelKeys(level, language));
  return Object.entries(own).flatMap(([key, text]) => {
    if (!rewrites.has(key))
      return [{ language, key, kind: 'levelStray' as const, detail: `not a key the ${level} level rewrites` }];
    if (!Object.hasOwn(english, key)) return [pluralGap(language, key, text)];
    const gap = placeholderGap(language, key, english[key], text);
    return [gap && { ...gap, detail: `${gap.detail} (${level})` }, pluralGap(language, key, text)];
  });
}
