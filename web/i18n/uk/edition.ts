// Ukrainian edition labels.
import type { Catalogue } from '../catalogue';

const edition: Catalogue = {
  'edition.2': 'Друге видання',
  'edition.3': 'Третє видання',
  'edition.4': 'Четверте видання',
  'edition.5': 'П’яте видання',
  'edition.6': 'Шосте видання',
  'edition.7': 'Сьоме видання',
  'edition.8': 'Восьме видання',
  'edition.9': 'Дев’яте видання',
  'edition.10': 'Десяте видання',
  'edition.n': 'Видання {n}',
};
/** The Ukrainian catalogue's part for edition labels of books on the shelf and in the reader. */
export default edition;
