// Ukrainian texts of explores.
import type { Catalogue } from '../catalogue';

const explore: Catalogue = {
  'explore.tag': 'Дослідження',
  'explore.noValue': 'немає значення',
};
/** The Ukrainian catalogue's part for texts of explores. */
export default explore;
