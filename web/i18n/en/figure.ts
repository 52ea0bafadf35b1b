// Texts of figures.
import type { Catalogue } from '../catalogue';

const figure: Catalogue = {
  'figure.label': 'Figure {number}',
  'figure.image': 'Image',
  'figure.imageMissing': '[Image: {alt}]',
  'figure.imageMissingBare': '[Image]',
};
/** The English catalogue's part for texts of figures. */
export default figure;
