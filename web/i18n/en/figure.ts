// Texts of figures.
import type { Catalogue } from '../catalogue';

const figure: Catalogue = {
  'figure.label': 'Figure {number}',
  'figure.image': 'Image',
  'figure.imageMissing': '[Image: {alt}]',
  'figure.imageMissingBare': '[Image]',
  'figure.draggablePoint': 'draggable point',
  'figure.circles': 'circles',
  'figure.triangles': 'triangles',
  'figure.squares': 'squares',
  'figure.diamonds': 'diamonds',
  'figure.crosses': 'crosses',
  'figure.downTriangles': 'upside-down triangles',
};
/** The English catalogue's part for texts of figures. */
export default figure;
