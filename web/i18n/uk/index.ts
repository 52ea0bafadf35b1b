// The Ukrainian catalogues. Texts not yet written here show in English.
import type { Catalogue } from '../catalogue';

/** The Ukrainian base catalogue (polite address). */
export const uk: Catalogue = Object.freeze({
  'language.en': 'English',
  'language.uk': 'Українська',
  'language.ru': 'Русский',
});

/** The Ukrainian texts in the familiar address. */
export const ukInformal: Catalogue = Object.freeze({});
