// Russian texts of worked solutions.
import type { Catalogue } from '../catalogue';

const solution: Catalogue = {
  'solution.label': 'Подробное решение',
};
/** The Russian catalogue's part for texts of worked solutions. */
export default solution;
