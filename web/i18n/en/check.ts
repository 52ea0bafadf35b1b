// Texts of quick checks.
import type { Catalogue } from '../catalogue';

const check: Catalogue = {
  'check.label': 'Quick check',
};
export default check;
