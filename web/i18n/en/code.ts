// Running code in the page.
import type { Catalogue } from '../catalogue';

const code: Catalogue = {
  'code.pythonUnavailable': 'Python could not start here, so this code did not run. Run it again to retry.',
};
/** The English catalogue's part for running code in the page. */
export default code;
