// Russian texts of quick checks.
import type { Catalogue } from '../catalogue';

const check: Catalogue = {
  'check.label': 'Быстрая проверка',
  'check.note': 'Только для вас: быстрые проверки никогда не влияют на ваш прогресс.',
  'check.check': 'Проверить',
  'check.showAnswer': 'Показать ответ',
  'check.right': 'Верно: ',
  'check.answer': 'Ответ: ',
};
/** The Russian catalogue's part for texts of quick checks. */
export default check;
