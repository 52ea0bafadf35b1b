// Russian texts of a code cell's predictions.
import type { Catalogue } from '../catalogue';

const cellPredict: Catalogue = {
  'cellPredict.answer': 'Ответ',
  'cellPredict.next': 'Прогноз сохранён. Следующий прогноз.',
  'cellPredict.recorded': 'Прогноз сохранён.',
  'cellPredict.running': 'Запускаем код.',
  'cellPredict.broken': 'В книге ошибка в этом прогнозе, поэтому сравнить его не удалось. Код уже можно запустить.',
  'cellPredict.quoted': '«{text}»',
  'cellPredict.right': 'Ваш прогноз — {mine}, и он верный. Сравните его с тем, что делает код.',
  'cellPredict.miss': 'Ваш прогноз — {mine}; ответ — {expected}. Посмотрите, что делает код, и поймите почему.',
  'cellPredict.pending': 'Сохранено. Ответы появятся, когда будут зафиксированы все прогнозы.',
};
/** The Russian catalogue's part for a code cell's predictions. */
export default cellPredict;
