// A book's place in its series.
import type { Catalogue } from '../catalogue';

const series: Catalogue = {
  'series.bookOf': 'Book {n} of {series}',
};
export default series;
