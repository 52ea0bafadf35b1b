// Trying learner code before submitting it.
import type { Catalogue } from '../catalogue';

const tryWords: Catalogue = {
  'try.blank': 'Write some code first, then run it.',
  'try.noRuntime': 'This reader cannot run code in this language yet.',
  'try.runtimeFailed': 'Python could not run here, so your code did not run. Try again.',
  'try.timeout': 'Your code ran too long and was stopped. Look for a loop that never ends.',
  'try.stopped': 'The code stopped with an error.',
};
/** The English catalogue's part for trying code before submitting it. */
export default tryWords;
