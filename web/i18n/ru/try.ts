// Russian texts of trying learner code before submitting it.
import type { Catalogue } from '../catalogue';

const tryWords: Catalogue = {
  'try.blank': 'Сначала напишите код, потом запустите его.',
  'try.noRuntime': 'Это приложение пока не умеет выполнять код на этом языке.',
  'try.runtimeFailed': 'Python здесь не запустился, поэтому ваш код не выполнен. Попробуйте ещё раз.',
  'try.timeout': 'Ваш код выполнялся слишком долго и был остановлен. Поищите цикл, который никогда не заканчивается.',
  'try.stopped': 'Код остановился с ошибкой.',
};
/** The Russian catalogue's part for trying code before submitting it. */
export default tryWords;
