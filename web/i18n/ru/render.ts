// Russian texts of the content renderer: links, notes, formula references, failed values.
import type { Catalogue } from '../catalogue';

const render: Catalogue = {
  'render.couldNotEvaluate': 'Не удалось вычислить',
  'render.newTab': ' (откроется в новой вкладке)',
  'render.note': 'Примечание {n}',
  'render.notes': 'Примечания',
  'render.noteBack': 'Назад к тексту примечания {n}',
  'render.formula': 'Формула {n}',
  'render.formulaShow': 'Показать формулу {n}',
  'render.formulaGo': 'Перейти к формуле {n}',
};
/** The Russian catalogue's part for texts of the content renderer. */
export default render;
