// Texts of explores.
import type { Catalogue } from '../catalogue';

const explore: Catalogue = {
  'explore.tag': 'Explore',
};
export default explore;
