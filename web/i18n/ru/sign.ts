// Russian texts of the sign toggle of number fields on touch keypads.
import type { Catalogue } from '../catalogue';

const sign: Catalogue = {
  'sign.negative': '{name}, отрицательное',
  'sign.addedEmpty': '{name}: знак минус добавлен. Введите число.',
  'sign.added': '{name}: знак минус добавлен, {value}.',
  'sign.removed': '{name}: знак минус убран.',
  'sign.removedValue': '{name}: знак минус убран, {value}.',
};
/** The Russian catalogue's part for the sign toggle of number fields on touch keypads. */
export default sign;
