// The reader screen's frame: its bar, contents, chapter navigation and titles.
import type { Catalogue } from '../catalogue';

const app: Catalogue = {
  'app.skip': 'Skip to the text',
  'app.contents': 'Contents',
  'app.library': 'Library',
  'app.libraryTitle': 'Your library: every book you have added',
  'app.whatYouKnow': 'What you know',
  'app.review': 'Review',
  'app.part': 'Part {n}',
  'app.partOf': 'Part {n} · ',
  'app.chapter': 'Chapter {n}',
  'app.comingLater': ', coming in a later release',
  'app.chapters': 'Chapters',
  'app.previousChapter': 'Previous chapter',
  'app.nextChapter': 'Next chapter',
  'app.noSuchChapter': 'No such chapter',
  'app.noChapterCalled': 'This book has no chapter called “{slug}”.',
  'app.startAtBeginning': 'Start at the beginning',
};
/** The English catalogue's part for the reader screen's frame: its bar, contents, chapter navigation and titles. */
export default app;
