// The settings sheet's automatic backup of the learner's progress.
import type { Catalogue } from '../catalogue';

const settings: Catalogue = {
  'settings.backup': 'Automatic backup',
  'settings.backupOff':
    'Off. Choose a folder, such as one in iCloud Drive or Dropbox, and Fennwold keeps your progress file there, written again as you study.',
  'settings.backupOn': 'On: {file} in the folder {folder}, written again as you study.',
  'settings.backupExisting':
    'The folder already holds {file}, written {time}. Nothing is written there until you choose: replace it with the progress here, or bring its progress here first with Import progress.',
  'settings.backupNotYet': 'Not written yet: it is written once there is progress to keep.',
  'settings.backupWritten': 'Last written {time}.',
  'settings.backupFailed': 'Your progress could not be written to the folder {folder}: {reason}',
  'settings.backupReplace': 'Replace it with the progress here',
  'settings.backupChoose': 'Choose a folder…',
  'settings.backupChange': 'Change the folder…',
  'settings.backupStop': 'Turn off',
  'settings.backupStarted': 'Your progress is backed up to the folder {folder}.',
  'settings.backupStopped': 'Automatic backup is off. The file already in the folder stays.',
};
/** The English catalogue's part for the settings sheet's automatic backup of the learner's progress. */
export default settings;
