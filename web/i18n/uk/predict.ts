// Ukrainian texts of predictions.
import type { Catalogue } from '../catalogue';

const predict: Catalogue = {
  'predict.compare.broken':
    'У цьому прогнозі є помилка в книзі, тому його не вдалося порівняти. Елементи керування розблоковано: досліджуйте.',
  'predict.compare.exact':
    'Ваш прогноз — {mine}, а насправді виходить {expected}: влучно. Тепер дослідіть і з’ясуйте чому.',
  'predict.compare.within':
    'Ваш прогноз — {mine}, а насправді виходить {expected}: досить близько, ви мали рацію. Тепер дослідіть і з’ясуйте чому.',
  'predict.compare.offBy':
    'Ваш прогноз — {mine}, а насправді виходить {expected}: різниця {off}. Тепер дослідіть і з’ясуйте, звідки вона береться.',
  'predict.compare.numberRight':
    'Ваш прогноз — {mine}, а насправді виходить {expected}: ви мали рацію. Тепер дослідіть і з’ясуйте чому.',
  'predict.compare.numberOff':
    'Ваш прогноз — {mine}, а насправді виходить {expected}: різниця {off}. Тепер дослідіть і з’ясуйте, звідки вона береться.',
  'predict.compare.numberMiss':
    'Ваш прогноз — {mine}, а насправді виходить {expected}. Тепер дослідіть і з’ясуйте, звідки різниця.',
  'predict.compare.choiceRight':
    'Ваш прогноз — {mine}, і саме так і відбувається: ви мали рацію. Тепер дослідіть і з’ясуйте чому.',
  'predict.compare.choiceMiss':
    'Ваш прогноз — {mine}, але насправді виходить {expected}. Тепер дослідіть і з’ясуйте чому.',
  'predict.compare.right':
    'Ваш прогноз — {mine}, а насправді виходить {expected}: ви мали рацію. Тепер дослідіть і з’ясуйте чому.',
  'predict.compare.miss': 'Ваш прогноз — {mine}, але насправді виходить {expected}. Тепер дослідіть і з’ясуйте чому.',
  'predict.form': 'Ваш прогноз: {name}',
  'predict.field': 'Ваш прогноз',
  'predict.before': 'Спершу прогноз',
  'predict.after': 'Ваш прогноз',
  'predict.commit': 'Зафіксувати прогноз',
  'predict.loading': 'Завантажуємо ваш поступ…',
  'predict.busyApp':
    'Цю книгу відкрито в іншому вікні Fennwold: робіть прогноз там або закрийте його, і це вікно перебере роботу.',
  'predict.busy':
    'Цю книгу відкрито в іншій вкладці: робіть прогноз там або закрийте її, і ця вкладка перебере роботу.',
  'predict.unavailable': 'Зараз прогнози не вдається зберегти.',
  'predict.stillLoading': 'Ваш поступ ще завантажується. Спробуйте за мить.',
  'predict.empty': 'Спершу дайте прогноз.',
  'predict.saveFailed': 'Не вдалося зберегти ваш прогноз. Спробуйте ще раз.',
  'predict.youPredicted': 'Ваш прогноз',
  'predict.trueResult': 'Насправді',
  'predict.markerCoordinates': 'Координати мітки прогнозу',
  'predict.x': 'Прогноз, x',
  'predict.y': 'Прогноз, y',
  'predict.xShort': 'Прогноз x',
  'predict.yShort': 'y',
  'predict.orType': 'або введіть',
  'predict.marker': 'Мітка прогнозу',
  'predict.onLine': 'Прогноз, місце на прямій',
  'predict.onLineShort': 'Прогноз',
  'predict.row': 'Рядок',
  'predict.column': 'Стовпець',
};
/** The Ukrainian catalogue's part for predictions. */
export default predict;

/** The predict texts that address the learner as "ти". */
export const informal: Catalogue = {
  'predict.form': 'Твій прогноз: {name}',
  'predict.field': 'Твій прогноз',
  'predict.after': 'Твій прогноз',
  'predict.loading': 'Завантажуємо твій поступ…',
  'predict.busyApp':
    'Цю книгу відкрито в іншому вікні Fennwold: роби прогноз там або закрий його, і це вікно перебере роботу.',
  'predict.busy': 'Цю книгу відкрито в іншій вкладці: роби прогноз там або закрий її, і ця вкладка перебере роботу.',
  'predict.stillLoading': 'Твій поступ ще завантажується. Спробуй за мить.',
  'predict.empty': 'Спершу дай прогноз.',
  'predict.saveFailed': 'Не вдалося зберегти твій прогноз. Спробуй ще раз.',
  'predict.youPredicted': 'Твій прогноз',
  'predict.orType': 'або введи',
  'predict.compare.broken':
    'У цьому прогнозі є помилка в книзі, тому його не вдалося порівняти. Елементи керування розблоковано: досліджуй.',
  'predict.compare.exact':
    'Твій прогноз — {mine}, а насправді виходить {expected}: влучно. Тепер досліди й з’ясуй чому.',
  'predict.compare.within':
    'Твій прогноз — {mine}, а насправді виходить {expected}: досить близько, прогноз справдився. Тепер досліди й з’ясуй чому.',
  'predict.compare.offBy':
    'Твій прогноз — {mine}, а насправді виходить {expected}: різниця {off}. Тепер досліди й з’ясуй, звідки вона береться.',
  'predict.compare.numberRight':
    'Твій прогноз — {mine}, а насправді виходить {expected}: прогноз справдився. Тепер досліди й з’ясуй чому.',
  'predict.compare.numberOff':
    'Твій прогноз — {mine}, а насправді виходить {expected}: різниця {off}. Тепер досліди й з’ясуй, звідки вона береться.',
  'predict.compare.numberMiss':
    'Твій прогноз — {mine}, а насправді виходить {expected}. Тепер досліди й з’ясуй, звідки різниця.',
  'predict.compare.choiceRight':
    'Твій прогноз — {mine}, і саме так і відбувається: прогноз справдився. Тепер досліди й з’ясуй чому.',
  'predict.compare.choiceMiss':
    'Твій прогноз — {mine}, але насправді виходить {expected}. Тепер досліди й з’ясуй чому.',
  'predict.compare.right':
    'Твій прогноз — {mine}, а насправді виходить {expected}: прогноз справдився. Тепер досліди й з’ясуй чому.',
  'predict.compare.miss': 'Твій прогноз — {mine}, але насправді виходить {expected}. Тепер досліди й з’ясуй чому.',
};
