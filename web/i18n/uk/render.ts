// Ukrainian texts of the content renderer: links, notes, formula references, failed values.
import type { Catalogue } from '../catalogue';

const render: Catalogue = {
  'render.couldNotEvaluate': 'Не вдалося обчислити',
  'render.newTab': ' (відкриється в новій вкладці)',
  'render.note': 'Примітка {n}',
  'render.notes': 'Примітки',
  'render.noteBack': 'Назад до тексту примітки {n}',
  'render.formula': 'Формула {n}',
  'render.formulaShow': 'Показати формулу {n}',
  'render.formulaGo': 'Перейти до формули {n}',
};
/** The Ukrainian catalogue's part for texts of the content renderer: links, notes, formula references, failed values. */
export default render;
