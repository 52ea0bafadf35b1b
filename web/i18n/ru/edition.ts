// Russian edition labels of books on the shelf and in the reader.
import type { Catalogue } from '../catalogue';

const edition: Catalogue = {
  'edition.2': 'Второе издание',
  'edition.3': 'Третье издание',
  'edition.4': 'Четвёртое издание',
  'edition.5': 'Пятое издание',
  'edition.6': 'Шестое издание',
  'edition.7': 'Седьмое издание',
  'edition.8': 'Восьмое издание',
  'edition.9': 'Девятое издание',
  'edition.10': 'Десятое издание',
  'edition.n': 'Издание {n}',
};
/** The Russian catalogue's part for edition labels. */
export default edition;
