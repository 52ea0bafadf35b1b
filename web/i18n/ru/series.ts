// Russian texts of a book's place in its series.
import type { Catalogue } from '../catalogue';

const series: Catalogue = {
  'series.bookOf': 'Книга {n} серии «{series}»',
  'series.follows': 'Эта книга — продолжение книги {n}, «{title}».',
  'series.followsUntitled': 'Эта книга — продолжение книги {n} серии «{series}».',
  'series.notStarted': 'Она ещё не начата.',
  'series.done': 'Все контрольные точки в ней пройдены.',
  'series.passed': 'Пройдено контрольных точек в ней: {passed} из {n}.',
  'series.passedSome': 'Пройдено контрольных точек в ней: {n}.',
  'series.open': 'Открыть книгу {n}',
};
/** The Russian catalogue's part for a book's place in its series. */
export default series;
