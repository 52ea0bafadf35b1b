// Ukrainian texts of the matrix, table and figure answer fields.
import type { Catalogue } from '../catalogue';

const fieldStructured: Catalogue = {
  'field.matrix': '(матриця {rows} × {cols}, по одному елементу в кожному полі)',
  'field.matrixEntry': '{label}, рядок {row}, стовпець {col}',
  'field.fillCells': ' (заповніть порожні клітинки)',
  'field.tableCellUnits': '{label} (в {units})',
  'field.notRightYet': 'поки що неправильно.',
};
/** The Ukrainian catalogue's part for texts of the matrix, table and figure answer fields. */
export default fieldStructured;
