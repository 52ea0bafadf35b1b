// The sign toggle of number fields on touch keypads.
import type { Catalogue } from '../catalogue';

const sign: Catalogue = {
  'sign.negative': '{name}, negative',
  'sign.addedEmpty': '{name}: minus sign added. Type the number.',
  'sign.added': '{name}: minus sign added, {value}.',
  'sign.removed': '{name}: minus sign removed.',
  'sign.removedValue': '{name}: minus sign removed, {value}.',
};
/** The English catalogue's part for the sign toggle of number fields on touch keypads. */
export default sign;
