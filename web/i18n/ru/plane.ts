// Russian texts of the coordinate plane and the marks of figures.
import type { Catalogue } from '../catalogue';

const plane: Catalogue = {
  'plane.label': 'Координатная плоскость, {x} от {xmin} до {xmax}, {y} от {ymin} до {ymax}',
  'plane.help':
    'Стрелки перемещают точку. Удерживайте Shift, чтобы перемещать в десять раз дальше. Home возвращает её на место.',
  'plane.expected': 'ожидалось {point}',
  'figure.draggablePoint': 'перетаскиваемая точка',
  'figure.circles': 'круги',
  'figure.triangles': 'треугольники',
  'figure.squares': 'квадраты',
  'figure.diamonds': 'ромбы',
  'figure.crosses': 'крестики',
  'figure.downTriangles': 'перевёрнутые треугольники',
};
/** The Russian catalogue's part for texts of the coordinate plane and the marks of figures. */
export default plane;
