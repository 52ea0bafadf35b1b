// Russian words for kinds of passage in a chapter, as marks name them.
import type { Catalogue } from '../catalogue';

const passage: Catalogue = {
  'passage.heading': 'Заголовок',
  'passage.paragraph': 'Абзац',
  'passage.list': 'Список',
  'passage.formula': 'Формула',
  'passage.code': 'Код',
  'passage.figure': 'Рисунок',
  'passage.table': 'Таблица',
  'passage.note': 'Примечание',
  'passage.quote': 'Цитата',
  'passage.rule': 'Разрыв',
  'passage.exercise': 'Упражнение',
  'passage.explore': 'Исследование',
  'passage.check': 'Быстрая проверка',
  'passage.gate': 'Контрольная точка',
  'passage.cell': 'Ячейка кода',
  'passage.passage': 'Фрагмент',
};
/** The Russian catalogue's part for the words for kinds of passage in a chapter. */
export default passage;
