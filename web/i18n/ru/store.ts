// Russian texts of where the learner's progress is kept, and the banners when it cannot be.
import type { Catalogue } from '../catalogue';

const store: Catalogue = {
  'store.placeBrowser': 'в этом браузере',
  'store.placeMac': 'на этом Mac',
  'store.placeApp': 'в этом приложении',
  'store.restartBrowser': 'Перезагрузите страницу',
  'store.restartApp': 'Закройте и снова откройте Fennwold',
  'store.lost': 'Прогресс перестал сохраняться. {restart}, чтобы продолжить.',
  'store.memoryWhy': '{why} До тех пор прогресс не будет сохраняться.',
  'store.schemaTooNew':
    'Этот профиль ученика сохранён более новой версией Fennwold (схема базы данных {schema}), а эта версия знает только схему {known}. Обновите Fennwold, чтобы открыть его.',
  'store.memory': 'Прогресс не будет сохраняться {place}.',
  'store.busyApp':
    'Эта книга открыта в другом окне Fennwold, и ваш прогресс ведётся там. Это окно только для чтения: работайте в другом окне или закройте его, и тогда работа продолжится здесь.',
  'store.busyBrowser':
    'Эта книга открыта в другой вкладке, и ваш прогресс ведётся там. Эта вкладка только для чтения: работайте в другой вкладке или закройте её, и тогда работа продолжится здесь.',
  'store.failed':
    'Сейчас нельзя отвечать на упражнения: не удалось открыть ваш прогресс. {restart}, чтобы попробовать ещё раз.',
};
/** The Russian catalogue's part for where the learner's progress is kept, and the banners when it cannot be. */
export default store;
