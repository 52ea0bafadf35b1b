// Russian texts of the reader screen's frame: its bar, contents, chapter navigation and titles.
import type { Catalogue } from '../catalogue';

const app: Catalogue = {
  'app.skip': 'Перейти к тексту',
  'app.contents': 'Оглавление',
  'app.library': 'Библиотека',
  'app.libraryTitle': 'Ваша библиотека: все добавленные вами книги',
  'app.whatYouKnow': 'Что вы знаете',
  'app.review': 'Повторение',
  'app.part': 'Часть {n}',
  'app.partOf': 'Часть {n} · ',
  'app.chapter': 'Глава {n}',
  'app.comingLater': ', появится в следующем выпуске',
  'app.chapters': 'Главы',
  'app.previousChapter': 'Предыдущая глава',
  'app.nextChapter': 'Следующая глава',
  'app.noSuchChapter': 'Такой главы нет',
  'app.noChapterCalled': 'В этой книге нет главы «{slug}».',
  'app.startAtBeginning': 'Начать с начала',
};
/** The Russian catalogue's part for the reader screen's frame. */
export default app;
