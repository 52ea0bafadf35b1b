// The reading mode: pages or one scrolling column.
import type { Catalogue } from '../catalogue';

const reading: Catalogue = {
  'reading.label': 'Reading',
  'reading.help':
    'Pages shows the chapter one screen at a time: turn with Previous and Next, the left and right arrow keys, Page Up and Page Down, or a swipe. Find in page then searches only the page on screen. Scroll shows the whole chapter in one column.',
  'reading.pages': 'Pages',
  'reading.scroll': 'Scroll',
};
/** The English catalogue's part for the reading mode: pages or one scrolling column. */
export default reading;
