// Ukrainian names of the audience levels, as the settings name them.
import type { Catalogue } from '../catalogue';

const level: Catalogue = {
  'level.young': 'молодших дітей',
  'level.child': 'дітей',
  'level.teen': 'підлітків',
  'level.adult': 'дорослих',
};
/** The Ukrainian catalogue's part for the audience levels as the settings name them. */
export default level;
