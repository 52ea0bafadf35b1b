// Russian texts of the matrix, table and figure answer fields.
import type { Catalogue } from '../catalogue';

const fieldStructured: Catalogue = {
  'field.matrix': '(матрица {rows} × {cols}, по одному элементу в каждом поле)',
  'field.matrixEntry': '{label}, строка {row}, столбец {col}',
  'field.fillCells': ' (заполните пустые клетки)',
  'field.tableCellUnits': '{label} (в {units})',
  'field.notRightYet': 'пока неверно.',
};
/** The Russian catalogue's part for texts of the matrix, table and figure answer fields. */
export default fieldStructured;
