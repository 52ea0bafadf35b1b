// Russian texts of saving a figure as a picture.
import type { Catalogue } from '../catalogue';

const exportWords: Catalogue = {
  'export.noCanvas': 'Этот браузер не умеет рисовать изображение для сохранения.',
  'export.noPng': 'Этому браузеру не удалось создать PNG.',
  'export.unreadable': 'Этому браузеру не удалось прочитать рисунок как изображение.',
};
/** The Russian catalogue's part for texts of saving a figure as a picture. */
export default exportWords;
