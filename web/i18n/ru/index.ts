// The Russian catalogues. Texts not yet written here show in English.
import type { Catalogue } from '../catalogue';

/** The Russian base catalogue (polite address). */
export const ru: Catalogue = Object.freeze({
  'language.en': 'English',
  'language.uk': 'Українська',
  'language.ru': 'Русский',
});

/** The Russian texts in the familiar address. */
export const ruInformal: Catalogue = Object.freeze({});
