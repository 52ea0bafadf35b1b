// Ukrainian texts of the sign toggle of number fields on touch keypads.
import type { Catalogue } from '../catalogue';

const sign: Catalogue = {
  'sign.negative': '{name}, від’ємне',
  'sign.addedEmpty': '{name}: знак мінус додано. Введіть число.',
  'sign.added': '{name}: знак мінус додано, {value}.',
  'sign.removed': '{name}: знак мінус прибрано.',
  'sign.removedValue': '{name}: знак мінус прибрано, {value}.',
};
/** The Ukrainian catalogue's part for the sign toggle of number fields on touch keypads. */
export default sign;

/** The sign texts that address the learner as "ти". */
export const informal: Catalogue = {
  'sign.addedEmpty': '{name}: знак мінус додано. Введи число.',
};
