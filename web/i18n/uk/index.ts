// The Ukrainian catalogues. Texts not yet written here show in English.
import type { Catalogue } from '../catalogue';

/** The Ukrainian base catalogue (polite address). */
export const uk: Catalogue = Object.freeze({
  'help.back': 'Назад до бібліотеки',
  'help.topics': 'Розділи довідки',
  'help.find': 'Знайти в довідці',
  'help.noMatch': 'У довідці немає нічого за запитом «{query}».',
  'help.noMatchHint':
    'У довідці немає нічого за запитом «{query}». Спробуйте інше слово або очистьте поле, щоб побачити всі розділи.',
  'help.showing': {
    one: 'Показано {n} розділ із {total}.',
    few: 'Показано {n} розділи із {total}.',
    many: 'Показано {n} розділів із {total}.',
    other: 'Показано {n} розділу із {total}.',
  },
  'help.englishOnly': 'Текст довідки — англійською мовою.',
  'pdf.kind': 'Друковане видання',
  'pdf.windowTitle': '{title} · Друковане видання',
  'pdf.frame': '{title}, друковане видання (PDF)',
  'pdf.printFrame': '{title}, друковане видання, для друку',
  'pdf.saved': 'Збережено: {name}.',
  'pdf.downloading': 'Завантажується {name}.',
  'pdf.notSavedReason': 'Не вдалося зберегти друковане видання: {reason}.',
  'pdf.notSaved': 'Не вдалося зберегти друковане видання. Спробуйте ще раз.',
  'pdf.notPrintedReason': 'Не вдалося надрукувати друковане видання: {reason}.',
  'pdf.notPrinted': 'Не вдалося надрукувати друковане видання. Спробуйте ще раз.',
  'profile.title': 'Файл із вашим прогресом',
  'profile.lede':
    'Ваш прогрес зберігається на цьому пристрої. Його можна зберегти у файл, щоб мати копію або перенести його на інший пристрій, і завантажити такий файл тут.',
  'profile.export': 'Експортувати прогрес',
  'profile.import': 'Імпортувати прогрес…',
  'profile.cannotImport': 'Зараз прогрес у цьому браузері не зберігається, тому імпортувати файл тут не можна.',
  'profile.details': 'Подробиці',
  'profile.savedEmpty': 'Файл із прогресом збережено. Прогресу в ньому ще немає.',
  'profile.saved':
    'Файл збережено: у ньому ваш прогрес у {books}. Зберігайте його в надійному місці; «Імпортувати прогрес» завантажить його назад, тут або на іншому пристрої.',
  'profile.books': { one: '{n} книзі', few: '{n} книгах', many: '{n} книгах', other: '{n} книги' },
  'profile.exportFailed': 'Не вдалося експортувати ваш прогрес.',
  'profile.replaceTitle': 'Замінити ваш прогрес?',
  'profile.replaceText':
    'Імпорт файлу {file} замінить увесь прогрес, збережений у цьому браузері, в усіх книгах, а не лише в цій, прогресом із файлу. У файлі є прогрес у {books}{which}. Це не можна скасувати: якщо ваш прогрес може знадобитися, спершу експортуйте його.',
  'profile.thisAmong': ', зокрема в цій',
  'profile.noneHere': ', але не в цій',
  'profile.replace': 'Замінити мій прогрес',
  'profile.keep': 'Залишити мій прогрес',
  'profile.nothingImported': 'Нічого не імпортовано. Ваш прогрес не змінився.',
  'profile.imported': 'Імпорт виконано. Книга відкривається знову з прогресом із файлу…',
  'profile.newer':
    'Цей файл із прогресом створено новішою версією Fennwold. Оновіть Fennwold та імпортуйте його знову.',
  'profile.notProfile':
    'Це не файл прогресу Fennwold, тому нічого не імпортовано. Виберіть файл, створений кнопкою «Експортувати прогрес».',
  'profile.damaged': 'Цей файл із прогресом пошкоджено, тому нічого не імпортовано. Ваш прогрес не змінився.',
  'profile.importFailed': 'Не вдалося імпортувати файл. Ваш прогрес не змінився.',
  'profile.fileKind': 'Прогрес Fennwold',
  'profile.openTitle': 'Відкрити прогрес Fennwold',
  'library.openTitle': 'Відкрити книгу',
  'library.fileKind': 'Книга Fennwold',
  'language.en': 'English',
  'language.uk': 'Українська',
  'language.ru': 'Русский',
});

/** The Ukrainian texts in the familiar address. */
export const ukInformal: Catalogue = Object.freeze({});
