// Ukrainian texts of a book's place in its series.
import type { Catalogue } from '../catalogue';

const series: Catalogue = {
  'series.bookOf': '{series}, книга {n}',
  'series.follows': 'Ця книга продовжує книгу {n}, «{title}».',
  'series.followsUntitled': 'Ця книга продовжує книгу {n} серії «{series}».',
  'series.notStarted': 'Її ще не розпочато.',
  'series.done': 'Усі контрольні точки в ній пройдено.',
  'series.passed': 'Пройдено контрольних точок у ній: {passed} з {n}.',
  'series.passedSome': 'Пройдено контрольних точок у ній: {n}.',
  'series.open': 'Відкрити книгу {n}',
};
/** The Ukrainian catalogue's part for a book's place in its series. */
export default series;
