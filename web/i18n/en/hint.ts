// Texts of hints.
import type { Catalogue } from '../catalogue';

const hint: Catalogue = {
  'hint.label': 'Hint',
  'hint.seen': 'Hints you saw ({n})',
  'hint.word': 'hint',
};
/** The English catalogue's part for texts of hints. */
export default hint;
