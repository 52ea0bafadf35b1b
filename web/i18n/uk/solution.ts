// Ukrainian texts of worked solutions.
import type { Catalogue } from '../catalogue';

const solution: Catalogue = {
  'solution.label': 'Розв’язання',
};
/** The Ukrainian catalogue's part for texts of worked solutions. */
export default solution;
