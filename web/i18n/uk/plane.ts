// Ukrainian texts of the coordinate plane and the marks of figures.
import type { Catalogue } from '../catalogue';

const plane: Catalogue = {
  'plane.label': 'Координатна площина, {x} від {xmin} до {xmax}, {y} від {ymin} до {ymax}',
  'plane.help':
    'Стрілки переміщують точку. Утримуйте Shift, щоб переміщувати вдесятеро далі. Home повертає її на місце.',
  'plane.expected': 'очікувано {point}',
  'figure.draggablePoint': 'точка, яку можна перетягнути',
  'figure.circles': 'кола',
  'figure.triangles': 'трикутники',
  'figure.squares': 'квадрати',
  'figure.diamonds': 'ромби',
  'figure.crosses': 'хрестики',
  'figure.downTriangles': 'перевернуті трикутники',
};
/** The Ukrainian catalogue's part for texts of the coordinate plane and the marks of figures. */
export default plane;

/** The same texts in the familiar address. */
export const informal: Catalogue = {
  'plane.help': 'Стрілки переміщують точку. Утримуй Shift, щоб переміщувати вдесятеро далі. Home повертає її на місце.',
};
