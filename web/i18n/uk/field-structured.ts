// Ukrainian texts of the matrix, table and figure answer fields.
import type { Catalogue } from '../catalogue';

const fieldStructured: Catalogue = {
  'field.matrix': '(матриця {rows} × {cols}, по одному елементу в кожному полі)',
  'field.matrixEntry': '{label}, рядок {row}, стовпець {col}',
  'field.fillCells': ' (заповніть порожні клітинки)',
  'field.tableCellUnits': '{label} (в {units})',
  'field.notRightYet': 'поки що неправильно.',
  'field.placeMarker': '{label}: поставте позначку',
  'field.position': 'положення',
  'field.row': 'рядок',
  'field.column': 'стовпець',
  'field.ofFigure': '{label}, {name}',
  'field.shadeCells': '{label}: зафарбуйте клітинки',
  'field.colourRegions': '{label}: розфарбуйте області',
  'field.shadeCellsHelp':
    'Клацніть клітинку або натисніть на ній пробіл, щоб зафарбувати чи очистити її. Стрілки переходять між клітинками.',
  'field.colourRegionsHelp':
    'Клацніть область або натисніть на ній пробіл, щоб змінити її колір (0 — без кольору, найбільше {colours}); цифри задають колір одразу.',
};
/** The Ukrainian catalogue's part for texts of the matrix, table and figure answer fields. */
export default fieldStructured;
