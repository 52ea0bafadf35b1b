// Russian texts of the system save panel: its title and its name for the file type.
import type { Catalogue } from '../catalogue';

const save: Catalogue = {
  'save.pdfTitle': 'Экспортировать печатное издание',
  'save.pictureTitle': 'Сохранить изображение',
  'save.pageTitle': 'Сохранить страницу',
  'save.fileTitle': 'Сохранить файл',
  'save.reviewTitle': 'Сохранить рецензию',
  'save.pdf': 'PDF',
  'save.png': 'Изображение PNG',
  'save.svg': 'Изображение SVG',
  'save.html': 'Веб-страница',
  'save.json': 'JSON',
  'save.review': 'Рецензия Fennwold',
};
/** The Russian catalogue's part for the save panel's title and file type. */
export default save;
