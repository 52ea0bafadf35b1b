// Texts of saving a figure as a picture.
import type { Catalogue } from '../catalogue';

const exportWords: Catalogue = {
  'export.noCanvas': 'This browser cannot draw a picture to save.',
  'export.noPng': 'This browser could not make the PNG.',
  'export.unreadable': 'This browser could not read the drawing as a picture.',
};
/** The English catalogue's part for texts of saving a figure as a picture. */
export default exportWords;
