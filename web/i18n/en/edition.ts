// Edition labels of books on the shelf and in the reader.
import type { Catalogue } from '../catalogue';

const edition: Catalogue = {
  'edition.2': 'Second edition',
  'edition.3': 'Third edition',
  'edition.4': 'Fourth edition',
  'edition.5': 'Fifth edition',
  'edition.6': 'Sixth edition',
  'edition.7': 'Seventh edition',
  'edition.8': 'Eighth edition',
  'edition.9': 'Ninth edition',
  'edition.10': 'Tenth edition',
  'edition.n': 'Edition {n}',
};
/** The English catalogue's part for edition labels of books on the shelf and in the reader. */
export default edition;
