// Russian texts of the profile panel: saving the learner's progress as a file and loading it back.
import type { Catalogue } from '../catalogue';

const profile: Catalogue = {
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
};
/** The Russian catalogue's part for the profile panel: saving progress as a file and loading it back. */
export default profile;
