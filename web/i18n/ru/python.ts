// Russian texts of an explore whose model Python works out.
import type { Catalogue } from '../catalogue';

const python: Catalogue = {
  'python.noRuntime': 'Это приложение не умеет запускать Python, поэтому исследовать этот интерактив здесь нельзя.',
  'python.starting': 'Запускаем Python, чтобы рассчитать модель…',
  'python.failed':
    'Python не запустился, поэтому исследовать этот интерактив пока нельзя. Перезагрузите страницу, чтобы попробовать ещё раз.',
  'python.updating': 'Рассчитываем модель для этих значений…',
  'python.updateFailed':
    'Для этих значений модель рассчитать не удалось; рисунок показывает последние значения, которые удалось рассчитать.',
};
/** The Russian catalogue's part for explores with a Python model. */
export default python;
