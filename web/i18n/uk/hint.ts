// Ukrainian texts of hints.
import type { Catalogue } from '../catalogue';

// `hint.word` is only looked for inside messages, to tell whether one already
// speaks of a hint; the stem matches every case of «підказка».
const hint: Catalogue = {
  'hint.label': 'Підказка',
  'hint.seen': 'Переглянуті підказки ({n})',
  'hint.word': 'підказ',
};
/** The Ukrainian catalogue's part for texts of hints. */
export default hint;
