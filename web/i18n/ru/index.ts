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
  'profile.title': 'Файл с вашим прогрессом',
  'profile.lede':
    'Ваш прогресс хранится на этом устройстве. Его можно сохранить в файл, чтобы иметь копию или перенести его на другое устройство, и загрузить такой файл здесь.',
  'profile.export': 'Экспортировать прогресс',
  'profile.import': 'Импортировать прогресс…',
  'profile.cannotImport': 'Сейчас прогресс в этом браузере не сохраняется, поэтому импортировать файл здесь нельзя.',
  'profile.details': 'Подробности',
  'profile.savedEmpty': 'Файл с прогрессом сохранён. Прогресса в нём пока нет.',
  'profile.saved':
    'Файл сохранён: в нём ваш прогресс в {books}. Храните его в надёжном месте; «Импортировать прогресс» загрузит его обратно, здесь или на другом устройстве.',
  'profile.books': { one: '{n} книге', few: '{n} книгах', many: '{n} книгах', other: '{n} книги' },
  'profile.exportFailed': 'Не удалось экспортировать ваш прогресс.',
  'profile.replaceTitle': 'Заменить ваш прогресс?',
  'profile.replaceText':
    'Импорт файла {file} заменит весь прогресс, сохранённый в этом браузере, во всех книгах, а не только в этой, прогрессом из файла. В файле есть прогресс в {books}{which}. Это нельзя отменить: если ваш прогресс может понадобиться, сначала экспортируйте его.',
  'profile.thisAmong': ', в том числе в этой',
  'profile.noneHere': ', но не в этой',
  'profile.replace': 'Заменить мой прогресс',
  'profile.keep': 'Оставить мой прогресс',
  'profile.nothingImported': 'Ничего не импортировано. Ваш прогресс не изменился.',
  'profile.imported': 'Импорт выполнен. Книга открывается заново с прогрессом из файла…',
  'profile.newer':
    'Этот файл с прогрессом создан более новой версией Fennwold. Обновите Fennwold и импортируйте его снова.',
  'profile.notProfile':
    'Это не файл прогресса Fennwold, поэтому ничего не импортировано. Выберите файл, созданный кнопкой «Экспортировать прогресс».',
  'profile.damaged': 'Этот файл с прогрессом повреждён, поэтому ничего не импортировано. Ваш прогресс не изменился.',
  'profile.importFailed': 'Не удалось импортировать файл. Ваш прогресс не изменился.',
  'profile.fileKind': 'Прогресс Fennwold',
  'profile.openTitle': 'Открыть прогресс Fennwold',
  'library.openTitle': 'Открыть книгу',
  'library.fileKind': 'Книга Fennwold',
  'language.en': 'English',
  'language.uk': 'Українська',
  'language.ru': 'Русский',
});

/** The Russian texts in the familiar address. */
export const ruInformal: Catalogue = Object.freeze({});
