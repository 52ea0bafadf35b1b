// Each language named in itself, as the language choice lists them.
import type { Catalogue } from '../catalogue';

const language: Catalogue = {
  'language.en': 'English',
  'language.uk': 'Українська',
  'language.ru': 'Русский',
};
export default language;
