// The audience levels as the settings name them.
import type { Catalogue } from '../catalogue';

const level: Catalogue = {
  'level.young': 'young children',
  'level.child': 'children',
  'level.teen': 'teenagers',
  'level.adult': 'adults',
};
export default level;
