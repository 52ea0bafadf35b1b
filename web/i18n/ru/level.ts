// Russian names of the audience levels as the settings name them.
import type { Catalogue } from '../catalogue';

const level: Catalogue = {
  'level.young': 'маленькие дети',
  'level.child': 'дети',
  'level.teen': 'подростки',
  'level.adult': 'взрослые',
};
/** The Russian catalogue's part for the audience levels as the settings name them. */
export default level;
