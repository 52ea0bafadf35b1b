// Ukrainian texts of paged reading: the pager, book pages and the way back.
import type { Catalogue } from '../catalogue';

const pages: Catalogue = {
  'pages.nav': 'Сторінки',
  'pages.bookPage': 'Сторінка {k} з {n}',
  'pages.bookPageAbout': 'Приблизно сторінка {k} з {n}',
  'pages.bookPages': 'Сторінки {k}–{l} з {n}',
  'pages.bookPagesAbout': 'Приблизно сторінки {k}–{l} з {n}',
  'pages.count': 'Сторінка {k} з {n}',
  'pages.page': 'Сторінка {k} з {n}{section}',
  'pages.bookShare': '{p}% книги',
  'pages.previous': 'Попередня',
  'pages.next': 'Наступна',
  'pages.pageWord': ' сторінка',
  'pages.previousChapter': 'Попередній розділ',
  'pages.previousChapterNamed': 'Попередній розділ: {title}',
  'pages.nextChapter': 'Наступний розділ',
  'pages.nextChapterNamed': 'Наступний розділ: {title}',
  'pages.backToPlace': 'Повернутися на попереднє місце',
  'pages.backToPage': 'Повернутися до сторінки {k}',
};
/** The Ukrainian catalogue's part for paged reading: the pager, book pages and the way back. */
export default pages;

/** The pages texts that address the learner as "ти". */
export const informal: Catalogue = {};
