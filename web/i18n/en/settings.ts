// The settings sheet's automatic backup of the learner's progress.
import type { Catalogue } from '../catalogue';

const settings: Catalogue = {
  'settings.backup': 'Automatic backup',
  'settings.backupOff':
    'Off. Choose a folder, such as one that Nextcloud, Syncthing or Dropbox keeps in sync, and Fennwold keeps your progress file there, written again as you study.',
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
  'settings.open': 'Settings',
  'settings.title': 'Settings',
  'settings.language': 'Language',
  'settings.languageSystem': 'As the system ({language})',
  'settings.languageHelp':
    'The language of the library, the help page and these settings. A book speaks its own language.',
  'settings.languageChanged': 'The library now speaks {language}.',
  'settings.words': 'Words in books',
  'settings.simpler': 'Simpler',
  'settings.asBook': 'As the book says',
  'settings.richer': 'Richer',
  'settings.wordsHelp':
    "How the reader itself speaks inside a book: its buttons, headings and messages. The book's own text does not change.",
  'settings.wordsNow': 'This book is written for {book}. The reader speaks for {level}.',
  'settings.wordsChanged': 'Inside books the reader now speaks for {level}.',
  'settings.changedSimpler': "Inside books the reader now uses simpler words than each book's own.",
  'settings.changedAsBook': 'Inside books the reader now speaks as each book says.',
  'settings.changedRicher': "Inside books the reader now uses richer words than each book's own.",
  'settings.experiments': 'Experiments',
  'settings.pressExamples': 'Press an example to add it to your rows',
  'settings.experimentsHelp': 'Things being tried out. They may change or go away.',
  'settings.pressExamplesOn': 'Pressing an example now adds it to your rows.',
  'settings.pressExamplesOff': 'Examples are plain text again.',
  'settings.progress': 'Your progress',
  'settings.progressKept':
    'Your progress is kept {place}. Export it to keep a copy as a file, or to carry it to another device.',
  'settings.close': 'Close',
};
/** The English catalogue's part for the settings sheet's automatic backup of the learner's progress. */
export default settings;
