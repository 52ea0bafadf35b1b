// Where the learner's progress is kept, and the banners when it cannot be.
import type { Catalogue } from '../catalogue';

const store: Catalogue = {
  'store.placeBrowser': 'in this browser',
  'store.placeMac': 'on this Mac',
  'store.placeApp': 'in this app',
  'store.restartBrowser': 'Reload the page',
  'store.restartApp': 'Quit and reopen Fennwold',
  'store.lost': 'Progress stopped saving. {restart} to continue.',
  'store.memoryWhy': "{why} Until then, progress won't be saved.",
  'store.schemaTooNew':
    'This learner profile was saved by a newer Fennwold (database schema {schema}); this version knows schema {known}. Update Fennwold to open it.',
  'store.memory': "Progress won't be saved {place}.",
  'store.busyApp':
    'This book is open in another Fennwold window, which keeps your progress. This window is read-only: work in the other window, or close it and this one takes over.',
  'store.busyBrowser':
    'This book is open in another tab, which keeps your progress. This tab is read-only: work in the other tab, or close it and this one takes over.',
  'store.failed': "Exercises can't be answered right now: your progress could not be opened. {restart} to try again.",
};
/** The English catalogue's part for where the learner's progress is kept, and the banners when it cannot be. */
export default store;
