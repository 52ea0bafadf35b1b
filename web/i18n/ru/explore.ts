// Russian texts of explores.
import type { Catalogue } from '../catalogue';

const explore: Catalogue = {
  'explore.tag': 'Исследование',
  'explore.noValue': 'нет значения',
};
/** The Russian catalogue's part for texts of explores. */
export default explore;
