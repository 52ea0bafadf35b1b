// Texts of the profile panel: saving the learner's progress as a file and loading it back.
import type { Catalogue } from '../catalogue';

const profile: Catalogue = {
  'profile.title': 'Your progress file',
  'profile.lede':
    'Your progress stays on this device. You can save it as a file, to keep a copy or to move it to another device, and load such a file here.',
  'profile.export': 'Export progress',
  'profile.import': 'Import progress…',
  'profile.cannotImport': 'Progress is not being saved in this browser right now, so a file cannot be imported here.',
  'profile.details': 'Details',
  'profile.savedEmpty': 'Saved a progress file. It holds no progress yet.',
  'profile.saved':
    'Saved a progress file with your progress in {books}. Keep it somewhere safe; Import progress loads it back, here or on another device.',
  'profile.books': { one: '{n} book', other: '{n} books' },
  'profile.exportFailed': 'Your progress could not be exported.',
  'profile.replaceTitle': 'Replace your progress?',
  'profile.replaceText':
    'Importing {file} replaces all the progress kept in this browser, in every book and not only this one, with the progress in the file. The file holds progress in {books}{which}. This cannot be undone: export your progress first if you may want it back.',
  'profile.thisAmong': ', this one among them',
  'profile.noneHere': ', and none in this one',
  'profile.replace': 'Replace my progress',
  'profile.keep': 'Keep my progress',
  'profile.nothingImported': 'Nothing was imported. Your progress is unchanged.',
  'profile.imported': 'Imported. Reloading the book with the progress from the file…',
  'profile.newer': 'This progress file was made by a newer Fennwold. Update Fennwold, then import it again.',
  'profile.notProfile':
    'This file is not a Fennwold progress file, so nothing was imported. Choose a file made by Export progress.',
  'profile.damaged': 'This progress file is damaged, so nothing was imported. Your progress is unchanged.',
  'profile.importFailed': 'The file could not be imported. Your progress is unchanged.',
  'profile.fileKind': 'Fennwold progress',
  'profile.openTitle': 'Open Fennwold progress',
};
/** The English catalogue's part for the profile panel: saving progress as a file and loading it back. */
export default profile;
