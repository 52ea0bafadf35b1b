// The question asked when an arriving file would take the place of the library's copy.
import type { Catalogue } from '../catalogue';

const update: Catalogue = {
  'update.stays': 'Your progress stays either way.',
  'update.olderHeading': 'An older version of {title}',
  'update.olderOpen':
    "Your library has version {shelf} of {title}. “{name}” is version {version}, which is older. If you open it, it takes the newer version's place in your library. {stays}",
  'update.olderAdd':
    "Your library has version {shelf} of {title}. “{name}” is version {version}, which is older. If you add it, it takes the newer version's place in your library. {stays}",
  'update.unorderedHeading': 'Which version of {title}?',
  'update.unorderedOpen':
    'Your library has version {shelf} of {title}, and “{name}” is version {version}. Fennwold cannot tell which of the two is newer. If you open the file, it takes the place of the copy in your library. {stays}',
  'update.unorderedAdd':
    'Your library has version {shelf} of {title}, and “{name}” is version {version}. Fennwold cannot tell which of the two is newer. If you add the file, it takes the place of the copy in your library. {stays}',
  'update.differsHeading': 'This file is not the copy in your library',
  'update.differsOpen':
    "Your library has version {shelf} of {title}, and “{name}” says it is version {version} too, but the two files differ. Open it only if you know where it came from: it then takes that copy's place in your library. {stays}",
  'update.differsAdd':
    "Your library has version {shelf} of {title}, and “{name}” says it is version {version} too, but the two files differ. Add it only if you know where it came from: it then takes that copy's place in your library. {stays}",
  'update.keepVersion': 'Keep version {version}',
  'update.openVersion': 'Open version {version}',
  'update.addVersion': 'Add version {version}',
  'update.keepCopy': "Keep the library's copy",
  'update.openFile': 'Open this file',
  'update.addFile': 'Add this file',
};
/** The English catalogue's part for the question asked when an arriving file would take the place of the library's copy. */
export default update;
