// Texts of quick checks.
import type { Catalogue } from '../catalogue';

const check: Catalogue = {
  'check.label': 'Quick check',
};
/** The English catalogue's part for texts of quick checks. */
export default check;
