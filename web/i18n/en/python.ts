// Texts of an explore whose model Python works out.
import type { Catalogue } from '../catalogue';

const python: Catalogue = {
  'python.noRuntime': 'This reader cannot run Python, so this interactive cannot be explored here.',
  'python.starting': 'Starting Python to work out this model…',
  'python.failed': 'Python could not start, so this interactive cannot be explored yet. Reload the page to try again.',
  'python.updating': 'Working out the model for these values…',
  'python.updateFailed':
    'The model could not be worked out for these values; the figure still shows the last ones it could.',
};
/** The English catalogue's part for explores with a Python model. */
export default python;
