// Russian texts of the matrix, table and figure answer fields.
import type { Catalogue } from '../catalogue';

const fieldStructured: Catalogue = {
  'field.matrix': '(матрица {rows} × {cols}, по одному элементу в каждом поле)',
  'field.matrixEntry': '{label}, строка {row}, столбец {col}',
  'field.fillCells': ' (заполните пустые клетки)',
  'field.tableCellUnits': '{label} (в {units})',
  'field.notRightYet': 'пока неверно.',
  'field.placeMarker': '{label}: поставьте метку',
  'field.position': 'положение',
  'field.row': 'строка',
  'field.column': 'столбец',
  'field.ofFigure': '{label}, {name}',
  'field.shadeCells': '{label}: закрасьте клетки',
  'field.colourRegions': '{label}: раскрасьте области',
  'field.shadeCellsHelp':
    'Щёлкните клетку или нажмите на ней пробел, чтобы закрасить или очистить её. Стрелки переходят между клетками.',
  'field.colourRegionsHelp':
    'Щёлкните область или нажмите на ней пробел, чтобы сменить её цвет (0 — без цвета, самое большее {colours}); цифры задают цвет сразу.',
};
/** The Russian catalogue's part for texts of the matrix, table and figure answer fields. */
export default fieldStructured;
