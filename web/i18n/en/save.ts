// The system save panel's title and its name for the file type, for each kind of file the program saves.
import type { Catalogue } from '../catalogue';

const save: Catalogue = {
  'save.pdfTitle': 'Export the print edition',
  'save.pictureTitle': 'Save the picture',
  'save.pageTitle': 'Save the page',
  'save.fileTitle': 'Save the file',
  'save.reviewTitle': 'Save the review',
  'save.pdf': 'PDF',
  'save.png': 'PNG image',
  'save.svg': 'SVG image',
  'save.html': 'Web page',
  'save.json': 'JSON',
  'save.review': 'Fennwold review',
};
/** The English catalogue's part for the save panel's title and file type. */
export default save;
