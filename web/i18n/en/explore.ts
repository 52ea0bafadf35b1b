// Texts of explores.
import type { Catalogue } from '../catalogue';

const explore: Catalogue = {
  'explore.tag': 'Explore',
  'explore.noValue': 'no value',
};
/** The English catalogue's part for texts of explores. */
export default explore;
