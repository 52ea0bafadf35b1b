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
};
/** The Ukrainian catalogue's part for predictions. */
export default predict;

/** The predict texts that address the learner as "ти". */
export const informal: Catalogue = {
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
