// Russian texts of figures.
import type { Catalogue } from '../catalogue';

const figure: Catalogue = {
  'figure.label': 'Рисунок {number}',
  'figure.image': 'Изображение',
  'figure.imageMissing': '[Изображение: {alt}]',
  'figure.imageMissingBare': '[Изображение]',
};
/** The Russian catalogue's part for texts of figures. */
export default figure;
