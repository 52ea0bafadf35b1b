// Texts of worked solutions.
import type { Catalogue } from '../catalogue';

const solution: Catalogue = {
  'solution.label': 'Worked solution',
};
export default solution;
