// Ukrainian texts of where the learner's progress is kept, and the banners when it cannot be.
import type { Catalogue } from '../catalogue';

const store: Catalogue = {
  'store.placeBrowser': 'у цьому браузері',
  'store.placeMac': 'на цьому Mac',
  'store.placeApp': 'у цій програмі',
  'store.restartBrowser': 'Перезавантажте сторінку',
  'store.restartApp': 'Закрийте й знову відкрийте Fennwold',
  'store.lost': 'Прогрес перестав зберігатися. {restart}, щоб продовжити.',
  'store.memoryWhy': '{why} Доти прогрес не зберігатиметься.',
  'store.schemaTooNew':
    'Цей профіль учня збережено новішою версією Fennwold (схема бази даних {schema}), а ця версія знає лише схему {known}. Оновіть Fennwold, щоб відкрити його.',
  'store.memory': 'Прогрес не зберігатиметься {place}.',
  'store.busyApp':
    'Ця книга відкрита в іншому вікні Fennwold, і ваш прогрес зберігає воно. Тут можна лише читати: працюйте в тому вікні або закрийте його, і тоді це вікно його замінить.',
  'store.busyBrowser':
    'Ця книга відкрита в іншій вкладці, і ваш прогрес зберігає вона. Тут можна лише читати: працюйте в тій вкладці або закрийте її, і тоді ця вкладка її замінить.',
  'store.failed':
    'Зараз не можна відповідати на вправи: не вдалося відкрити ваш прогрес. {restart}, щоб спробувати ще раз.',
};
/** The Ukrainian catalogue's part for where the learner's progress is kept, and the banners when it cannot be. */
export default store;

/** The store texts that address the learner as "ти". */
export const informal: Catalogue = {
  'store.schemaTooNew':
    'Цей профіль учня збережено новішою версією Fennwold (схема бази даних {schema}), а ця версія знає лише схему {known}. Онови Fennwold, щоб відкрити його.',
  'store.restartBrowser': 'Перезавантаж сторінку',
  'store.restartApp': 'Закрий і знову відкрий Fennwold',
  'store.busyApp':
    'Ця книга відкрита в іншому вікні Fennwold, і твій прогрес зберігає воно. Тут можна лише читати: працюй у тому вікні або закрий його, і тоді це вікно його замінить.',
  'store.busyBrowser':
    'Ця книга відкрита в іншій вкладці, і твій прогрес зберігає вона. Тут можна лише читати: працюй у тій вкладці або закрий її, і тоді ця вкладка її замінить.',
  'store.failed':
    'Зараз не можна відповідати на вправи: не вдалося відкрити твій прогрес. {restart}, щоб спробувати ще раз.',
};
