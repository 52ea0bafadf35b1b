// Ukrainian texts of the reader screen's frame: its bar, contents, chapter navigation and titles.
import type { Catalogue } from '../catalogue';

const app: Catalogue = {
  'app.skip': 'Перейти до тексту',
  'app.contents': 'Зміст',
  'app.library': 'Бібліотека',
  'app.libraryTitle': 'Ваша бібліотека: усі додані вами книги',
  'app.whatYouKnow': 'Що ви знаєте',
  'app.review': 'Повторення',
  'app.part': 'Частина {n}',
  'app.partOf': 'Частина {n} · ',
  'app.chapter': 'Розділ {n}',
  'app.comingLater': ', з’явиться в наступному випуску',
  'app.chapters': 'Розділи',
  'app.previousChapter': 'Попередній розділ',
  'app.nextChapter': 'Наступний розділ',
  'app.noSuchChapter': 'Такого розділу немає',
  'app.noChapterCalled': 'У цій книзі немає розділу «{slug}».',
  'app.startAtBeginning': 'Почати з початку',
};
/** The Ukrainian catalogue's part for the reader screen's frame: its bar, contents, chapter navigation and titles. */
export default app;

/** The app texts that address the learner as "ти". */
export const informal: Catalogue = {
  'app.libraryTitle': 'Твоя бібліотека: усі додані тобою книги',
  'app.whatYouKnow': 'Що ти знаєш',
};
