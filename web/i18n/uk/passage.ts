// Ukrainian words for kinds of passage in a chapter, as marks name them.
import type { Catalogue } from '../catalogue';

const passage: Catalogue = {
  'passage.heading': 'Заголовок',
  'passage.paragraph': 'Абзац',
  'passage.list': 'Список',
  'passage.formula': 'Формула',
  'passage.code': 'Код',
  'passage.figure': 'Рисунок',
  'passage.table': 'Таблиця',
  'passage.note': 'Примітка',
  'passage.quote': 'Цитата',
  'passage.rule': 'Розрив',
  'passage.exercise': 'Вправа',
  'passage.explore': 'Дослідження',
  'passage.check': 'Швидка перевірка',
  'passage.gate': 'Контрольна точка',
  'passage.cell': 'Комірка з кодом',
  'passage.passage': 'Фрагмент',
};
/** The Ukrainian catalogue's part for the words for kinds of passage in a chapter, as marks name them. */
export default passage;
