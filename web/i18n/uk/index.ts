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
  'language.en': 'English',
  'language.uk': 'Українська',
  'language.ru': 'Русский',
});

/** The Ukrainian texts in the familiar address. */
export const ukInformal: Catalogue = Object.freeze({});
