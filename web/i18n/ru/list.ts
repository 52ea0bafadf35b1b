// Russian words that join the last item of a list.
import type { Catalogue } from '../catalogue';

const list: Catalogue = {
  'list.and': ' и ',
  'list.or': ' или ',
};
/** The Russian catalogue's part for the words that join the last item of a list. */
export default list;
