// Russian texts of what a learner is told about a checked answer as a whole.
import type { Catalogue } from '../catalogue';

const verdict: Catalogue = {
  'verdict.seeHint': 'Пока неверно. Прочитайте подсказку ниже.',
  'verdict.codeMiss': 'Пока неверно. Ваш код выполнился, но делает не то, что требуется в упражнении.',
  'verdict.graderError':
    'В книге ошибка в этом вопросе, поэтому ваш ответ не удалось оценить. Он не засчитывается против вас.',
  'verdict.codeError': 'Ваш код остановился с ошибкой.',
  'verdict.codeTimeout': 'Ваш код выполнялся слишком долго и был остановлен.',
  'verdict.blankCode': 'Сначала напишите код, потом отправьте его.',
  'verdict.noRuntime':
    'Это приложение пока не умеет выполнять код на этом языке, поэтому ваш код не удалось оценить. Ничего не записано.',
  'verdict.runtimeFailed':
    'Ваш код не удалось оценить, потому что Python здесь не запустился. Ничего не записано, так что это не засчитывается против вас. Попробуйте ещё раз.',
  'verdict.superseded':
    'Упражнение изменилось, пока ваш код проверялся (вы открыли решение или перешли к новому варианту), поэтому этот результат не записан.',
};
/** The Russian catalogue's part for what a learner is told about a checked answer as a whole. */
export default verdict;
