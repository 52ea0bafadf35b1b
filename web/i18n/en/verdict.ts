// What a learner is told about a checked answer as a whole.
import type { Catalogue } from '../catalogue';

const verdict: Catalogue = {
  'verdict.seeHint': 'Not right yet. Read the hint below.',
  'verdict.codeMiss': 'Not right yet. Your code ran, but it does not do what the exercise asks.',
  'verdict.graderError':
    'This question has a problem in the book, so your answer could not be marked. It does not count against you.',
  'verdict.codeError': 'Your code stopped with an error.',
  'verdict.codeTimeout': 'Your code took too long and was stopped.',
  'verdict.blankCode': 'Write some code first, then submit it.',
  'verdict.noRuntime':
    'This reader cannot run code in this language yet, so your code could not be marked. Nothing was recorded.',
  'verdict.runtimeFailed':
    'Your code could not be marked because Python could not run here. Nothing was recorded, so it does not count against you. Try again.',
  'verdict.superseded':
    'The exercise changed while your code was being marked (you revealed the solution or moved to a fresh version), so this result was not recorded.',
};
/** The English catalogue's part for what a learner is told about a checked answer as a whole. */
export default verdict;
