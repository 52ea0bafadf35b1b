// Ukrainian texts of figures.
import type { Catalogue } from '../catalogue';

const figure: Catalogue = {
  'figure.label': 'Рисунок {number}',
  'figure.image': 'Зображення',
  'figure.imageMissing': '[Зображення: {alt}]',
  'figure.imageMissingBare': '[Зображення]',
};
/** The Ukrainian catalogue's part for texts of figures. */
export default figure;
