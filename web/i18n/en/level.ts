// The audience levels as the settings name them.
import type { Catalogue } from '../catalogue';

const level: Catalogue = {
  'level.young': 'young children',
  'level.child': 'children',
  'level.teen': 'teenagers',
  'level.adult': 'adults',
};
/** The English catalogue's part for the audience levels as the settings name them. */
export default level;
