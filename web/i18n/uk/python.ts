// Ukrainian texts of an explore whose model Python works out.
import type { Catalogue } from '../catalogue';

const python: Catalogue = {
  'python.noRuntime': 'Ця програма не вміє запускати Python, тому досліджувати цей інтерактив тут не можна.',
  'python.starting': 'Запускаємо Python, щоб обчислити модель…',
  'python.failed':
    'Python не запустився, тому досліджувати цей інтерактив поки не можна. Перезавантажте сторінку, щоб спробувати ще раз.',
  'python.updating': 'Обчислюємо модель для цих значень…',
  'python.updateFailed':
    'Для цих значень модель обчислити не вдалося; рисунок показує останні значення, які вдалося обчислити.',
};
/** The Ukrainian catalogue's part for explores with a Python model. */
export default python;

/** The python texts that address the learner as "ти". */
export const informal: Catalogue = {
  'python.failed':
    'Python не запустився, тому досліджувати цей інтерактив поки не можна. Перезавантаж сторінку, щоб спробувати ще раз.',
};
