// Ukrainian texts of the system save panel: its title and its name for the file type.
import type { Catalogue } from '../catalogue';

const save: Catalogue = {
  'save.pdfTitle': 'Експортувати друковане видання',
  'save.pictureTitle': 'Зберегти зображення',
  'save.pageTitle': 'Зберегти сторінку',
  'save.fileTitle': 'Зберегти файл',
  'save.reviewTitle': 'Зберегти рецензію',
  'save.pdf': 'PDF',
  'save.png': 'Зображення PNG',
  'save.svg': 'Зображення SVG',
  'save.html': 'Вебсторінка',
  'save.json': 'JSON',
  'save.review': 'Рецензія Fennwold',
};
/** The Ukrainian catalogue's part for the save panel's title and file type. */
export default save;
