// Texts of quick checks.
import type { Catalogue } from '../catalogue';

const check: Catalogue = {
  'check.label': 'Quick check',
  'check.note': 'Just for you: quick checks never count toward your progress.',
  'check.check': 'Check',
  'check.showAnswer': 'Show answer',
  'check.right': 'Right: ',
  'check.answer': 'The answer: ',
};
/** The English catalogue's part for texts of quick checks. */
export default check;
