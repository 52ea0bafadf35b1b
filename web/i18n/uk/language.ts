// Each language named in itself, as the language choice lists them.
import type { Catalogue } from '../catalogue';

const language: Catalogue = {
  'language.en': 'English',
  'language.uk': 'Українська',
  'language.ru': 'Русский',
};
/** The Ukrainian catalogue's part for each language named in itself, as the language choice lists them. */
export default language;
