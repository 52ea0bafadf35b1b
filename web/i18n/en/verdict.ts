// What a learner is told about a checked answer as a whole.
import type { Catalogue } from '../catalogue';

const verdict: Catalogue = {
  'verdict.seeHint': 'Not right yet. Read the hint below.',
  'verdict.codeMiss': 'Not right yet. Your code ran, but it does not do what the exercise asks.',
};
/** The English catalogue's part for what a learner is told about a checked answer as a whole. */
export default verdict;
