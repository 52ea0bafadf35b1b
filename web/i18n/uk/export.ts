// Ukrainian texts of saving a figure as a picture.
import type { Catalogue } from '../catalogue';

const exportWords: Catalogue = {
  'export.noCanvas': 'Цей браузер не вміє малювати зображення для збереження.',
  'export.noPng': 'Цьому браузеру не вдалося створити PNG.',
  'export.unreadable': 'Цьому браузеру не вдалося прочитати малюнок як зображення.',
};
/** The Ukrainian catalogue's part for texts of saving a figure as a picture. */
export default exportWords;
