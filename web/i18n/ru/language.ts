// Each language named in itself, as the language choice lists them (the same in every catalogue).
import type { Catalogue } from '../catalogue';

const language: Catalogue = {
  'language.en': 'English',
  'language.uk': 'Українська',
  'language.ru': 'Русский',
};
/** The Russian catalogue's part for each language named in itself. */
export default language;
