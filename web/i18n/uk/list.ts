// Ukrainian words that join the last item of a list.
import type { Catalogue } from '../catalogue';

const list: Catalogue = {
  'list.and': ' і ',
  'list.or': ' або ',
};
/** The Ukrainian catalogue's part for the words that join the last item of a list. */
export default list;
