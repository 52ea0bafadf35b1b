// Paged reading: the pager at the foot of the window, book pages and the way back.
import type { Catalogue } from '../catalogue';

const pages: Catalogue = {
  'pages.nav': 'Pages',
  'pages.bookPage': 'Page {k} of {n}',
  'pages.bookPageAbout': 'About page {k} of {n}',
  'pages.bookPages': 'Pages {k}–{l} of {n}',
  'pages.bookPagesAbout': 'About pages {k}–{l} of {n}',
  'pages.count': 'Page {k} of {n}',
  'pages.page': 'Page {k} of {n}{section}',
  'pages.bookShare': '{p}% of the book',
  'pages.previous': 'Previous',
  'pages.next': 'Next',
  'pages.pageWord': ' page',
  'pages.previousChapter': 'Previous chapter',
  'pages.previousChapterNamed': 'Previous chapter: {title}',
  'pages.nextChapter': 'Next chapter',
  'pages.nextChapterNamed': 'Next chapter: {title}',
  'pages.backToPlace': 'Back to where you were',
  'pages.backToPage': 'Back to page {k}',
};
/** The English catalogue's part for paged reading: the pager, book pages and the way back. */
export default pages;
