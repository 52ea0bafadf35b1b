// Which language and level the reader speaks in: its own screens follow the
// settings or the browser, a book's insides follow the book stepped by the
// learner's choice.
import { wordsFor } from '../i18n/catalogues';
import { firstSupportedLanguage, type Language } from '../i18n/languages';
import { DEFAULT_LEVEL, isLevel, type Level, stepLevel } from '../i18n/levels';
import type { Words } from '../i18n/words';
import type { ReaderSettings } from './settings-store';

/** The part of the browser's navigator the language choice reads. */
export type LanguageSource = Pick<Navigator, 'language'> & { languages?: readonly string[] };

/** The browser's preferred languages: its list, else its one language, else none. */
export function preferredLanguages(nav: LanguageSource | undefined = globalThis.navigator): string[] {
  if (!nav) return [];
  if (nav.languages && nav.languages.length > 0) return [...nav.languages];
  return nav.language ? [nav.language] : [];
}

/** The language of the reader's own screens: the setting, else the browser's first supported one, else English. */
export function languageChoice(record: ReaderSettings, preferred: readonly string[] = preferredLanguages()): Language {
  return record.language ?? firstSupportedLanguage(preferred);
}

/** The words of the reader's own screens (library, dialogs) at the default level. */
export function screenWords(record: ReaderSettings, preferred: readonly string[] = preferredLanguages()): Words {
  return wordsFor(languageChoice(record, preferred), DEFAULT_LEVEL);
}

/** The level the reader speaks at inside a book: its audience stepped by the learner's choice. */
export function bookLevel(audience: string | undefined, record: ReaderSettings): Level {
  return stepLevel(isLevel(audience) ? audience : DEFAULT_LEVEL, record.levelStep ?? 0);
}

/** The words inside a book: its language at its stepped level. */
export function bookWords(manifest: { language: string; audience?: string }, record: ReaderSettings): Words {
  return wordsFor(manifest.language, bookLevel(manifest.audience, record));
}
