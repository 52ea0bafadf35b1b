// Texts of hints.
import type { Catalogue } from '../catalogue';

const hint: Catalogue = {
  'hint.label': 'Hint',
  'hint.seen': 'Hints you saw ({n})',
  'hint.word': 'hint',
};
export default hint;
