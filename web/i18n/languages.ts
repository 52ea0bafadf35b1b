// The learner's languages and how a language tag is read: its base language,
// whether the reader supports it, and whether it writes a decimal comma.

/** The supported languages, in the order the settings list them. */
export const LANGUAGES = ['en', 'uk', 'ru'] as const;

/** A supported language. */
export type Language = (typeof LANGUAGES)[number];

/** Base languages whose numbers use a decimal comma. */
const DECIMAL_COMMA = new Set(['uk', 'ru', 'be', 'kk', 'pl', 'cs', 'sk', 'bg', 'de', 'fr', 'it', 'pt', 'nl', 'tr']);

/** Swiss German keeps the decimal point although German writes a comma. */
const SWISS_GERMAN = /^de[-_]ch$/i;

/** The base language of a tag: trimmed, lower-cased, cut at the first "-" or "_". */
export function baseLanguage(tag: string): string {
  return tag.trim().toLowerCase().split(/[-_]/, 1)[0];
}

/** Whether a tag's base language is one the reader has catalogues for. */
export function isSupportedLanguage(tag: string | null | undefined): boolean {
  return tag != null && (LANGUAGES as readonly string[]).includes(baseLanguage(tag));
}

/** The supported language of a tag, `en` when the tag is absent or unsupported. */
export function languageOf(tag: string | null | undefined): Language {
  return tag != null && isSupportedLanguage(tag) ? (baseLanguage(tag) as Language) : 'en';
}

/** The base of the first supported tag of a list (the browser's preferences), else `en`. */
export function firstSupportedLanguage(tags: readonly string[] | null | undefined): Language {
  const found = (tags ?? []).find(isSupportedLanguage);
  return found === undefined ? 'en' : languageOf(found);
}

/** Whether numbers written for this tag use a decimal comma; an absent tag keeps the point. */
export function isDecimalComma(tag: string | null | undefined): boolean {
  if (tag == null || SWISS_GERMAN.test(tag.trim())) return false;
  return DECIMAL_COMMA.has(baseLanguage(tag));
}
