// Ukrainian texts of quick checks.
import type { Catalogue } from '../catalogue';

const check: Catalogue = {
  'check.label': 'Швидка перевірка',
  'check.note': 'Лише для вас: швидкі перевірки ніколи не впливають на ваш прогрес.',
  'check.check': 'Перевірити',
  'check.showAnswer': 'Показати відповідь',
  'check.right': 'Правильно: ',
  'check.answer': 'Відповідь: ',
};
/** The Ukrainian catalogue's part for texts of quick checks. */
export default check;

/** The check texts that address the learner as "ти". */
export const informal: Catalogue = {
  'check.note': 'Лише для тебе: швидкі перевірки ніколи не впливають на твій прогрес.',
};
