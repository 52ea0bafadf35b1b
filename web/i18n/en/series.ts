// A book's place in its series.
import type { Catalogue } from '../catalogue';

const series: Catalogue = {
  'series.bookOf': 'Book {n} of {series}',
  'series.follows': 'This book follows Book {n}, {title}.',
  'series.followsUntitled': 'This book follows Book {n} of {series}.',
  'series.notStarted': 'It is not started yet.',
  'series.done': 'Every checkpoint in it is passed.',
  'series.passed': 'Checkpoints passed in it: {passed} of {n}.',
  'series.passedSome': 'Checkpoints passed in it: {n}.',
  'series.open': 'Open Book {n}',
};
/** The English catalogue's part for a book's place in its series. */
export default series;
