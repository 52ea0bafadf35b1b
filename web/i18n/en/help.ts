// The help viewer: its bar, topic list, search and the note that the help text is English.
import type { Catalogue } from '../catalogue';

const help: Catalogue = {
  'help.back': 'Back to the library',
  'help.topics': 'Help topics',
  'help.find': 'Find in help',
  'help.noMatch': 'Nothing in the help matches “{query}”.',
  'help.noMatchHint': 'Nothing in the help matches “{query}”. Try another word, or clear the box to see every section.',
  'help.showing': { one: 'Showing {n} section of {total}.', other: 'Showing {n} sections of {total}.' },
  'help.englishOnly': 'The help text is in English.',
};
/** The English catalogue's part for the help viewer. */
export default help;
