// Russian texts of paged reading: the pager at the foot of the window, book pages and the way back.
// The page turns need no hidden "page" after «Назад» and «Дальше»: they sit in the navigation named
// «Страницы», and «Назад страница» would not be Russian.
import type { Catalogue } from '../catalogue';

const pages: Catalogue = {
  'pages.nav': 'Страницы',
  'pages.bookPage': 'Страница {k} из {n}',
  'pages.bookPageAbout': 'Примерно страница {k} из {n}',
  'pages.bookPages': 'Страницы {k}–{l} из {n}',
  'pages.bookPagesAbout': 'Примерно страницы {k}–{l} из {n}',
  'pages.count': 'Страница {k} из {n}',
  'pages.page': 'Страница {k} из {n}{section}',
  'pages.bookShare': '{p}% книги',
  'pages.previous': 'Назад',
  'pages.next': 'Дальше',
  'pages.pageWord': '',
  'pages.previousChapter': 'Предыдущая глава',
  'pages.previousChapterNamed': 'Предыдущая глава: {title}',
  'pages.nextChapter': 'Следующая глава',
  'pages.nextChapterNamed': 'Следующая глава: {title}',
  'pages.backToPlace': 'Вернуться туда, где вы были',
  'pages.backToPage': 'Вернуться на страницу {k}',
};
/** The Russian catalogue's part for paged reading. */
export default pages;
