// Ukrainian texts of a code cell's predictions.
import type { Catalogue } from '../catalogue';

const cellPredict: Catalogue = {
  'cellPredict.answer': 'Відповідь',
  'cellPredict.next': 'Прогноз збережено. Наступний прогноз.',
  'cellPredict.recorded': 'Прогноз збережено.',
  'cellPredict.running': 'Запускаємо код.',
  'cellPredict.broken': 'У цьому прогнозі є помилка в книзі, тому його не вдалося порівняти. Код уже можна запустити.',
  'cellPredict.quoted': '«{text}»',
  'cellPredict.right': 'Ваш прогноз — {mine}, і він правильний. Порівняйте його з тим, що робить код.',
  'cellPredict.miss': 'Ваш прогноз — {mine}; відповідь — {expected}. Подивіться, що робить код, і з’ясуйте чому.',
  'cellPredict.pending': 'Збережено. Відповіді з’являться, коли буде зафіксовано всі прогнози.',
};
/** The Ukrainian catalogue's part for a code cell's predictions. */
export default cellPredict;

/** The cell prediction texts that address the learner as "ти". */
export const informal: Catalogue = {
  'cellPredict.right': 'Твій прогноз — {mine}, і він правильний. Порівняй його з тим, що робить код.',
  'cellPredict.miss': 'Твій прогноз — {mine}; відповідь — {expected}. Подивись, що робить код, і з’ясуй чому.',
};
