// Texts of worked solutions.
import type { Catalogue } from '../catalogue';

const solution: Catalogue = {
  'solution.label': 'Worked solution',
};
/** The English catalogue's part for texts of worked solutions. */
export default solution;
