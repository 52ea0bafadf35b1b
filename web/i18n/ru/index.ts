// The Russian catalogues. Texts not yet written here show in English.
import type { Catalogue } from '../catalogue';

/** The Russian base catalogue (polite address). */
export const ru: Catalogue = Object.freeze({
  'help.back': 'Назад в библиотеку',
  'help.topics': 'Разделы справки',
  'help.find': 'Найти в справке',
  'help.noMatch': 'В справке нет ничего по запросу «{query}».',
  'help.noMatchHint':
    'В справке нет ничего по запросу «{query}». Попробуйте другое слово или очистите поле, чтобы увидеть все разделы.',
  'help.showing': {
    one: 'Показан {n} раздел из {total}.',
    few: 'Показано {n} раздела из {total}.',
    many: 'Показано {n} разделов из {total}.',
    other: 'Показано {n} раздела из {total}.',
  },
  'help.englishOnly': 'Текст справки — на английском языке.',
  'pdf.kind': 'Печатное издание',
  'pdf.windowTitle': '{title} · Печатное издание',
  'pdf.frame': '{title}, печатное издание (PDF)',
  'pdf.printFrame': '{title}, печатное издание, для печати',
  'pdf.saved': 'Сохранено: {name}.',
  'pdf.downloading': 'Загружается {name}.',
  'pdf.notSavedReason': 'Не удалось сохранить печатное издание: {reason}.',
  'pdf.notSaved': 'Не удалось сохранить печатное издание. Попробуйте ещё раз.',
  'pdf.notPrintedReason': 'Не удалось напечатать печатное издание: {reason}.',
  'pdf.notPrinted': 'Не удалось напечатать печатное издание. Попробуйте ещё раз.',
  'language.en': 'English',
  'language.uk': 'Українська',
  'language.ru': 'Русский',
});

/** The Russian texts in the familiar address. */
export const ruInformal: Catalogue = Object.freeze({});
