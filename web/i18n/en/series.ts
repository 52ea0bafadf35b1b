// A book's place in its series.
import type { Catalogue } from '../catalogue';

const series: Catalogue = {
  'series.bookOf': 'Book {n} of {series}',
};
/** The English catalogue's part for a book's place in its series. */
export default series;
